#pragma once

// The recorder's firmware file pane: the camera upgrade pane's controls without the
// firmware version and the download page, sending the chosen file with NVR_CFG_UPGRADE
// (the path in a buffer of NVR_CFG_PATH_LEN bytes; a longer path is not sent and fails;
// the library sends the file). Success closes the sheet; no wait. Main thread.

#include "settings/camera/DeviceUpgrateViewController.h"

class NvrDeviceUpgrateViewController : public DeviceUpgrateViewController {
    Q_OBJECT
public:
    explicit NvrDeviceUpgrateViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    void fetch() override; // nothing: the recorder's version is not shown here
    void onUpgrade() override;

    // The recorder's upgrade command with `path` (device I/O, on the request's thread).
    static bool sendUpgrade(const SettingViewController::RequestContext& context, const QByteArray& path);

protected:
    void viewDidLoad() override;
};
