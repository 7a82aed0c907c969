#pragma once

// The camera's UPnP pane: one pop-up (off, on) read and written as UPnPConfig with
// NET_CFG_UPNP; no input check and no reconnection. Main thread.

#include "settings/camera/NetViewController.h"

#include <QComboBox>
#include <QLabel>

class UPnPViewController : public NetViewController {
    Q_OBJECT
public:
    explicit UPnPViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "UPnP_Title"
    void fetch() override;
    void push() override;
    // The caption and the pop-up's two items, "KOV_No" (index 0) and "KOV_Yes" (index 1).
    void setSubView();

    QComboBox* upnpButton() const { return m_upnpButton; }
    QLabel* upnpButtonLab() const { return m_upnpButtonLab; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

private:
    // Item 1 for any non-zero value, item 0 for 0.
    void showEnable(int32_t isEnable);

    QPointer<QComboBox> m_upnpButton;
    QPointer<QLabel> m_upnpButtonLab;
};
