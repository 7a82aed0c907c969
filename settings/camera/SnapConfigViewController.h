#pragma once

// The camera's snapshot pane: picture quality and storage place (SnapConfig with
// NET_CFG_SNAP) and timed snapshots with an interval and a weekly half-hour plan
// (ScheduleSnapConfig with NET_CFG_SCHEDULE_SNAP). The allowed interval depends on the
// model; while timed snapshots are on, Save refuses an interval outside it and sends
// nothing. Save is refused until a read succeeded. Models 6200..6203 take no snapshots:
// the pane gets the not-supported cover and reads nothing. Main thread; what the read
// brings reaches the pane by value.

#include "admin/SettingViewController.h"
#include "core/TimePickerView/TimePickerView.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class SnapConfigViewController : public SettingViewController {
    Q_OBJECT
public:
    // The interval allowed: location .. location + length - 1 (empty: every interval passes).
    struct Range {
        int location = 0;
        int length = 0;
    };
    enum Failure : int { FailureTimeOut = 1, FailureOutOfRange = 2 };
    static constexpr int kMaxInterval = 65535;
    static constexpr int kSaveLocationNoneWithoutSD = 0xFFFF;

    explicit SnapConfigViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Snap_Title"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    static bool lacksSnapshots(int model) { return model >= 6200 && model <= 6203; }
    // 1..65535 for models 4001..6000 and 50, 5..65535 for every other model.
    static Range intervalRange(int model);
    // Whether `config` may be sent with `range`: always with timed snapshots off.
    static bool intervalAllowed(const ScheduleSnapConfig& config, const Range& range);
    // The pop-up index that shows a storage place; -1 when none does (the selection stays).
    static int indexForLocation(int location, bool supportSDCard);
    // The storage place of a pop-up index; 0 without a selection.
    static int locationForIndex(int index, bool supportSDCard);

    void setSnapIntervalRg(const Range& range);
    const Range& snapIntervalRg() const { return m_snapIntervalRg; }
    void updateSnap(const SnapConfig& config);
    void updateScheduleSnap(const ScheduleSnapConfig& config);
    SnapConfig snapConfigFromUI() const;
    ScheduleSnapConfig scheduleSnapConfigFromUI() const;
    // The interval field while typing: 0 or less becomes 1, above 65535 becomes 65535.
    void controlTextDidChange();
    QString errMsg(int code) const;

    const SnapConfig& snapConfig() const { return m_snapConfig; }
    const ScheduleSnapConfig& scheduleSnapConfig() const { return m_scheduleSnapConfig; }
    bool supportSDCard() const { return m_supportSDCard; }
    bool isEnableScheduleSnap() const { return m_isEnableScheduleSnap; }
    void setIsEnableScheduleSnap(bool enable);

    QComboBox* snapPicQualityBtn() const { return m_snapPicQualityBtn; }
    QComboBox* saveLocationBtn() const { return m_saveLocationBtn; }
    QWidget* fileNameDiv() const { return m_fileNameDiv; }
    QLineEdit* snapIntervalTF() const { return m_snapIntervalTF; }
    TimePickerView* timePickerView() const { return m_timePickerView; }
    QLabel* tip() const { return m_tip; }
    QCheckBox* scheduleSnapSwitch() const { return m_scheduleSnapSwitch; }

protected:
    void loadView() override;
    bool pushNeedsFetch() const override { return true; }

private:
    struct Reading {
        int model = 0;
        bool sdFlag = false;
        SnapConfig snap {};
        ScheduleSnapConfig schedule {};
    };
    void showReading(const Reading& reading);

    SnapConfig m_snapConfig {};
    ScheduleSnapConfig m_scheduleSnapConfig {};
    bool m_supportSDCard = false;
    Range m_snapIntervalRg;
    bool m_isEnableScheduleSnap = false;
    QPointer<QComboBox> m_snapPicQualityBtn;
    QPointer<QComboBox> m_saveLocationBtn;
    QPointer<QWidget> m_fileNameDiv;
    QPointer<QLineEdit> m_snapIntervalTF;
    QPointer<TimePickerView> m_timePickerView;
    QPointer<QLabel> m_tip;
    QPointer<QCheckBox> m_scheduleSnapSwitch;
};
