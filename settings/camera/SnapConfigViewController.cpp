/*
 * Edits two camera records together: the snapshot quality with its storage place, and the timed
 * snapshots with their interval and weekly schedule. fetch gathers the device's ability and both
 * records into one Reading, and showReading fits the interval range and the storage items to the
 * device before updateSnap and updateScheduleSnap fill the controls. push builds both records from
 * the controls, checks the interval and sends them one after the other. m_supportSDCard decides
 * which table translates between pop-up index and storage place, so it must agree with the items
 * in the pop-up.
 */
#include "settings/camera/SnapConfigViewController.h"

#include "core/TimePickerView/TimePickerView.h"
#include "core/helpers/IntegerText.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/NetViewController.h"
#include "settings/camera/PopUpTags.h"

#include <QFormLayout>
#include <QHBoxLayout>

#include <cstdio>

namespace {
QString localized(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }

// Storage places by pop-up index, with and without a card.
constexpr int kLocationsWithSD[] = { 1, 0, 2 };
// Both tables follow the item order of showReading. With a card the items none, card and FTP stand
// for 1, 0 and 2; without one the card item is gone and FTP moves from index 2 to index 1.
constexpr int kLocationsWithoutSD[] = { SnapConfigViewController::kSaveLocationNoneWithoutSD, 2 };
} // namespace

SnapConfigViewController::SnapConfigViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString SnapConfigViewController::description() const { return localized(KOV_KEY("Snap_Title")); }

std::uint64_t SnapConfigViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void SnapConfigViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_snapPicQualityBtn = new QComboBox(this);
    m_snapPicQualityBtn->setFixedWidth(NetViewController::kFieldWidth);
    // The tags are the qualities the camera takes.
    PopUpTags::fill(m_snapPicQualityBtn,
        { { localized(KOV_KEY("Snap_Quality_Low")), 0 }, { localized(KOV_KEY("Snap_Quality_Middle")), 1 },
            { localized(KOV_KEY("Snap_Quality_High")), 2 } });
    form->addRow(new QLabel(localized(KOV_KEY("Snap_Quality")), this), m_snapPicQualityBtn);
    // Left empty here, since its items depend on the card; showReading fills it.
    m_saveLocationBtn = new QComboBox(this);
    m_saveLocationBtn->setFixedWidth(NetViewController::kFieldWidth);
    // activated fires only for a choice by the user, not when code sets the index.
    connect(m_saveLocationBtn, &QComboBox::activated, this, [this] {
        if (m_fileNameDiv)
            m_fileNameDiv->hide();
    });
    form->addRow(new QLabel(localized(KOV_KEY("Snap_SaveLocation")), this), m_saveLocationBtn);
    m_fileNameDiv = new QWidget(this);
    m_fileNameDiv->hide();
    m_scheduleSnapSwitch = new QCheckBox(localized(KOV_KEY("Snap_Schedule_Enable")), this);
    connect(
        m_scheduleSnapSwitch, &QCheckBox::toggled, this, [this](bool on) { m_isEnableScheduleSnap = on; });
    form->addRow(QString(), m_scheduleSnapSwitch);
    m_snapIntervalTF = new QLineEdit(this);
    m_snapIntervalTF->setObjectName(QStringLiteral("snap intever"));
    m_snapIntervalTF->setFixedWidth(120);
    // textEdited is not sent for setText, so the correction in controlTextDidChange does not call
    // itself, and an interval read from the camera is shown unchanged.
    connect(m_snapIntervalTF, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    m_tip = new QLabel(this);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(m_snapIntervalTF);
    intervalRow->addWidget(m_tip);
    intervalRow->addStretch();
    form->addRow(new QLabel(localized(KOV_KEY("Snap_Interval")), this), intervalRow);
    m_timePickerView = new TimePickerView(this);
    m_timePickerView->setMinimumWidth(
        int(TimePickerView::kDayColumnWidth) + TimePickerView::kHalfHourCount * 11);
    form->addRow(m_timePickerView);
}

// A range is a first value and a length. The second one starts at 5 and is 4 shorter, so its last
// value is 5 + (kMaxInterval - 4) - 1 = kMaxInterval, the same end as the first.
SnapConfigViewController::Range SnapConfigViewController::intervalRange(int model)
{
    if ((model >= 4001 && model <= 6000) || model == 50)
        return { 1, kMaxInterval };
    return { 5, kMaxInterval - 4 };
}

// The interval matters only while timed snapshots are on, and a range of length 0 allows
// everything. Both ends are included: with a start of 5, 4 is refused and 5 accepted.
bool SnapConfigViewController::intervalAllowed(const ScheduleSnapConfig& config, const Range& range)
{
    if (config.isEnable != 1 || range.length == 0)
        return true;
    // A negative interval counts as above the range.
    const long long interval = config.snapInterval;
    // The last value is computed in long long, so adding start and length cannot overflow an int.
    return interval >= range.location && interval <= (long long)range.location + range.length - 1;
}

// Finds the pop-up index of a storage place: 2 is index 2 with a card and index 1 without. A place
// the table lacks gives -1, on which updateSnap leaves the selection alone.
int SnapConfigViewController::indexForLocation(int location, bool supportSDCard)
{
    const int* row = supportSDCard ? kLocationsWithSD : kLocationsWithoutSD;
    const int count = supportSDCard ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        if (row[i] == location)
            return i;
    }
    return -1;
}

// The reverse of indexForLocation. An index outside the table, such as the -1 of an empty pop-up,
// gives 0.
int SnapConfigViewController::locationForIndex(int index, bool supportSDCard)
{
    const int count = supportSDCard ? 3 : 2;
    if (index < 0 || index >= count)
        return 0;
    return (supportSDCard ? kLocationsWithSD : kLocationsWithoutSD)[index];
}

// Keeps the range that push checks against and shows its first and last value, not its length,
// beside the field.
void SnapConfigViewController::setSnapIntervalRg(const Range& range)
{
    m_snapIntervalRg = range;
    if (m_tip)
        m_tip->setText(QStringLiteral("(%1-%2)s").arg(range.location).arg(range.location + range.length - 1));
}

void SnapConfigViewController::setIsEnableScheduleSnap(bool enable)
{
    m_isEnableScheduleSnap = enable;
    if (m_scheduleSnapSwitch)
        m_scheduleSnapSwitch->setChecked(enable);
}

// Needs m_supportSDCard and the pop-up's items to be set already, because the index is looked up
// for the current table.
void SnapConfigViewController::updateSnap(const SnapConfig& config)
{
    m_snapConfig = config;
    PopUpTags::selectItemWithTag(m_snapPicQualityBtn, config.snapPicQuality);
    const int index = indexForLocation(config.saveLocation, m_supportSDCard);
    if (m_saveLocationBtn && index >= 0)
        m_saveLocationBtn->setCurrentIndex(index);
    if (m_fileNameDiv)
        m_fileNameDiv->hide();
}

void SnapConfigViewController::updateScheduleSnap(const ScheduleSnapConfig& config)
{
    m_scheduleSnapConfig = config;
    if (m_timePickerView)
        m_timePickerView->setSchedule(config.schedule);
    setIsEnableScheduleSnap(config.isEnable != 0);
    if (m_snapIntervalTF)
        m_snapIntervalTF->setText(QString::number(config.snapInterval));
}

SnapConfig SnapConfigViewController::snapConfigFromUI() const
{
    // Starts from the record last read or saved, so values without a control here go back to the
    // camera unchanged.
    SnapConfig config = m_snapConfig;
    config.snapPicQuality = PopUpTags::selectedTag(m_snapPicQualityBtn, m_snapConfig.snapPicQuality);
    config.saveLocation
        = locationForIndex(m_saveLocationBtn ? m_saveLocationBtn->currentIndex() : -1, m_supportSDCard);
    return config;
}

ScheduleSnapConfig SnapConfigViewController::scheduleSnapConfigFromUI() const
{
    ScheduleSnapConfig config {};
    // Written as exactly 1 or 0; intervalAllowed checks the interval only for 1.
    config.isEnable = m_isEnableScheduleSnap ? 1 : 0;
    config.snapInterval = m_snapIntervalTF ? IntegerText::intValue(m_snapIntervalTF->text()) : 0;
    if (m_timePickerView)
        m_timePickerView->getSchedule(config.schedule, TVX_SCHEDULE_DAYS);
    return config;
}

// Corrects the text after each edit: 0 or less becomes 1, and more than kMaxInterval becomes
// kMaxInterval. A value below the model's own minimum stays, since 30 has to pass through 3 while
// it is typed; push refuses it if it is still there.
void SnapConfigViewController::controlTextDidChange()
{
    if (!m_snapIntervalTF)
        return;
    const int value = IntegerText::intValue(m_snapIntervalTF->text());
    if (value <= 0)
        m_snapIntervalTF->setText(QStringLiteral("1"));
    else if (value > kMaxInterval)
        m_snapIntervalTF->setText(QString::number(kMaxInterval));
}

QString SnapConfigViewController::errMsg(int code) const
{
    switch (code) {
    case FailureTimeOut:
        return localized(KOV_KEY("KOV_TimeOut"));
    case FailureOutOfRange:
        return localized(KOV_KEY("SnapConfig_Snap_Out_Range"));
    default:
        return {};
    }
}

void SnapConfigViewController::fetch()
{
    SettingViewController::fetch();
    if (lacksSnapshots(model())) {
        // A cover already shown is left as it is when the pane is refreshed.
        if (coverText().isEmpty())
            showNotSupportedCover(QStringLiteral("FTP_Nosupport_Snapshot"));
        return;
    }
    // The first function captures nothing and works only on its context and a local Reading. If
    // the ability or either record cannot be read it gives no reading, so showReading does not see
    // a half-filled one.
    fetchWith<Reading>(
        [](const RequestContext& context) -> std::optional<Reading> {
            const auto ability = context.center.abilityOfDevice(&context.device, 0);
            if (!ability)
                return std::nullopt;
            Reading reading;
            reading.model = int(ability->model);
            reading.sdFlag = ability->sdFlag != 0;
            if (!CameraConfig::get(context, NET_CFG_SNAP, reading.snap)
                || !CameraConfig::get(context, NET_CFG_SCHEDULE_SNAP, reading.schedule))
                return std::nullopt;
            return reading;
        },
        [this](Reading& reading) { showReading(reading); });
}

// The order matters: the items and m_supportSDCard come first, then the old selection, and last
// updateSnap, which overrides that selection when the place has an item.
void SnapConfigViewController::showReading(const Reading& reading)
{
    // A place no item shows leaves the selection of before the refill.
    const int previous = m_saveLocationBtn ? m_saveLocationBtn->currentIndex() : -1;
    if (m_saveLocationBtn) {
        m_saveLocationBtn->clear();
        m_saveLocationBtn->addItem(localized(KOV_KEY("KOV_None")));
        m_saveLocationBtn->addItem(localized(KOV_KEY("SDPlayback_SDCard")));
        m_saveLocationBtn->addItem(localized(KOV_KEY("FTP_FTP")));
    }
    setSnapIntervalRg(intervalRange(reading.model));
    m_supportSDCard = reading.sdFlag;
    // Item 1 is the card. Removing it makes the pop-up match the table used without a card.
    if (!m_supportSDCard && m_saveLocationBtn)
        m_saveLocationBtn->removeItem(1);
    // The item count may have shrunk: an old index of 2 no longer fits two items, and the refilled
    // pop-up then keeps its first item.
    if (m_saveLocationBtn && previous >= 0 && previous < m_saveLocationBtn->count())
        m_saveLocationBtn->setCurrentIndex(previous);
    updateSnap(reading.snap);
    updateScheduleSnap(reading.schedule);
}

void SnapConfigViewController::push()
{
    // Both records are built here, on the main thread, and checked before anything is sent.
    const SnapConfig snap = snapConfigFromUI();
    const ScheduleSnapConfig schedule = scheduleSnapConfigFromUI();
    // Tested against the range of the last reading. A failure stops both records, not just the
    // schedule.
    if (!intervalAllowed(schedule, m_snapIntervalRg)) {
        alert(localized(KOV_KEY("KOV_Failed_Set_Settings")), errMsg(FailureOutOfRange));
        return;
    }
    pushWith<bool>(
        [snap, schedule](const RequestContext& context) -> std::optional<bool> {
            // Captured values are const inside this lambda, so the calls work on local copies.
            SnapConfig sentSnap = snap;
            ScheduleSnapConfig sentSchedule = schedule;
            // The schedule is sent only after the snapshot record was accepted, and a failure of
            // either one gives no result.
            if (!CameraConfig::set(context, NET_CFG_SNAP, sentSnap)
                || !CameraConfig::set(context, NET_CFG_SCHEDULE_SNAP, sentSchedule))
                return std::nullopt;
            return true;
        },
        [this, snap, schedule](bool&) {
            // Remembers what was sent, so the next snapConfigFromUI starts from the saved values.
            m_snapConfig = snap;
            m_scheduleSnapConfig = schedule;
        });
}
