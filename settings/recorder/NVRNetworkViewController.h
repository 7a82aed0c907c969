#pragma once

// The recorder's network pane: DHCP or a static address with mask, gateway and two DNS
// servers, the web and HTTPS ports and the UPnP switch, read and written together with
// NVR_CFG_NETWORK (the read as XML, the write as one NvrNetworkSet). The port fields
// are clamped to 65535 while typing. A successful save moves the stored device (the
// sheet's own record) to the address and web port it sent and hands the sheet the
// "net info change" notice, upon which the sheet logs in again there. Main thread.

#include "settings/camera/NetViewController.h"

#include <QComboBox>
#include <QPointer>

class NVRNetworkViewController : public NetViewController {
    Q_OBJECT
public:
    // The wait before the sheet's new login, in seconds.
    static constexpr int kReloadWait = 30;
    static constexpr int kHighestPort = 65535;

    explicit NVRNetworkViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    void fetch() override;
    void push() override;
    void setIsDHCP(bool dhcp) override;

    // The record a save sends, built from the controls.
    NvrNetworkSet networkSetFromUI();
    // After a successful save of `sent`: the device's address and port, then the notice.
    void onNetConfigChange(const NvrNetworkSet& sent);
    // The port field's text as its value, 65536 and more shown as 65535.
    static void clampPort(QLineEdit* field);

    // "DHCP", "Static IP" and "off", "on", in pop-up order.
    static QStringList networkTypes();
    static QStringList upnpOptions();

    QComboBox* networkTypeBtn() const { return m_networkTypeBtn; }
    QComboBox* upnpOptionBtn() const { return m_upnpOptionBtn; }
    void setNetworkTypeBtn(QComboBox* popup);
    void setUpnpOptionBtn(QComboBox* popup);

protected:
    void loadView() override;
    bool pushNeedsFetch() const override { return true; }

private:
    void setUpnpShown(bool upnp);

    QPointer<QComboBox> m_networkTypeBtn;
    QPointer<QComboBox> m_upnpOptionBtn;
};
