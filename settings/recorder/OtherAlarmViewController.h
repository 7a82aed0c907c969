#pragma once

// The recorder's other-alarm pane: for each of five fault alarms (the pop-up's position
// is the type code 0..4) whether the recorder sounds its buzzer, read per type and
// written as NvrOtherAlarmConfig with NVR_CFG_OTHER_ALARM. Choosing a type reads it; a
// failed read puts the pop-up back on the type shown. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QStringList>

class OtherAlarmViewController : public SettingViewController {
    Q_OBJECT
public:
    explicit OtherAlarmViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    // The title keys of the alarm types, by type code.
    static QStringList alarmTypes();

    QString description() const override; // "OtherAlarm_Title"
    std::uint64_t option() const override { return SVCOptionRefresh | SVCOptionSave; }
    // Reads type 0 ("HDD Loss").
    void fetch() override;
    void push() override;
    // The pop-up's action: a type other than the one last asked for is read.
    void alarmTypeOption();
    void performFetchAlarmConfigWithType(int type);
    // The record of the pop-up's type and the check box.
    NvrOtherAlarmConfig alarmConfigFromUI() const;

    int alarmType() const { return m_alarmTypesBtn ? m_alarmTypesBtn->currentIndex() : 0; }
    int curAlarmType() const { return m_curAlarmType; }
    bool buzzer() const { return m_buzzerBtn && m_buzzerBtn->isChecked(); }
    const NvrOtherAlarmConfig& otherAlarmConfig() const { return m_otherAlarmConfig; }
    void setOtherAlarmConfig(const NvrOtherAlarmConfig& config);

    QComboBox* alarmTypesBtn() const { return m_alarmTypesBtn; }
    QCheckBox* buzzerBtn() const { return m_buzzerBtn; }

protected:
    void loadView() override;
    bool pushNeedsFetch() const override { return true; }

private:
    void updateOtherAlarmConfigUI();

    int m_curAlarmType = 0;
    NvrOtherAlarmConfig m_otherAlarmConfig {};
    QPointer<QComboBox> m_alarmTypesBtn;
    QPointer<QCheckBox> m_buzzerBtn;
};
