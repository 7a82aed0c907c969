#pragma once

// The recorder's PTZ speed pane for the camera on one recorder channel (the channel
// pop-up): the camera speed pane's five speeds, read and written with NVR_CFG_PTZ_SPEED
// ({speed, channel} on a write), on the global queue; no automatic focus. A speed outside
// 0..4 selects nothing, and Save then sends nothing. Its failures are the recorder's fixed
// texts. A read of another channel that fails goes back to the channel shown. Main thread.

#include "settings/camera/PTZSpeedViewController.h"
#include "settings/recorder/RecorderChannel.h"

#include "sdk/include/TarvexNetSDK.h"

#include <optional>

class NVRPTZSpeedViewController : public PTZSpeedViewController {
    Q_OBJECT
public:
    static constexpr const char* kReadFailed = "获取PTZ速度失败!";
    static constexpr const char* kSaveFailed = "保存PTZ速度失败!";

    explicit NVRPTZSpeedViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    void fetch() override;
    void push() override;
    // The write record: the selected speed and the channel shown; nothing without a speed.
    std::optional<NvrPtzSpeedSet> nvrSpeedFromUI() const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    DispatchQueue& requestQueue() override;

private:
    RecorderChannel m_channel;
};
