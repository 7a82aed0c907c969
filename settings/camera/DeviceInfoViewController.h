#pragma once

// The camera's information pane (read only, Refresh): model, name, MAC, clock,
// firmware and hardware versions from DevInfo (NET_CFG_DEV_INFO). A read the
// camera refuses for lack of permission (result 4) alerts "no permittion" and
// closes the sheet. Base of the recorder's information pane, which reuses the
// outlets and setDeviceInfo. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class DeviceInfoViewController : public SettingViewController {
    Q_OBJECT
public:
    explicit DeviceInfoViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~DeviceInfoViewController() override;

    QString description() const override; // "DeviceInfo_Information"
    std::uint64_t option() const override; // Refresh
    void fetch() override;
    void push() override; // nothing

    // Stores the record and fills the fields (GB18030 texts, "%04d/%02d/%02d %02d:%02d:%02d").
    virtual void setDeviceInfo(const DevInfo& info);
    const DevInfo& deviceInfo() const { return m_deviceInfo; }

    QLineEdit* productName() const { return m_productName; }
    QLineEdit* devName() const { return m_devName; }
    QLineEdit* mac() const { return m_mac; }
    QLineEdit* deviceTime() const { return m_deviceTime; }
    QLineEdit* firmwareVer() const { return m_firmwareVer; }
    QLineEdit* hardwareVer() const { return m_hardwareVer; }
    QLabel* macL() const { return m_macL; }
    QLabel* deviceTimeL() const { return m_deviceTimeL; }
    QWidget* p2pZone() const { return m_p2pZone; }
    QLineEdit* uidTF() const { return m_uidTF; }
    QLabel* codeImgView() const { return m_codeImgView; }

protected:
    void loadView() override;
    void viewDidLoad() override; // base first, then the P2P zone hidden

private:
    DevInfo m_deviceInfo {};
    QPointer<QLineEdit> m_productName;
    QPointer<QLineEdit> m_devName;
    QPointer<QLineEdit> m_mac;
    QPointer<QLineEdit> m_deviceTime;
    QPointer<QLineEdit> m_firmwareVer;
    QPointer<QLineEdit> m_hardwareVer;
    QPointer<QLabel> m_macL;
    QPointer<QLabel> m_deviceTimeL;
    QPointer<QWidget> m_p2pZone;
    QPointer<QLineEdit> m_uidTF;
    QPointer<QLabel> m_codeImgView;
};
