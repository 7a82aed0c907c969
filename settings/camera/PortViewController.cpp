/*
 * Shows the camera's three service ports and writes them back after checking them. A fetch brings
 * the port record together with the P2P port, which is kept for the clash test that runs before
 * each write. After a write the device record takes the new web port, and then the change is
 * announced.
 */
#include "settings/camera/PortViewController.h"

#include "core/model/CDevice.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

#include <QFormLayout>

#include <cstdio>
#include <utility>

PortViewController::PortViewController(const QString& nibName, QWidget* parent)
    : NetViewController(nibName, parent)
{
}

QString PortViewController::description() const { return KOVLocalizedString(QStringLiteral("Port_Port")); }

void PortViewController::loadView()
{
    auto* form = paneForm(this);
    setWebPort(addField(form, QStringLiteral(KOV_KEY("Port_Web"))));
    setHttpsPort(addField(form, QStringLiteral(KOV_KEY("Port_HTTPS"))));
    setOnvifPort(addField(form, QStringLiteral(KOV_KEY("Port_ONVIF"))));
    // Five digits are enough for the highest port, 65535.
    for (QLineEdit* f : { webPort(), httpsPort(), onvifPort() })
        f->setMaxLength(5);
}

void PortViewController::fetch()
{
    // Cleared before the request, so p2pPort() gives 0 while a fetch runs and after one that
    // failed.
    m_p2pPort.port = 0;
    using Read = std::pair<PortInfo, P2PPort>;
    fetchWith<Read>(
        [](const RequestContext& context) -> std::optional<Read> {
            Read read {};
            // A camera whose P2P port cannot be read shows no ports: the clash test needs it.
            if (!CameraConfig::get(context, NET_CFG_PORT_INFO, read.first)
                || !CameraConfig::get(context, NET_CFG_P2P_PORT, read.second))
                return std::nullopt;
            return read;
        },
        [this](Read& read) {
            m_p2pPort = read.second;
            setPortInfo(read.first);
        });
}

NetCheckResult PortViewController::parserPort() const
{
    const NetCheckResult base = NetViewController::parserPort();
    if (base != NetCheckOK)
        return base;
    // The clash test comes after the base check has passed. With P2P port 8000, an HTTPS field of
    // 8000 gives NetCheckSameP2PPort.
    for (const QLineEdit* field : { webPort(), httpsPort(), onvifPort() }) {
        if (field && portValue(field) == m_p2pPort.port)
            return NetCheckSameP2PPort;
    }
    return NetCheckOK;
}

void PortViewController::push()
{
    const NetCheckResult check = parserPort();
    if (check != NetCheckOK) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), errMsg(check));
        return;
    }
    // portInfo() is evaluated here, so the request carries the values that were just checked.
    pushWith<PortInfo>(CameraConfig::writing(NET_CFG_PORT_INFO, portInfo()),
        [this](PortInfo& info) { onPortInfoChange(info); });
}

void PortViewController::onPortInfoChange(const PortInfo& info)
{
    std::fprintf(stderr, "Running in class %s selector '%s'\n", "PortViewController", "onPortInfoChange:");
    // The port is stored before the notice goes out, so whoever handles the notice finds the new
    // one in the device record.
    if (const auto d = device())
        d->port = int(info.webPort);
    deviceInfoDidChange(SVCNotice::kWebPortChange, kReloadWait);
}
