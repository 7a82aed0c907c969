#pragma once

// The recorder's DDNS pane: the camera DDNS pane's controls and record, read and written
// as XML and DDNSConfig with NVR_CFG_DDNS. Texts are shown and sent unescaped; there is
// no way back to the factory DDNS and no provider check, but a text that does not fit
// its record field is refused. The user name and password take up to 128 characters
// (the recorder's password set adds "&"). Main thread.

#include "settings/camera/DDNSViewController.h"

class NVRDDNSViewController : public DDNSViewController {
    Q_OBJECT
public:
    static constexpr int kMaxText = 128;
    static const QString kRecorderPasswordPattern;

    explicit NVRDDNSViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    void fetch() override;
    void push() override;
    bool urlNeedEncode() const override { return false; }
    bool hideRestoreToFactory() const override { return true; }
    void updateServerUI() override;
};
