#pragma once

// The recorder's scheduled recording pane for one recorder channel (the channel pop-up):
// the camera pane's switch, weekly plan and pop-ups, read and written with
// NVR_CFG_SCHEDULE_RECORD (the channel in front of the record on a write); no recorded
// stream. The record to write is built from the controls on the main thread. Save is
// refused until the channel's plan was read; a read of another channel that fails goes
// back to the channel shown. Its failures are the recorder's fixed texts. Main thread.

#include "settings/camera/ScheduleRecordViewController.h"
#include "settings/recorder/RecorderChannel.h"
#include "settings/recorder/RecorderReply.h"

class NVRScheduleRecordViewController : public ScheduleRecordViewController {
    Q_OBJECT
public:
    static constexpr const char* kReadFailed = "获取计划录像设置失败!";
    static constexpr const char* kSaveFailed = "保存计划录像设置失败!";

    explicit NVRScheduleRecordViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    void fetch() override;
    void push() override;

    // The record of a reply that passed: "isEnable" and the seven day masks, the rest 0.
    static ScheduleRecordConfig configFromReply(const RecorderReply& reply);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    RecorderChannel m_channel;
};
