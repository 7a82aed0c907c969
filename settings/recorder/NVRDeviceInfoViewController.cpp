/*
 * Shows a recorder's identity and lets the operator rename it. fetch() asks for the device
 * information and the P2P record in one job, getConfig() maps each reply to its record, and the
 * completion hands them to the controls. setP2pInfo() stores the P2P record and redraws its zone,
 * where genQRCodeWithMessage() turns the UID into an image. push() sends a small record holding
 * just the name, not the whole information.
 */
#include "settings/recorder/NVRDeviceInfoViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/camera/NetViewController.h"
#include "settings/recorder/RecorderConfig.h"

#include <QPixmap>

#include <qrencode.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// White modules around the code, as readers expect.
constexpr int kQuietZone = 2;

// Lets a unique_ptr give the symbol back to libqrencode, which allocated it, on each way out of
// the drawing code.
struct QRcodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

NVRDeviceInfoViewController::NVRDeviceInfoViewController(const QString& nibName, QWidget* parent)
    : DeviceInfoViewController(nibName, parent)
{
}

std::uint64_t NVRDeviceInfoViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void NVRDeviceInfoViewController::viewDidLoad()
{
    DeviceInfoViewController::viewDidLoad();
    // The P2P zone starts hidden and is shown by updateP2pInfoUI() once a record has P2P on.
    // Nothing in this class shows the other four again.
    for (QWidget* hidden : { static_cast<QWidget*>(mac()), static_cast<QWidget*>(deviceTime()),
             static_cast<QWidget*>(macL()), static_cast<QWidget*>(deviceTimeL()), p2pZone() }) {
        if (hidden)
            hidden->hide();
    }
    // Editable because push() sends this text as the new name.
    if (devName())
        devName()->setReadOnly(false);
    // Room for a code a phone can read beside the UID.
    if (codeImgView())
        codeImgView()->setFixedSize(kCodeSide, kCodeSide);
    if (uidTF())
        uidTF()->setFixedWidth(NetViewController::kFieldWidth);
}

// The record is untyped, so the caller must pair it with the code: a DevInfo for
// NVR_CFG_DEVICE_INFO, a _TVX_NVR_P2PINFO_ for NVR_CFG_P2P_INFO. Another code leaves the record
// untouched.
void NVRDeviceInfoViewController::getConfig(void* record, int code, const RecorderReply& reply)
{
    if (code == NVR_CFG_DEVICE_INFO) {
        auto* info = static_cast<DevInfo*>(record);
        reply.copyText(QStringLiteral("productType"), info->productName);
        reply.copyText(QStringLiteral("devName"), info->devName);
        reply.copyText(QStringLiteral("firmwareVersion"), info->firmwareVer);
        reply.copyText(QStringLiteral("hardwareVersion"), info->hardwareVer);
    } else if (code == NVR_CFG_P2P_INFO) {
        auto* p2p = static_cast<_TVX_NVR_P2PINFO_*>(record);
        p2p->enable = reply.intValue(QStringLiteral("isEnable"));
        reply.copyText(QStringLiteral("uid"), p2p->uid);
        p2p->port = reply.intValue(QStringLiteral("Port"));
        p2p->type = reply.intValue(QStringLiteral("type"));
    }
}

void NVRDeviceInfoViewController::fetch()
{
    struct Read {
        DevInfo info {};
        std::optional<_TVX_NVR_P2PINFO_> p2p;
    };
    fetchWith<Read>(
        [](const RequestContext& context) -> std::optional<Read> {
            // Both are asked, in this order; without the information nothing is shown.
            const auto info = RecorderConfig::get(context, NVR_CFG_DEVICE_INFO);
            const auto p2p = RecorderConfig::get(context, NVR_CFG_P2P_INFO);
            if (!info)
                return std::nullopt;
            Read read;
            getConfig(&read.info, NVR_CFG_DEVICE_INFO, *info);
            if (p2p) {
                read.p2p.emplace();
                getConfig(&*read.p2p, NVR_CFG_P2P_INFO, *p2p);
            }
            return read;
        },
        [this](Read& read) {
            setDeviceInfo(read.info);
            // A missing P2P reply does not fail the fetch; the stored P2P record and its zone then
            // stay as they were.
            if (read.p2p)
                setP2pInfo(*read.p2p);
        });
}

void NVRDeviceInfoViewController::push()
{
    const QString name = devName() ? devName()->text() : QString();
    // The record holds ASCII only: another name is refused rather than sent altered.
    if (!NetViewController::isAscii(name)) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
            KOVLocalizedString(QStringLiteral("Net_Text_Too_Long")));
        return;
    }
    // Zeroed as a whole, which supplies both the terminator and the padding after a short name.
    struct Rename {
        char name[kNameField];
    } rename {};
    // The ASCII check above makes this one byte per character. At most 63 of the 64 bytes are
    // copied, so the last one stays zero.
    const QByteArray ascii = name.toLatin1().left(kNameField - 1);
    std::memcpy(rename.name, ascii.constData(), std::size_t(ascii.size()));
    pushWith<bool>(
        [rename](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::set(context, NVR_CFG_DEVICE_INFO, rename))
                return std::nullopt;
            return true;
        },
        {});
}

void NVRDeviceInfoViewController::setP2pInfo(const _TVX_NVR_P2PINFO_& info)
{
    m_p2pInfo = info;
    updateP2pInfoUI();
}

void NVRDeviceInfoViewController::updateP2pInfoUI()
{
    // Hidden before the test, so switching from a record with P2P on to one with it off clears the
    // zone from view.
    if (p2pZone())
        p2pZone()->hide();
    // Zero and negative values both count as off.
    if (m_p2pInfo.enable <= 0)
        return;
    if (p2pZone())
        p2pZone()->show();
    const QString uid = safetyText(m_p2pInfo.uid);
    if (uidTF())
        uidTF()->setText(uid);
    if (uid.isEmpty() || !codeImgView())
        return;
    const QImage code = genQRCodeWithMessage(uid, codeImgView()->size());
    if (!code.isNull())
        codeImgView()->setPixmap(QPixmap::fromImage(code));
}

QImage NVRDeviceInfoViewController::genQRCodeWithMessage(const QString& message, const QSize& size)
{
    if (message.isEmpty() || size.width() <= 0 || size.height() <= 0)
        return {};
    const QByteArray bytes = message.toLatin1();
    // Version 0 lets the library choose the smallest symbol that fits. The 8-bit mode with the
    // final 1 keeps upper and lower case apart. The result is null when the text cannot be
    // encoded.
    const std::unique_ptr<QRcode, QRcodeFree> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!code || code->width <= 0)
        return {};
    // The border counts on both sides: a symbol of 21 modules takes 25. In a view of 160 by 160
    // pixels that gives a scale of 6.4 and a drawn square of 160 pixels.
    const int modules = code->width + 2 * kQuietZone;
    const double scale = std::min(double(size.width()) / modules, double(size.height()) / modules);
    // A code too small to draw one pixel per module gets no image.
    if (scale <= 0)
        return {};
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(255);
    // The square starts at the top left; in a view that is not square the remaining strip keeps
    // the white fill.
    const int drawn = int(modules * scale);
    for (int y = 0; y < std::min(drawn, size.height()); ++y) {
        uchar* line = image.scanLine(y);
        const int row = int(y / scale) - kQuietZone;
        for (int x = 0; x < std::min(drawn, size.width()); ++x) {
            const int column = int(x / scale) - kQuietZone;
            const bool inside = row >= 0 && row < code->width && column >= 0 && column < code->width;
            // The lowest bit of a module's byte is its colour, 1 for black; the higher bits carry
            // other information and must be masked off.
            if (inside && (code->data[row * code->width + column] & 1))
                line[x] = 0;
        }
    }
    return image;
}
