#pragma once

// The recorder's information pane: product type, name, firmware and hardware versions
// (NVR_CFG_DEVICE_INFO) and, while the recorder's P2P service is on, its UID as text
// and as a QR code (NVR_CFG_P2P_INFO). Save renames the recorder (an ASCII name of up
// to 63 bytes; another is refused). The MAC address and the clock are not shown. Main
// thread.

#include "settings/camera/DeviceInfoViewController.h"
#include "settings/recorder/RecorderReply.h"

#include <QImage>
#include <QSize>

class NVRDeviceInfoViewController : public DeviceInfoViewController {
    Q_OBJECT
public:
    // The rename record: a zero-terminated ASCII name.
    static constexpr int kNameField = 64;
    // The side of the code's view, in pixels.
    static constexpr int kCodeSide = 160;

    explicit NVRDeviceInfoViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    const _TVX_NVR_P2PINFO_& p2pInfo() const { return m_p2pInfo; }
    // Stores the record and shows the P2P zone by it.
    void setP2pInfo(const _TVX_NVR_P2PINFO_& info);
    // Fills the record of `code` (11 or 12) from a reply that passed the read verdict.
    static void getConfig(void* record, int code, const RecorderReply& reply);

    // The QR code of `message` (its ASCII bytes, level M) as a grey image of `size`:
    // black modules on white, scaled without smoothing. A null image for an empty
    // message or a size without area.
    static QImage genQRCodeWithMessage(const QString& message, const QSize& size);

protected:
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

private:
    void updateP2pInfoUI();

    _TVX_NVR_P2PINFO_ m_p2pInfo {};
};
