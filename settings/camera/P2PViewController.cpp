/*
 * Builds a small form with the identifier, the on/off box and the port, fills it from three camera
 * records and writes two of them back. The switch and port records are kept whole in members, and
 * only the edited field is replaced before a save, so their other fields go back as they were last
 * set. Data comes in through fetch and the record setters, and leaves through push, which tests
 * the port before anything is sent.
 */
#include "settings/camera/P2PViewController.h"

#include "core/helpers/IntegerText.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/NetViewController.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <tuple>

P2PViewController::P2PViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString P2PViewController::description() const { return KOVLocalizedString(QStringLiteral("P2P_P2P")); }

std::uint64_t P2PViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void P2PViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_uid = new QLineEdit(this);
    m_uid->setReadOnly(true);
    m_enableButton = new QCheckBox(KOVLocalizedString(QStringLiteral("P2P_Enable")), this);
    m_p2pPortField = new QLineEdit(this);
    // Five characters are enough for the highest port, 65533, but still let 99999 through, so
    // parserUID tests the value before a save.
    m_p2pPortField->setMaxLength(5);
    for (QLineEdit* f : { m_uid.data(), m_p2pPortField.data() })
        f->setFixedWidth(NetViewController::kFieldWidth);
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("P2P_UID")), this), m_uid);
    form->addRow(QString(), m_enableButton);
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("P2P_Port")), this), m_p2pPortField);
    // The box updates m_p2pEnable and setP2pEnable updates the box. This does not loop, because
    // toggled is emitted only when the state really changes.
    connect(m_enableButton, &QCheckBox::toggled, this, [this](bool on) { m_p2pEnable = on; });
}

void P2PViewController::setP2pEnable(bool enable)
{
    m_p2pEnable = enable;
    // Before loadView has made the box, only the member is set.
    if (m_enableButton)
        m_enableButton->setChecked(enable);
}

void P2PViewController::setP2pInfo(const P2PInfo& info)
{
    m_p2pInfo = info;
    if (m_uid)
        m_uid->setText(safetyText(info.uid));
}

void P2PViewController::setP2pEnableInfo(const P2PEnable& info)
{
    m_p2pEnableInfo = info;
    setP2pEnable(info.enable != 0);
}

P2PEnable P2PViewController::p2pEnableInfo()
{
    m_p2pEnableInfo.enable = m_p2pEnable ? 1 : 0;
    return m_p2pEnableInfo;
}

void P2PViewController::setP2pPortInfo(const P2PPort& info)
{
    m_p2pPortInfo = info;
    if (m_p2pPortField)
        m_p2pPortField->setText(QString::number(info.port));
}

P2PPort P2PViewController::p2pPortInfo()
{
    m_p2pPortInfo.port = IntegerText::intValue(m_p2pPortField ? m_p2pPortField->text() : QString());
    return m_p2pPortInfo;
}

int P2PViewController::parserUID() const
{
    const int port = IntegerText::intValue(m_p2pPortField ? m_p2pPortField->text() : QString());
    // Both limits are themselves valid: 1 and 65533 give 0, while 0 and 65534 give 1, which errMsg
    // turns into the invalid port text.
    return port < NetViewController::kMinPort || port > NetViewController::kMaxPort ? 1 : 0;
}

QString P2PViewController::errMsg(int code) const
{
    switch (code) {
    case 0:
        return KOVLocalizedString(QStringLiteral("KOV_Success"));
    case 1:
        return KOVLocalizedString(QStringLiteral("Net_Invalid_Port"));
    default:
        return KOVLocalizedString(QStringLiteral("KOV_Unknowerror"));
    }
}

void P2PViewController::fetch()
{
    using Read = std::tuple<P2PInfo, P2PEnable, P2PPort>;
    fetchWith<Read>(
        [](const RequestContext& context) -> std::optional<Read> {
            // The records are handed over together or not at all: if one read fails, none of the
            // three setters below runs and no mix of new and old values is shown.
            Read read {};
            if (!CameraConfig::get(context, NET_CFG_P2P_INFO, std::get<0>(read))
                || !CameraConfig::get(context, NET_CFG_P2P_ENABLE, std::get<1>(read))
                || !CameraConfig::get(context, NET_CFG_P2P_PORT, std::get<2>(read)))
                return std::nullopt;
            return read;
        },
        [this](Read& read) {
            setP2pInfo(std::get<0>(read));
            setP2pEnableInfo(std::get<1>(read));
            setP2pPortInfo(std::get<2>(read));
        });
}

void P2PViewController::push()
{
    const int check = parserUID();
    if (check != 0) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), errMsg(check));
        return;
    }
    // Both getters read the pane's current state, so they run here, before the request. The
    // request lambda works only with the copies it captured and touches no widget.
    const P2PEnable enable = p2pEnableInfo();
    const P2PPort port = p2pPortInfo();
    pushWith<bool>(
        [enable, port](const RequestContext& context) -> std::optional<bool> {
            // The lambda is not mutable, so its captures are const inside it. The calls get local
            // copies they can modify.
            P2PEnable e = enable;
            P2PPort p = port;
            // The port only after the switch took: a failed port write after it is not undone.
            if (!CameraConfig::set(context, NET_CFG_P2P_ENABLE, e)
                || !CameraConfig::set(context, NET_CFG_P2P_PORT, p))
                return std::nullopt;
            return true;
        },
        [this](bool&) { onP2pInfoChange(); });
}

void P2PViewController::onP2pInfoChange()
{
    std::fprintf(stderr, "Running in class %s selector '%s'\n", "P2PViewController", "onP2pInfoChange");
    deviceInfoDidChange(SVCNotice::kP2PChange, kReloadWait);
}
