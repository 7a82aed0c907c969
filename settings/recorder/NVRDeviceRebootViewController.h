#pragma once

// The recorder's reboot pane: the camera reboot pane without its timed-reboot controls
// (the recorder's own timed reboot is the automatic maintenance pane). Refresh only, which
// sends nothing; the reboot button's confirmation is followed by NVR_CFG_REBOOT, judged
// by the recorder's "result" (present and 0), then the sheet's "reboot" reconnection.
// Main thread.

#include "settings/camera/DeviceRebootViewController.h"

class NVRDeviceRebootViewController : public DeviceRebootViewController {
    Q_OBJECT
public:
    explicit NVRDeviceRebootViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    std::uint64_t option() const override { return SVCOptionRefresh; }
    void fetch() override; // nothing sent: hides the timed-reboot controls
    void push() override { } // never the camera's timed-reboot record
    void performReboot() override;
    void hideCtls();
};
