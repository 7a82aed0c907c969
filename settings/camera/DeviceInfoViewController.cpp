/*
 * Shows a camera's names, MAC address, versions and clock in read-only fields. loadView() builds
 * the empty fields, and fetch() reads one DevInfo and passes it to setDeviceInfo(), which keeps
 * the record and fills them. A failed read ends in an alert instead, and a refusal for lack of
 * permission also closes the view.
 */
#include "settings/camera/DeviceInfoViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/DeviceText.h"
#include "settings/camera/NetViewController.h"

#include <QFormLayout>
#include <QHBoxLayout>

#include <atomic>
#include <cstdio>
#include <memory>

DeviceInfoViewController::DeviceInfoViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

DeviceInfoViewController::~DeviceInfoViewController()
{
    // In a destructor metaObject() resolves to this class, so the log names it even when a derived
    // pane is being destroyed.
    std::fprintf(stderr, "Running in %s,'%s'\n", metaObject()->className(), "dealloc");
}

QString DeviceInfoViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("DeviceInfo_Information"));
}

// Refresh without Save, in keeping with the empty push().
std::uint64_t DeviceInfoViewController::option() const { return SVCOptionRefresh; }

void DeviceInfoViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    // Adds one captioned row and returns its line edit; the caption label is handed out only when
    // the caller passes a place for it.
    const auto field = [&](const char* captionKey, QLabel** caption = nullptr) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFixedWidth(NetViewController::kFieldWidth);
        auto* label = new QLabel(KOVLocalizedString(QString::fromLatin1(captionKey)), this);
        if (caption)
            *caption = label;
        form->addRow(label, edit);
        return edit;
    };
    QLabel* macCaption = nullptr;
    QLabel* timeCaption = nullptr;
    m_productName = field(KOV_KEY("DeviceInfo_Product"));
    m_devName = field(KOV_KEY("DeviceInfo_Name"));
    m_mac = field(KOV_KEY("DeviceInfo_MAC"), &macCaption);
    m_deviceTime = field(KOV_KEY("DeviceInfo_Time"), &timeCaption);
    m_firmwareVer = field(KOV_KEY("DeviceInfo_Firmware"));
    m_hardwareVer = field(KOV_KEY("DeviceInfo_Hardware"));
    m_macL = macCaption;
    m_deviceTimeL = timeCaption;
    m_p2pZone = new QWidget(this);
    auto* zone = new QHBoxLayout(m_p2pZone);
    m_uidTF = new QLineEdit(m_p2pZone);
    m_uidTF->setReadOnly(true);
    m_codeImgView = new QLabel(m_p2pZone);
    zone->addWidget(m_uidTF);
    zone->addWidget(m_codeImgView);
    form->addRow(m_p2pZone);
}

void DeviceInfoViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    // The zone stays out of sight, and setDeviceInfo() puts nothing into it.
    if (m_p2pZone)
        m_p2pZone->hide();
}

void DeviceInfoViewController::setDeviceInfo(const DevInfo& info)
{
    m_deviceInfo = info;
    const auto show = [](QLineEdit* field, const QString& text) {
        if (field)
            field->setText(safetyText(text));
    };
    show(m_productName, DeviceText::fromGb18030(info.productName));
    show(m_devName, DeviceText::fromGb18030(info.devName));
    show(m_mac, DeviceText::fromGb18030(info.mac));
    show(m_firmwareVer, DeviceText::fromGb18030(info.firmwareVer));
    show(m_hardwareVer, DeviceText::fromGb18030(info.hardwareVer));
    // The time is a snapshot from the read and does not tick. The parts are zero-padded: 2024, 3,
    // 5, 7, 8, 9 gives "2024/03/05 07:08:09".
    show(m_deviceTime,
        QString::asprintf(
            "%04d/%02d/%02d %02d:%02d:%02d", info.year, info.mon, info.day, info.hour, info.min, info.sec));
}

void DeviceInfoViewController::fetch()
{
    // The camera's result code of a refused read, handed from the read to its failure.
    auto refused = std::make_shared<std::atomic<int>>(0);
    // The read captures only the shared code and not the pane, so it touches no widget or member.
    // Shared ownership keeps the code alive after fetch() has returned.
    fetchWith<DevInfo>(
        [refused](const RequestContext& context) -> std::optional<DevInfo> {
            DevInfo info {};
            int32_t error = 0;
            NetConfigParam block {};
            // Slot 0 receives the record and slot 1 the result code. Both point at locals, so they
            // are valid only until this function returns.
            block.slot[0] = &info;
            block.slot[1] = &error;
            if (!context.center.getConfig(&block, NET_CFG_DEV_INFO, &context.device)) {
                // Stored before the empty result is returned, because the failure handler takes no
                // arguments and can learn the cause only from here.
                refused->store(error);
                return std::nullopt;
            }
            return info;
        },
        [this](DevInfo& info) { setDeviceInfo(info); },
        [this, refused] {
            // The code is still 0 when the read failed without reporting one; that and every code
            // other than the permission one end in the time-out message below.
            if (refused->load() == NET_DEV_INFO_ERROR_NO_PERMISSION) {
                alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                    KOVLocalizedString(QStringLiteral("no permittion")));
                closeView();
                return;
            }
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

// Every field is read-only, so there is nothing to send.
void DeviceInfoViewController::push() { }
