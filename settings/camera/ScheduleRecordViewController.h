#pragma once

// The camera's scheduled recording pane: on or off, the weekly half-hour plan, audio,
// what the camera does when its storage is full (ScheduleRecordConfig with
// NET_CFG_SCHEDULE_RECORD) and the stream it records (NET_CFG_RECORD_STREAM: read as
// CGI XML with "result" and "chn", written as one int). Save writes back the record read
// with the controls' values (recordLevel as the camera gave it) and is refused until a
// read succeeded. A value that no pop-up item carries selects nothing and is sent back
// as read. The recorder's scheduled recording pane derives from this one: it replaces
// viewDidLoad, fetch and push and reuses the controls, scheduleRecordConfig,
// scheduleRecordConfigFromUI and updateScheduleRecordCfgUI. Main thread.

#include "admin/SettingViewController.h"
#include "core/TimePickerView/TimePickerView.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

class ScheduleRecordViewController : public SettingViewController {
    Q_OBJECT
public:
    explicit ScheduleRecordViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "ScheduleRecord_Title"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // Stores the record and shows it (updateScheduleRecordCfgUI).
    void setScheduleRecordConfig(const ScheduleRecordConfig& config);
    const ScheduleRecordConfig& scheduleRecordConfig() const { return m_scheduleRecordConfig; }
    // Fills `config` from the controls: audio, full-storage mode, on/off and the 7 day
    // masks; recordLevel, and a pop-up without a selection, leave their fields as they are.
    void scheduleRecordConfigFromUI(ScheduleRecordConfig& config) const;
    void updateScheduleRecordCfgUI();
    // Selects the recorded stream from the last code-111 reply when it parses and its
    // "result" reads 0; leaves the stream pop-up as it is otherwise.
    void updateStream();

    bool enableScheduleRecord() const { return m_enableScheduleRecord; }
    void setEnableScheduleRecord(bool enable);
    // YES for the camera pane: the layout shows the stream row.
    bool isIpc() const { return m_isIpc; }
    void setIsIpc(bool isIpc);
    const QByteArray& cgiBuffer() const { return m_cgiBuffer; }

    QCheckBox* scheduleRecordBtn() const { return m_scheduleRecordBtn; }
    TimePickerView* timePickerView() const { return m_timePickerView; }
    QComboBox* streamBtn() const { return m_streamBtn; }
    QComboBox* audioBtn() const { return m_audioBtn; }
    QComboBox* fullBtn() const { return m_fullBtn; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

private:
    struct Reading {
        ScheduleRecordConfig config {};
        QByteArray cgi;
    };

    ScheduleRecordConfig m_scheduleRecordConfig {};
    bool m_enableScheduleRecord = false;
    bool m_isIpc = false;
    QByteArray m_cgiBuffer;
    int m_stream = 0; // the stream last read
    QPointer<QCheckBox> m_scheduleRecordBtn;
    QPointer<TimePickerView> m_timePickerView;
    QPointer<QComboBox> m_streamBtn;
    QPointer<QLabel> m_streamLab;
    QPointer<QComboBox> m_audioBtn;
    QPointer<QComboBox> m_fullBtn;
};
