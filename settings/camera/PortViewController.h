#pragma once

// The camera's port pane: web (HTTP), HTTPS and ONVIF ports, read and written as
// PortInfo with NET_CFG_PORT_INFO, tested against the camera's P2P port
// (NET_CFG_P2P_PORT, read after the port record). A successful write points the pane's
// device record at the web port written and hands the reconnection ("web port
// change", 30 s) to the sheet. Main thread.

#include "settings/camera/NetViewController.h"

class PortViewController : public NetViewController {
    Q_OBJECT
public:
    static constexpr int kReloadWait = 30;

    explicit PortViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Port_Port"
    void fetch() override;
    void push() override;
    // The base check, then 10 when a shown port equals the camera's P2P port.
    NetCheckResult parserPort() const override;
    // After a successful write of `info`.
    virtual void onPortInfoChange(const PortInfo& info);

    // The camera's P2P port as last read; 0 until it is read.
    P2PPort p2pPort() const { return m_p2pPort; }

protected:
    void loadView() override;
    bool pushNeedsFetch() const override { return true; }

private:
    P2PPort m_p2pPort {};
};
