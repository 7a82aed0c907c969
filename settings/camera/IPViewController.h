#pragma once

// The camera's IP pane: address, subnet mask, gateway, two DNS servers and the DHCP
// switch, read and written as IpInfo with NET_CFG_IP_INFO. Save asks first, since the
// camera drops its connection; a successful write points the pane's device record at
// the address written and hands the reconnection ("ip change", 30 s) to the sheet.
//
// Under DHCP the address fields cannot be edited and show the addresses the camera
// last reported: a save writes isDHCP 1 with them, and the client reconnects there.
// Main thread.

#include "settings/camera/NetViewController.h"

class IPViewController : public NetViewController {
    Q_OBJECT
public:
    // The wait before the new login, in seconds.
    static constexpr int kReloadWait = 30;

    explicit IPViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "IP_IP"
    void fetch() override;
    // Save: the confirmation, then save().
    void push() override;
    // The address check and the write.
    virtual void save();
    // After a successful write of `info`.
    virtual void onIPInfoChange(const IpInfo& info);
    void setIsDHCP(bool dhcp) override;

protected:
    void loadView() override;
    bool pushNeedsFetch() const override { return true; }
};
