/*
 * Adds three alarm check boxes and an alarm link to the weekly plan scene of the base class.
 * Selecting a channel makes the base call loadChannel(), which fills the boxes from the stored
 * link; saving or copying makes it call linkToWrite(), which turns the boxes back into linkage
 * bits. The alarm type has no control here and travels from the loaded link to the written one in
 * m_alarmType.
 */
#include "admin/SystemSetting/PreferencePanel/AlarmSettingViewController.h"

#include "core/db/KOVDatabase.h"
#include "core/model/AlarmLinkLinkage.h"
#include "core/model/Channel.h"
#include "platform/foundation/Localization.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

AlarmSettingViewController::AlarmSettingViewController(QObject* parent)
    : ChannelPlanViewController(
        QStringLiteral("alarmTV"), QStringLiteral("alarmTPV"), QStringLiteral("t_alarm_plan"), parent)
{
}

QString AlarmSettingViewController::panelTitle() const
{
    return KOVLocalizedString(QStringLiteral("Alarm Settings"));
}

void AlarmSettingViewController::addControls(QWidget* view, QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    // The base runs this while building the view and selects a row only afterwards, so the boxes
    // exist by the time loadChannel() sets them.
    m_alarmRcord = makeCheckBox(view, "alarmRcord", KOV_KEY("Alarm_Record"));
    m_alarmRing = makeCheckBox(view, "alarmRing", KOV_KEY("Alarm_Ring"));
    m_alarmSnap = makeCheckBox(view, "alarmSnap", KOV_KEY("Alarm_Snap"));
    for (QCheckBox* box : { m_alarmRcord, m_alarmRing, m_alarmSnap })
        row->addWidget(box);
    row->addStretch(1);
    layout->addLayout(row);
}

void AlarmSettingViewController::loadChannel(const Channel& channel)
{
    const std::optional<AlarmLink> link
        = KOVDatabase::sharedKOVDatabase().fetchAlarmLinkWithChannelId(channel.uniqueId);
    // A channel without a link gets linkage 0 and type 0, which unticks all three boxes; otherwise
    // the previous channel's values would stay and be saved with this one.
    const uint64_t linkage = link ? link->linkage : 0;
    setAlarmRcord(linkage & AlarmLinkRecord);
    setAlarmRing(linkage & AlarmLinkSound);
    setAlarmSnap(linkage & AlarmLinkSnapshot);
    m_alarmType = link ? link->alarmType : 0;
}

std::optional<AlarmLink> AlarmSettingViewController::linkToWrite() const
{
    // Built from zero, not from the stored linkage: with record and snapshot ticked the result is
    // exactly AlarmLinkRecord | AlarmLinkSnapshot.
    uint64_t linkage = 0;
    if (isAlarmRecord())
        linkage |= AlarmLinkRecord;
    if (isAlarmRing())
        linkage |= AlarmLinkSound;
    if (isAlarmSnap())
        linkage |= AlarmLinkSnapshot;
    // On a copy to all, the alarm type of the channel last loaded goes to every channel along with
    // the bits.
    return AlarmLink(-1, m_alarmType, linkage, -1);
}

bool AlarmSettingViewController::isAlarmRecord() const { return isChecked(m_alarmRcord); }
void AlarmSettingViewController::setAlarmRcord(bool on) { setChecked(m_alarmRcord, on); }
bool AlarmSettingViewController::isAlarmRing() const { return isChecked(m_alarmRing); }
void AlarmSettingViewController::setAlarmRing(bool on) { setChecked(m_alarmRing, on); }
bool AlarmSettingViewController::isAlarmSnap() const { return isChecked(m_alarmSnap); }
void AlarmSettingViewController::setAlarmSnap(bool on) { setChecked(m_alarmSnap, on); }
