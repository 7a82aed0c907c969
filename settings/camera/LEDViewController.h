#pragma once

// The camera's infrared-light schedule pane: three daily periods, each with a tick box
// (in use) and its start and end hours and minutes, read and written as
// ScheduleInfraLedConfig with NET_CFG_SCHEDULE_INFRA_LED. A period is in use when its
// start lies strictly before its end; Save refuses a period in use that does not, and
// sends the periods not in use as zeros, except a period the camera reported with its
// start not before its end and not all zero (22:00 to 06:00, as another client may keep
// it), which goes back as read while the operator leaves its controls alone. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>

#include <array>
#include <optional>

class LEDViewController : public SettingViewController {
    Q_OBJECT
public:
    static constexpr int kPeriods = 3;
    // The four popups of a period, in order.
    enum Field { kBeginHour = 0, kBeginMin = 1, kEndHour = 2, kEndMin = 3 };

    explicit LEDViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "LED_Title"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    const ScheduleInfraLedConfig& scheduleInfraLedConfig() const { return m_config; }
    void setScheduleInfraLedConfig(const ScheduleInfraLedConfig& config);

    // Period `period` (1..3) in use; the setter also sets its tick box.
    bool isEnableSchedule(int period) const;
    void setIsEnableSchedule(int period, bool enable);

    // The popup `field` of period `period` (1..3), and the period's tick box.
    QComboBox* popup(int period, Field field) const;
    QCheckBox* enableBox(int period) const;

    static bool isScheduleValid(int startHour, int startMin, int endHour, int endMin);
    // Selects the item at `value` when it lies in 0..23 (hours) or 0..59 (minutes).
    static void updateControlWithHour(QComboBox* control, int hour);
    static void updateControlWithMinutes(QComboBox* control, int minutes);
    // Fills `record` from the controls: 0 when it is ready, else the number (1..3) of the
    // first period in use whose start is not before its end.
    int ledScheduleFromUI(ScheduleInfraLedConfig& record) const;

protected:
    void loadView() override;
    bool pushNeedsFetch() const override { return true; }
    virtual void updateLEDScheduleUI();

private:
    struct Period {
        QPointer<QCheckBox> enable;
        std::array<QPointer<QComboBox>, 4> fields;
        bool inUse = false;
        // The values read of a period kept as the camera holds it (see above).
        std::optional<std::array<int32_t, 4>> kept;
    };
    static std::array<int32_t, 4> periodOf(const ScheduleInfraLedConfig& config, int index);
    static void putPeriod(ScheduleInfraLedConfig& config, int index, const std::array<int32_t, 4>& values);

    ScheduleInfraLedConfig m_config {};
    std::array<Period, kPeriods> m_periods;
};
