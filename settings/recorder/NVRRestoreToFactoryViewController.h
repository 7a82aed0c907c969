#pragma once

// The recorder's factory-reset pane: the camera reset pane with the recorder's commands.
// After the confirmation NVR_CFG_RESTORE_FACTORY is judged by its "result" (present and
// 0); only then NVR_CFG_REBOOT follows (its answer not examined) and the sheet gets the
// "restore to factory" reconnection. A refused reset sends no reboot. Main thread.

#include "settings/camera/RestoreToFactoryViewController.h"

class NVRRestoreToFactoryViewController : public RestoreToFactoryViewController {
    Q_OBJECT
public:
    explicit NVRRestoreToFactoryViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    void performReset() override;
};
