#pragma once

// The Alarm Settings scene: each channel's weekly alarm plan (t_alarm_plan, the half
// hours in which its alarms are handled) and its alarm linkage (alarm recording,
// alarm sound, snapshot notice), which the alarm linkage reads at every alarm; so the
// scene posts nothing. A save always clears the link's show-video bit. Main thread.

#include "admin/SystemSetting/PreferencePanel/ChannelPlanViewController.h"

class QCheckBox;

class AlarmSettingViewController : public ChannelPlanViewController {
    Q_OBJECT
public:
    explicit AlarmSettingViewController(QObject* parent = nullptr);

    QString panelTitle() const override;

    QTableView* alarmTV() const { return tableView(); }
    TimePickerView* alarmTPV() const { return timePickerView(); }

    // The alarm type of the link on show (0 when no channel was loaded).
    int alarmType() const { return m_alarmType; }
    void setAlarmType(int type) { m_alarmType = type; }
    // The check boxes' values.
    bool isAlarmRecord() const;
    void setAlarmRcord(bool on);
    bool isAlarmRing() const;
    void setAlarmRing(bool on);
    bool isAlarmSnap() const;
    void setAlarmSnap(bool on);

protected:
    void addControls(QWidget* view, QVBoxLayout* layout) override;
    void loadChannel(const Channel& channel) override;
    std::optional<AlarmLink> linkToWrite() const override;

private:
    int m_alarmType = 0;
    QCheckBox* m_alarmRcord = nullptr;
    QCheckBox* m_alarmRing = nullptr;
    QCheckBox* m_alarmSnap = nullptr;
};
