#pragma once

// The camera's alarm recording pane: pre-recording on or off, how many seconds before the
// alarm it keeps and how long the alarm recording lasts (NET_CFG_ALARM_RECORD). The
// pre-record choices follow the camera's model (two seconds at most on models 3001..3999,
// 6001..6999 and 7001..7999, five on the others); item i stands for i + 1 seconds. A value
// the camera reported that no item stands for selects nothing and is written back as
// read until the operator picks an item; Save writes nothing before a read succeeded.
// Main thread.

#include "admin/SettingViewController.h"

#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>

class RecordAlarmViewController : public SettingViewController {
    Q_OBJECT
public:
    explicit RecordAlarmViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Alarm Recording"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // The number of pre-record items a camera of `model` offers.
    static int preRecordChoices(int model);
    // Rebuilds the pre-record pop-up for the current model.
    void setPreReocrdTimeBtn();

    bool isEnable() const;
    void setIsEnable(bool enable);
    // The record Save sends: the last one read with the controls' values.
    AlarmRecordConfig recordFromUI() const;

    QCheckBox* enablePreRecordBtn() const { return m_enablePreRecordBtn; }
    QComboBox* preReocrdTimeBtn() const { return m_preReocrdTimeBtn; }
    QComboBox* alarmTimeBtn() const { return m_alarmTimeBtn; }

protected:
    void loadView() override;
    bool pushNeedsFetch() const override { return true; }

private:
    void showRecord();

    AlarmRecordConfig m_record {};
    QPointer<QCheckBox> m_enablePreRecordBtn;
    QPointer<QComboBox> m_preReocrdTimeBtn, m_alarmTimeBtn;
};
