/*
 * Moves address and port records between their structs and whichever line edits a pane has
 * installed, and checks the typed values. A setter stores the whole record before showing part of
 * it, and the matching getter overwrites just the parts that have a usable field, so values with
 * no control survive a round trip. The getters do not report bad input; parserIP and parserPort
 * do, with codes that errMsg turns into text. The DHCP state lives in one flag that the tick box
 * and the record both follow.
 */
#include "settings/camera/NetViewController.h"

#include "core/helpers/IntegerText.h"
#include "platform/foundation/Localization.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>

#include <cstring>

namespace {

// The keys of the check results, by code.
const char* const kCheckTexts[] = {
    KOV_KEY("KOV_Success"),
    KOV_KEY("Net_IP_Format_Error"),
    KOV_KEY("Net_IP_Format_Error"),
    KOV_KEY("Net_IP_Format_Error"),
    KOV_KEY("Net_IP_Format_Error"),
    KOV_KEY("Net_IP_Format_Error"),
    KOV_KEY("Net_Invalid_Port"),
    KOV_KEY("Net_Invalid_Port"),
    KOV_KEY("Net_Invalid_Port"),
    KOV_KEY("Net_Same_Port"),
    KOV_KEY("Net_Same_P2P_Port"),
    KOV_KEY("Net_Domain_Cannot_Empty"),
    KOV_KEY("Net_User_Cannot_Empty"),
    KOV_KEY("Net_Password_Cannot_Empty"),
    KOV_KEY("Net_Text_Too_Long"),
};

// An absent field reads as empty text, which isAddress rejects, so parserIP fails for a pane that
// lacks one of the five fields.
QString fieldText(const QLineEdit* field) { return field ? field->text() : QString(); }

void showText(QLineEdit* field, const char* text, std::size_t size)
{
    if (field)
        field->setText(SettingViewController::safetyText(text, size));
}

} // namespace

NetViewController::NetViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString NetViewController::description() const { return KOVLocalizedString(QStringLiteral("Net_Network")); }

std::uint64_t NetViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void NetViewController::fetch() { }

void NetViewController::push() { }

void NetViewController::setIpInfo(const IpInfo& info)
{
    m_ipInfo = info;
    setIsDHCP(info.isDHCP != 0);
    showText(m_ip, info.ip, sizeof info.ip);
    showText(m_mask, info.mask, sizeof info.mask);
    showText(m_gate, info.gate, sizeof info.gate);
    showText(m_dns1, info.dns1, sizeof info.dns1);
    showText(m_dns2, info.dns2, sizeof info.dns2);
}

IpInfo NetViewController::ipInfo()
{
    // The getter updates the stored record itself and returns a copy, so text accepted here
    // becomes the fallback for the next call.
    m_ipInfo.isDHCP = m_isDHCP ? 1 : 0;
    const struct {
        const QLineEdit* field;
        char* text;
        std::size_t size;
    } fields[] = {
        { m_ip, m_ipInfo.ip, sizeof m_ipInfo.ip },
        { m_mask, m_ipInfo.mask, sizeof m_ipInfo.mask },
        { m_gate, m_ipInfo.gate, sizeof m_ipInfo.gate },
        { m_dns1, m_ipInfo.dns1, sizeof m_ipInfo.dns1 },
        { m_dns2, m_ipInfo.dns2, sizeof m_ipInfo.dns2 },
    };
    for (const auto& f : fields) {
        // The check must come before toLatin1, which can replace characters outside Latin-1 with
        // '?'. putText would then see plain ASCII and store the altered text.
        if (f.field && isAscii(f.field->text()))
            putText(f.text, f.size, f.field->text().toLatin1());
    }
    return m_ipInfo;
}

void NetViewController::setPortInfo(const PortInfo& info)
{
    m_portInfo = info;
    const struct {
        QLineEdit* field;
        uint32_t port;
    } fields[]
        = { { m_webPort, info.webPort }, { m_httpsPort, info.httpsPort }, { m_onvifPort, info.onvifPort } };
    for (const auto& f : fields) {
        if (f.field)
            f.field->setText(QString::number(f.port));
    }
}

PortInfo NetViewController::portInfo()
{
    const struct {
        const QLineEdit* field;
        // A reference, so the loop below writes straight into m_portInfo.
        uint32_t& port;
    } fields[] = { { m_httpsPort, m_portInfo.httpsPort }, { m_webPort, m_portInfo.webPort },
        { m_onvifPort, m_portInfo.onvifPort } };
    // A port whose field the layout lacks keeps what the camera reported: 0 would move
    // that service of the camera to no port at all.
    for (const auto& f : fields) {
        if (f.field)
            f.port = uint32_t(portValue(f.field));
    }
    return m_portInfo;
}

bool NetViewController::isAddress(const QString& text)
{
    static const QRegularExpression quad(QStringLiteral(
        R"(^(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])\.){3}(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])$)"));
    return quad.match(text).hasMatch();
}

NetCheckResult NetViewController::parserIP() const
{
    // The order must follow the codes from NetCheckBadIP on, since the index is added to it: a bad
    // gateway is i = 2 and returns 3. The DHCP flag is not consulted here.
    const QLineEdit* fields[] = { m_ip, m_mask, m_gate, m_dns1, m_dns2 };
    for (int i = 0; i < 5; ++i) {
        if (!isAddress(fieldText(fields[i])))
            return NetCheckResult(NetCheckBadIP + i);
    }
    return NetCheckOK;
}

NetCheckResult NetViewController::parserPort() const
{
    const struct {
        const QLineEdit* field;
        NetCheckResult outOfRange;
    } fields[] = { { m_webPort, NetCheckBadWebPort }, { m_httpsPort, NetCheckBadHTTPSPort },
        { m_onvifPort, NetCheckBadOnvifPort } };
    // Collects ports of existing fields alone, so absent ones cannot clash with each other as
    // equal zeros.
    std::vector<int> present;
    for (const auto& f : fields) {
        if (!f.field)
            continue;
        const int port = portValue(f.field);
        // Empty or non-numeric text reads as 0 and is refused here, as is 65534.
        if (port < kMinPort || port > kMaxPort)
            return f.outOfRange;
        present.push_back(port);
    }
    // Compares each pair once: 80, 443, 80 matches at i = 0, j = 2. The range check has passed for
    // all ports by now, so a range error takes precedence over a duplicate.
    for (size_t i = 0; i < present.size(); ++i) {
        for (size_t j = i + 1; j < present.size(); ++j) {
            if (present[i] == present[j])
                return NetCheckSamePort;
        }
    }
    return NetCheckOK;
}

QString NetViewController::errMsg(int code) const
{
    // The bound comes from the table, so a code added without a text gives the unknown error
    // instead of reading past the end. New texts must keep the order of NetCheckResult.
    if (code < 0 || code >= int(std::size(kCheckTexts)))
        return KOVLocalizedString(QStringLiteral("KOV_Unknowerror"));
    return KOVLocalizedString(QLatin1String(kCheckTexts[code]));
}

void NetViewController::setIsDHCP(bool dhcp)
{
    // The flag is set before the box, because setChecked emits toggled and the handler in
    // setDhcpButton then finds nothing changed and stops.
    m_isDHCP = dhcp;
    if (m_dhcpButton && m_dhcpButton->isChecked() != dhcp)
        m_dhcpButton->setChecked(dhcp);
}

void NetViewController::setDhcpButton(QCheckBox* box)
{
    // Without this, a replaced box that still exists would go on changing the flag.
    if (m_dhcpButton)
        disconnect(m_dhcpButton, nullptr, this, nullptr);
    m_dhcpButton = box;
    if (!box)
        return;
    // Done before connecting, so showing the current state does not call back into setIsDHCP.
    box->setChecked(m_isDHCP);
    // A click goes through the virtual setIsDHCP, so a subclass's override sees it as well.
    connect(box, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_isDHCP)
            setIsDHCP(on);
    });
}

bool NetViewController::isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool NetViewController::putText(char* field, std::size_t size, const QByteArray& text)
{
    // Equality is refused too, to leave room for the NUL: a 16-byte field takes at most 15
    // characters. Both checks finish before the first write, so a refusal leaves the field intact.
    if (!field || size == 0 || std::size_t(text.size()) >= size)
        return false;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    std::memset(field, 0, size);
    std::memcpy(field, text.constData(), std::size_t(text.size()));
    return true;
}

int NetViewController::portValue(const QLineEdit* field) { return IntegerText::intValue(fieldText(field)); }

QFormLayout* NetViewController::paneForm(QWidget* pane)
{
    // Constructing the layout with the pane installs it there; a widget holds one layout, so call
    // this once per pane.
    auto* form = new QFormLayout(pane);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

QLineEdit* NetViewController::addField(QFormLayout* form, const QString& captionKey)
{
    // The pane is the parent and owns the field, so callers need not delete it.
    auto* field = new QLineEdit(this);
    field->setFixedWidth(kFieldWidth);
    form->addRow(new QLabel(KOVLocalizedString(captionKey), this), field);
    return field;
}
