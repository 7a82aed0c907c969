#pragma once

// The recorder's FTP pane: the camera FTP pane's controls, record and checks, read and
// written as XML and FtpConfig with NVR_CFG_FTP. Texts are shown and sent unescaped.
// The test (NVR_CFG_FTP_TEST) tries the settings the recorder has stored. Main thread.

#include "settings/camera/FtpViewController.h"

class NVRFtpViewController : public FtpViewController {
    Q_OBJECT
public:
    explicit NVRFtpViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    void fetch() override;
    void push() override;
    bool urlNeedEncode() const override { return false; }
    TestIo performTestFtpIo(const FtpConfig& record) const override;

protected:
    // Save writes every field: not before a read succeeded.
    bool pushNeedsFetch() const override { return true; }
};
