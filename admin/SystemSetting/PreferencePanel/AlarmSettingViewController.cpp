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
    const struct {
        const char* name;
        const char* key;
        QCheckBox** box;
    } boxes[] = {
        { "alarmRcord", KOV_KEY("Alarm_Record"), &m_alarmRcord },
        { "alarmRing", KOV_KEY("Alarm_Ring"), &m_alarmRing },
        { "alarmSnap", KOV_KEY("Alarm_Snap"), &m_alarmSnap },
    };
    for (const auto& b : boxes) {
        *b.box = new QCheckBox(KOVLocalizedString(QString::fromLatin1(b.key)), view);
        (*b.box)->setObjectName(QString::fromLatin1(b.name));
        row->addWidget(*b.box);
    }
    row->addStretch(1);
    layout->addLayout(row);
}

void AlarmSettingViewController::loadChannel(const Channel& channel)
{
    const std::optional<AlarmLink> link
        = KOVDatabase::sharedKOVDatabase().fetchAlarmLinkWithChannelId(channel.uniqueId);
    const uint64_t linkage = link ? link->linkage : 0;
    setAlarmRcord(linkage & AlarmLinkRecord);
    setAlarmRing(linkage & AlarmLinkSound);
    setAlarmSnap(linkage & AlarmLinkSnapshot);
    m_alarmType = link ? link->alarmType : 0;
}

std::optional<AlarmLink> AlarmSettingViewController::linkToWrite() const
{
    uint64_t linkage = 0;
    if (isAlarmRecord())
        linkage |= AlarmLinkRecord;
    if (isAlarmRing())
        linkage |= AlarmLinkSound;
    if (isAlarmSnap())
        linkage |= AlarmLinkSnapshot;
    return AlarmLink(-1, m_alarmType, linkage, -1);
}

bool AlarmSettingViewController::isAlarmRecord() const { return m_alarmRcord && m_alarmRcord->isChecked(); }
void AlarmSettingViewController::setAlarmRcord(bool on)
{
    view();
    m_alarmRcord->setChecked(on);
}
bool AlarmSettingViewController::isAlarmRing() const { return m_alarmRing && m_alarmRing->isChecked(); }
void AlarmSettingViewController::setAlarmRing(bool on)
{
    view();
    m_alarmRing->setChecked(on);
}
bool AlarmSettingViewController::isAlarmSnap() const { return m_alarmSnap && m_alarmSnap->isChecked(); }
void AlarmSettingViewController::setAlarmSnap(bool on)
{
    view();
    m_alarmSnap->setChecked(on);
}
