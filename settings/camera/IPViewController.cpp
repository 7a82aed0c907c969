/*
 * Shows and saves the camera's network addresses, with the DHCP switch deciding whether the five
 * fields can be typed in. A read lands in setIpInfo(), and m_ipInfo supplies the texts that
 * setIsDHCP() restores. Saving runs push(), save() and onIPInfoChange() in turn: confirm, check
 * and write, then move the device record to the new address and announce it.
 */
#include "settings/camera/IPViewController.h"

#include "admin/AdminDialogs.h"
#include "core/model/CDevice.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

#include <QCheckBox>
#include <QFormLayout>

#include <cstdio>

namespace {
// The confirmation's buttons, left to right.
constexpr int kConfirmOk = 1;
} // namespace

IPViewController::IPViewController(const QString& nibName, QWidget* parent)
    : NetViewController(nibName, parent)
{
}

QString IPViewController::description() const { return KOVLocalizedString(QStringLiteral("IP_IP")); }

void IPViewController::loadView()
{
    auto* form = paneForm(this);
    auto* dhcp = new QCheckBox(KOVLocalizedString(QStringLiteral("IP_DHCP")), this);
    dhcp->setObjectName(QStringLiteral("dhcp"));
    form->addRow(QString(), dhcp);
    setIp(addField(form, QStringLiteral(KOV_KEY("IP_Address"))));
    setMask(addField(form, QStringLiteral(KOV_KEY("IP_Mask"))));
    setGate(addField(form, QStringLiteral(KOV_KEY("IP_Gateway"))));
    setDns1(addField(form, QStringLiteral(KOV_KEY("IP_DNS1"))));
    setDns2(addField(form, QStringLiteral(KOV_KEY("IP_DNS2"))));
    for (QLineEdit* f : { ip(), mask(), gate(), dns1(), dns2() })
        f->setMaxLength(15);
    setDhcpButton(dhcp);
}

// Turning DHCP off only unlocks the fields: they keep the texts they show as the starting point
// for a static setup.
void IPViewController::setIsDHCP(bool dhcp)
{
    NetViewController::setIsDHCP(dhcp);
    for (QLineEdit* f : { ip(), mask(), gate(), dns1(), dns2() }) {
        if (!f)
            continue;
        f->setEnabled(!dhcp);
        // Under DHCP the camera's own addresses stand: what was typed before goes.
        if (dhcp)
            f->setText(f == ip()  ? safetyText(m_ipInfo.ip)
                    : f == mask() ? safetyText(m_ipInfo.mask)
                    : f == gate() ? safetyText(m_ipInfo.gate)
                    : f == dns1() ? safetyText(m_ipInfo.dns1)
                                  : safetyText(m_ipInfo.dns2));
    }
}

void IPViewController::fetch()
{
    fetchWith<IpInfo>(
        CameraConfig::reading<IpInfo>(NET_CFG_IP_INFO), [this](IpInfo& info) { setIpInfo(info); });
}

void IPViewController::push()
{
    std::fprintf(stderr, "isDHCP = %d\n", isDHCP() ? 1 : 0);
    // The write drops the connection either way: a static address and DHCP alike ask first.
    const int answer = AdminDialogs::shared().confirm(window(),
        { KOVLocalizedString(QStringLiteral("IP_Alert_Title")), QString(), AdminDialogs::Style::Warning,
            { KOVLocalizedString(QStringLiteral("Cancel")), KOVLocalizedString(QStringLiteral("OK")) } });
    // The answer is the button's index: Cancel is 0 and OK is 1. Anything but OK ends here with
    // nothing written.
    if (answer == kConfirmOk)
        save();
}

void IPViewController::save()
{
    // A failed check stops here with its own message, before any request goes out and costs the
    // connection.
    const NetCheckResult check = parserIP();
    if (check != NetCheckOK) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), errMsg(check));
        return;
    }
    pushWith<IpInfo>(
        CameraConfig::writing(NET_CFG_IP_INFO, ipInfo()), [this](IpInfo& info) { onIPInfoChange(info); });
}

void IPViewController::onIPInfoChange(const IpInfo& info)
{
    std::fprintf(stderr, "Running in class %s selector '%s'\n", "IPViewController", "onIPInfoChange:");
    // The record takes the address before the notice goes out, so a reconnection started by that
    // notice already finds the new one. Without a device only the notice is sent.
    if (const auto d = device())
        d->ip = safetyText(info.ip);
    deviceInfoDidChange(SVCNotice::kIpChange, kReloadWait);
}
