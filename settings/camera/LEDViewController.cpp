/*
 * Edits the daily periods of the infrared light, converting between the record's parallel arrays
 * and rows of popups. A read or a successful write enters through setScheduleInfraLedConfig(),
 * which stores the record and has updateLEDScheduleUI() fill the controls. Saving goes the other
 * way: ledScheduleFromUI() builds a fresh record from the rows, and push() sends it only when no
 * period in use fails the order check. A row's inUse and kept decide whether its popups, the
 * values read or zeros are sent.
 */
#include "settings/camera/LEDViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int kHours = 24;
constexpr int kMinutes = 60;

} // namespace

LEDViewController::LEDViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString LEDViewController::description() const { return KOVLocalizedString(QStringLiteral("LED_Title")); }

std::uint64_t LEDViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void LEDViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("LED_Begin")), this), 0, 1, 1, 2);
    grid->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("LED_End")), this), 0, 3, 1, 2);
    for (int i = 0; i < kPeriods; ++i) {
        Period& p = m_periods[i];
        p.enable = new QCheckBox(
            QStringLiteral("%1%2").arg(KOVLocalizedString(QStringLiteral("LED_Period"))).arg(i + 1), this);
        grid->addWidget(p.enable, i + 1, 0);
        // Column f + 1 puts the start popups under the first heading and the end popups under the
        // second. An item's index is later read back as the hour or minute itself, so the items
        // must begin at 0.
        for (int f = kBeginHour; f <= kEndMin; ++f) {
            auto* popup = new QComboBox(this);
            const bool hours = f == kBeginHour || f == kEndHour;
            setControlWithRange(popup, 0, hours ? kHours : kMinutes);
            grid->addWidget(popup, i + 1, f + 1);
            p.fields[f] = popup;
            // The operator's edit: the period is no longer kept as read.
            connect(popup, &QComboBox::activated, this, [this, i] { m_periods[i].kept.reset(); });
        }
        // Reacts to clicked, not toggled: setChecked() in setIsEnableSchedule() does not emit it,
        // so showing a read cannot wipe the kept values just stored.
        connect(p.enable, &QCheckBox::clicked, this, [this, i](bool on) {
            m_periods[i].inUse = on;
            m_periods[i].kept.reset();
        });
    }
    grid->setRowStretch(kPeriods + 1, 1);
    grid->setColumnStretch(5, 1);
}

void LEDViewController::fetch()
{
    fetchWith<ScheduleInfraLedConfig>(
        CameraConfig::reading<ScheduleInfraLedConfig>(NET_CFG_SCHEDULE_INFRA_LED),
        [this](ScheduleInfraLedConfig& config) { setScheduleInfraLedConfig(config); });
}

void LEDViewController::setScheduleInfraLedConfig(const ScheduleInfraLedConfig& config)
{
    m_config = config;
    updateLEDScheduleUI();
}

void LEDViewController::updateLEDScheduleUI()
{
    for (int i = 0; i < kPeriods; ++i) {
        Period& p = m_periods[i];
        const auto values = periodOf(m_config, i);
        const bool valid = isScheduleValid(values[0], values[1], values[2], values[3]);
        updateControlWithHour(p.fields[kBeginHour], values[kBeginHour]);
        updateControlWithMinutes(p.fields[kBeginMin], values[kBeginMin]);
        updateControlWithHour(p.fields[kEndHour], values[kEndHour]);
        updateControlWithMinutes(p.fields[kEndMin], values[kEndMin]);
        // A period of 22:00 to 06:00 compares 1320 < 360, so it is invalid but not zero and is
        // kept. Four zeros need no keeping, since a period not in use is sent as zeros anyway.
        const bool zero = values == std::array<int32_t, 4> {};
        if (!valid && !zero)
            p.kept = values;
        else
            p.kept.reset();
    }
    for (int i = 0; i < kPeriods; ++i) {
        const auto values = periodOf(m_config, i);
        setIsEnableSchedule(i + 1, isScheduleValid(values[0], values[1], values[2], values[3]));
    }
}

bool LEDViewController::isEnableSchedule(int period) const
{
    return period >= 1 && period <= kPeriods && m_periods[period - 1].inUse;
}

void LEDViewController::setIsEnableSchedule(int period, bool enable)
{
    if (period < 1 || period > kPeriods)
        return;
    Period& p = m_periods[period - 1];
    p.inUse = enable;
    if (p.enable)
        p.enable->setChecked(enable);
}

QComboBox* LEDViewController::popup(int period, Field field) const
{
    if (period < 1 || period > kPeriods || field < kBeginHour || field > kEndMin)
        return nullptr;
    return m_periods[period - 1].fields[field];
}

QCheckBox* LEDViewController::enableBox(int period) const
{
    return period >= 1 && period <= kPeriods ? m_periods[period - 1].enable.data() : nullptr;
}

// Compares minutes since midnight: 08:30 to 17:00 is 510 < 1020 and valid, while equal times and
// periods crossing midnight are not.
bool LEDViewController::isScheduleValid(int startHour, int startMin, int endHour, int endMin)
{
    // In 64 bits: the values of a read come from the camera, any int.
    return qint64(startHour) * 60 + startMin < qint64(endHour) * 60 + endMin;
}

void LEDViewController::updateControlWithHour(QComboBox* control, int hour)
{
    if (control && hour >= 0 && hour < kHours && hour < control->count())
        control->setCurrentIndex(hour);
}

void LEDViewController::updateControlWithMinutes(QComboBox* control, int minutes)
{
    if (control && minutes >= 0 && minutes < kMinutes && minutes < control->count())
        control->setCurrentIndex(minutes);
}

// The values come in the order of Field, so they can be indexed with it. The index here counts
// from 0, unlike the period numbers 1 to 3 of the public methods.
std::array<int32_t, 4> LEDViewController::periodOf(const ScheduleInfraLedConfig& config, int index)
{
    return { config.startHour[index], config.startMin[index], config.endHour[index], config.endMin[index] };
}

void LEDViewController::putPeriod(
    ScheduleInfraLedConfig& config, int index, const std::array<int32_t, 4>& values)
{
    config.startHour[index] = values[kBeginHour];
    config.startMin[index] = values[kBeginMin];
    config.endHour[index] = values[kEndHour];
    config.endMin[index] = values[kEndMin];
}

// Stops at the first bad period, so a nonzero result leaves the record part-filled, with later
// periods zero, and it must not be sent. With period 2 ticked and set to 10:00 to 09:00, 600 < 540
// fails and 2 is returned.
int LEDViewController::ledScheduleFromUI(ScheduleInfraLedConfig& record) const
{
    record = ScheduleInfraLedConfig {};
    for (int i = 0; i < kPeriods; ++i) {
        const Period& p = m_periods[i];
        if (!p.inUse) {
            // Kept values skip the order check below, which they would fail; without them the
            // zeros from the reset above stand.
            if (p.kept)
                putPeriod(record, i, *p.kept);
            continue;
        }
        std::array<int32_t, 4> values {};
        for (int f = kBeginHour; f <= kEndMin; ++f)
            values[f] = p.fields[f] ? p.fields[f]->currentIndex() : 0;
        putPeriod(record, i, values);
        if (!isScheduleValid(values[0], values[1], values[2], values[3]))
            return i + 1;
    }
    return 0;
}

void LEDViewController::push()
{
    ScheduleInfraLedConfig record {};
    setActivity(true);
    if (ledScheduleFromUI(record) != 0) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
            KOVLocalizedString(QStringLiteral("LED_TimeError")));
        setActivity(false);
        return;
    }
    setActivity(false);
    // The written record is shown like a fresh read, which works out inUse and kept anew for each
    // period.
    pushWith<ScheduleInfraLedConfig>(CameraConfig::writing(NET_CFG_SCHEDULE_INFRA_LED, record),
        [this](ScheduleInfraLedConfig& written) { setScheduleInfraLedConfig(written); });
}
