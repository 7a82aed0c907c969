#pragma once

// The camera's privacy-zone pane: the privacy zone of the OSD pane alone, in the OSD
// zone's place. It reads the mask switch (NET_CFG_PRIVACY_MASK_ENABLE) and then the
// masks (NET_CFG_PRIVACY_MASK_AREA) and writes them in the same order, stopping at the
// first failure; its alerts carry no informative text. Save writes nothing before both
// were read. Main thread.

#include "settings/camera/OSDViewController.h"

class OSDMaskViewController : public OSDViewController {
    Q_OBJECT
public:
    explicit OSDMaskViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "OSDMask_PrivacyZone"
    bool enableOSD() const override { return false; }
    bool enablePrivacyCover() const override { return true; }
    void fetch() override;
    void push() override;
};
