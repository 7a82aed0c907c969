#pragma once

// The camera's P2P pane: its P2P identifier (shown, never written), whether P2P is on
// and its port, read with NET_CFG_P2P_INFO, NET_CFG_P2P_ENABLE and NET_CFG_P2P_PORT in
// that order (the first failure ends the read) and written with the enable record, then
// the port record. A successful write hands the reconnection ("p2p change", 30 s) to the
// sheet. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

class P2PViewController : public SettingViewController {
    Q_OBJECT
public:
    static constexpr int kReloadWait = 30;

    explicit P2PViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "P2P_P2P"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    void setP2pInfo(const P2PInfo& info);
    P2PInfo p2pInfo() const { return m_p2pInfo; }
    void setP2pEnableInfo(const P2PEnable& info);
    // The stored record with `enable` from the tick box.
    P2PEnable p2pEnableInfo();
    void setP2pPortInfo(const P2PPort& info);
    // The stored record with `port` from the port field.
    P2PPort p2pPortInfo();
    // The port field (the identifier is not tested): 1 when its value is outside
    // 1..65533, else 0.
    int parserUID() const;
    // 0 "KOV_Success", 1 "Net_Invalid_Port", any other "KOV_Unknowerror".
    QString errMsg(int code) const;
    // After a successful write.
    virtual void onP2pInfoChange();

    bool p2pEnable() const { return m_p2pEnable; }
    void setP2pEnable(bool enable);
    QLineEdit* uid() const { return m_uid; }
    QLineEdit* p2pPort() const { return m_p2pPortField; }
    QCheckBox* p2pEnableButton() const { return m_enableButton; }

protected:
    void loadView() override;
    bool pushNeedsFetch() const override { return true; }

private:
    P2PInfo m_p2pInfo {};
    P2PEnable m_p2pEnableInfo {};
    P2PPort m_p2pPortInfo {};
    bool m_p2pEnable = false;
    QPointer<QLineEdit> m_uid;
    QPointer<QLineEdit> m_p2pPortField;
    QPointer<QCheckBox> m_enableButton;
};
