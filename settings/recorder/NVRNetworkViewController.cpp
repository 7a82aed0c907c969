/*
 * Moves a recorder's network settings between its reply, the pane's controls and one record to
 * save. A read hands address, ports and UPnP state to the inherited setters together, and a user's
 * choice in either pop-up goes straight into the state the base class holds. A save checks the
 * controls, freezes them into a record and sends that; the stored device follows only after
 * success. The code that moves a pop-up accepts a missing one, so state can be set before the
 * controls exist.
 */
#include "settings/recorder/NVRNetworkViewController.h"

#include "core/helpers/IntegerText.h"
#include "core/model/CDevice.h"
#include "platform/foundation/Localization.h"
#include "settings/recorder/RecorderConfig.h"

#include <QFormLayout>
#include <QLabel>

#include <algorithm>

namespace {

// The pop-ups' items.
constexpr int kDhcpItem = 0;
// The type items are positions in networkTypes(). Reordering that list without these numbers would
// turn a choice of DHCP into a static address.
constexpr int kStaticItem = 1;
constexpr int kUpnpOff = 0;
constexpr int kUpnpOn = 1;

} // namespace

NVRNetworkViewController::NVRNetworkViewController(const QString& nibName, QWidget* parent)
    : NetViewController(nibName, parent)
{
}

QStringList NVRNetworkViewController::networkTypes()
{
    return { KOVLocalizedString(QStringLiteral("DHCP")), KOVLocalizedString(QStringLiteral("Static IP")) };
}

QStringList NVRNetworkViewController::upnpOptions()
{
    return { KOVLocalizedString(QStringLiteral("off")), KOVLocalizedString(QStringLiteral("on")) };
}

void NVRNetworkViewController::loadView()
{
    auto* form = paneForm(this);
    auto* type = new QComboBox(this);
    type->setFixedWidth(kFieldWidth);
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("NVRNetwork_Type")), this), type);
    setNetworkTypeBtn(type);
    setIp(addField(form, QStringLiteral(KOV_KEY("IP_Address"))));
    setMask(addField(form, QStringLiteral(KOV_KEY("IP_Mask"))));
    setGate(addField(form, QStringLiteral(KOV_KEY("IP_Gateway"))));
    setDns1(addField(form, QStringLiteral(KOV_KEY("IP_DNS1"))));
    setDns2(addField(form, QStringLiteral(KOV_KEY("IP_DNS2"))));
    setWebPort(addField(form, QStringLiteral(KOV_KEY("Port_Web"))));
    setHttpsPort(addField(form, QStringLiteral(KOV_KEY("Port_HTTPS"))));
    auto* upnp = new QComboBox(this);
    upnp->setFixedWidth(kFieldWidth);
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("UPnP_Label")), this), upnp);
    setUpnpOptionBtn(upnp);
    // This must follow setWebPort() and setHttpsPort(), whose fields the accessors return. The
    // pointer is captured by value, so each handler clamps its own field.
    for (QLineEdit* port : { webPort(), httpsPort() })
        connect(port, &QLineEdit::textChanged, this, [port] { clampPort(port); });
}

void NVRNetworkViewController::setNetworkTypeBtn(QComboBox* popup)
{
    m_networkTypeBtn = popup;
    setControlWithTitles(popup, networkTypes());
    if (popup) {
        // A new pop-up starts from the state already held, not from its first item.
        popup->setCurrentIndex(isDHCP() ? kDhcpItem : kStaticItem);
        // QComboBox sends activated for a user's choice but not for setCurrentIndex(), so
        // setIsDHCP() can move the pop-up without coming back here. The base setter is enough,
        // since the pop-up already shows the choice.
        connect(popup, &QComboBox::activated, this,
            [this](int index) { NetViewController::setIsDHCP(index == kDhcpItem); });
    }
}

void NVRNetworkViewController::setUpnpOptionBtn(QComboBox* popup)
{
    m_upnpOptionBtn = popup;
    setControlWithTitles(popup, upnpOptions());
    if (popup) {
        popup->setCurrentIndex(isUPNP() ? kUpnpOn : kUpnpOff);
        connect(popup, &QComboBox::activated, this, [this](int index) { setIsUPNP(index == kUpnpOn); });
    }
}

void NVRNetworkViewController::setIsDHCP(bool dhcp)
{
    NetViewController::setIsDHCP(dhcp);
    if (m_networkTypeBtn)
        m_networkTypeBtn->setCurrentIndex(dhcp ? kDhcpItem : kStaticItem);
}

// setIsUPNP() alone does not move this class's pop-up, so a read goes through here to keep both in
// step.
void NVRNetworkViewController::setUpnpShown(bool upnp)
{
    setIsUPNP(upnp);
    if (m_upnpOptionBtn)
        m_upnpOptionBtn->setCurrentIndex(upnp ? kUpnpOn : kUpnpOff);
}

// Rewrites the text only when it differs from its clamped number, which is what ends the recursion
// through textChanged. For example 70000 becomes 65535, and the second pass finds 65535 already
// there and stops.
void NVRNetworkViewController::clampPort(QLineEdit* field)
{
    if (!field)
        return;
    const int value = std::min(IntegerText::intValue(field->text()), kHighestPort);
    const QString text = QString::number(value);
    // The field's own change signal comes back here once with the same text.
    if (field->text() != text)
        field->setText(text);
}

void NVRNetworkViewController::fetch()
{
    struct Read {
        IpInfo ip {};
        PortInfo ports {};
        bool upnp = false;
    };
    fetchWith<Read>(
        [](const RequestContext& context) -> std::optional<Read> {
            const auto reply = RecorderConfig::get(context, NVR_CFG_NETWORK);
            if (!reply)
                return std::nullopt;
            Read read;
            // Only 1 means DHCP; other values, and an absent element read as 0, mean a static
            // address.
            read.ip.isDHCP = reply->intValue(QStringLiteral("isDHCP")) == 1 ? 1 : 0;
            read.upnp = reply->intValue(QStringLiteral("isUPNP")) == 1;
            read.ports.webPort = uint32_t(reply->intValue(QStringLiteral("httpPort")));
            read.ports.httpsPort = uint32_t(reply->intValue(QStringLiteral("httpsPort")));
            reply->copyText(QStringLiteral("ip"), read.ip.ip);
            reply->copyText(QStringLiteral("gate"), read.ip.gate);
            reply->copyText(QStringLiteral("mask"), read.ip.mask);
            reply->copyText(QStringLiteral("dns1"), read.ip.dns1);
            reply->copyText(QStringLiteral("dns2"), read.ip.dns2);
            return read;
        },
        [this](Read& read) {
            setIpInfo(read.ip);
            setPortInfo(read.ports);
            setUpnpShown(read.upnp);
        });
}

// Starts from a zeroed record, so port fields not copied below go out as 0.
NvrNetworkSet NVRNetworkViewController::networkSetFromUI()
{
    NvrNetworkSet set {};
    set.ipInfo = ipInfo();
    const PortInfo ports = portInfo();
    // The recorder has only these two ports.
    set.portInfo.webPort = ports.webPort;
    set.portInfo.httpsPort = ports.httpsPort;
    set.upnp = isUPNP() ? 1 : 0;
    return set;
}

void NVRNetworkViewController::push()
{
    // The ports are checked only when the addresses pass, so the alert names the first problem
    // found and nothing is sent.
    NetCheckResult check = parserIP();
    if (check == NetCheckOK)
        check = parserPort();
    if (check != NetCheckOK) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), errMsg(check));
        return;
    }
    const NvrNetworkSet set = networkSetFromUI();
    pushWith<NvrNetworkSet>(
        [set](const RequestContext& context) -> std::optional<NvrNetworkSet> {
            if (!RecorderConfig::set(context, NVR_CFG_NETWORK, set))
                return std::nullopt;
            // The sent record is handed on, so the device is updated from what the recorder
            // accepted and not from fields edited while the request ran.
            return set;
        },
        [this](NvrNetworkSet& sent) { onNetConfigChange(sent); });
}

void NVRNetworkViewController::onNetConfigChange(const NvrNetworkSet& sent)
{
    // The sheet's own record: the one it stores and logs in with again.
    if (const auto d = device()) {
        d->port = int(sent.portInfo.webPort);
        d->ip = safetyText(sent.ipInfo.ip);
    }
    // The notice goes out even when no device is held.
    deviceInfoDidChange(SVCNotice::kNetInfoChange, kReloadWait);
}
