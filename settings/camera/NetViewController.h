#pragma once

// Base of the camera's network panes (IP, ports, UPnP, DDNS) and of the recorder's
// network pane: the address and port records, the outlets of their fields, the
// conversion between records and fields, the address and port checks and the texts of
// their result codes. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

class QFormLayout;

// The result codes of the input checks of every network pane (0 accepted).
enum NetCheckResult : int {
    NetCheckOK = 0,
    NetCheckBadIP = 1,
    NetCheckBadMask = 2,
    NetCheckBadGate = 3,
    NetCheckBadDNS1 = 4,
    NetCheckBadDNS2 = 5,
    NetCheckBadWebPort = 6,
    NetCheckBadHTTPSPort = 7,
    NetCheckBadOnvifPort = 8,
    NetCheckSamePort = 9,
    NetCheckSameP2PPort = 10,
    NetCheckNoDomain = 11,
    NetCheckNoUser = 12,
    NetCheckNoPassword = 13,
    NetCheckTextTooLong = 14, // a text that is not ASCII or does not fit its record field
};

class NetViewController : public SettingViewController {
    Q_OBJECT
public:
    // Ports a network pane accepts: 65534 and 65535 are the camera's own.
    static constexpr int kMinPort = 1;
    static constexpr int kMaxPort = 65533;

    explicit NetViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Net_Network"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override; // nothing: the subclasses read
    void push() override; // nothing: the subclasses write

    // Shows the record: the DHCP tick box and the five address fields (ASCII).
    virtual void setIpInfo(const IpInfo& info);
    // The stored record refreshed from the controls: the DHCP tick box and every field
    // that is ASCII and fits its field (31 characters for the address, 15 for the others;
    // a field that does not leaves its value as it was).
    virtual IpInfo ipInfo();
    // Shows the web, HTTPS and ONVIF ports ("%u"); the media and RTSP ports are kept only.
    virtual void setPortInfo(const PortInfo& info);
    // The stored record with the web, HTTPS and ONVIF ports of the fields the layout
    // holds; a port whose field it lacks keeps the value read.
    virtual PortInfo portInfo();

    // The address fields ip, mask, gate, dns1, dns2 in order: the code of the first that
    // is not a whole dotted quad of four parts 0..255 (1..5; an absent or empty field
    // fails), 0 when all are.
    virtual NetCheckResult parserIP() const;
    // The ports of the fields the layout holds: 6, 7 or 8 for the first outside
    // kMinPort..kMaxPort (web, HTTPS, ONVIF), 9 when two are equal, else 0.
    virtual NetCheckResult parserPort() const;
    // The localized text of a check's code.
    virtual QString errMsg(int code) const;

    // The form the camera panes lay their captions and fields out in: the fields keep
    // kFieldWidth instead of growing with the sheet.
    static constexpr int kFieldWidth = 260;
    static QFormLayout* paneForm(QWidget* pane);

    // A whole dotted quad: four decimal parts 0..255 without leading zeros, nothing around.
    static bool isAddress(const QString& text);

    bool isDHCP() const { return m_isDHCP; }
    // Sets the property and the tick box.
    virtual void setIsDHCP(bool dhcp);
    bool isUPNP() const { return m_isUPNP; }
    void setIsUPNP(bool upnp) { m_isUPNP = upnp; }

    // ---- Outlets (not owned; any may be absent)
    QLineEdit* ip() const { return m_ip; }
    QLineEdit* mask() const { return m_mask; }
    QLineEdit* gate() const { return m_gate; }
    QLineEdit* dns1() const { return m_dns1; }
    QLineEdit* dns2() const { return m_dns2; }
    QLineEdit* webPort() const { return m_webPort; }
    QLineEdit* httpsPort() const { return m_httpsPort; }
    QLineEdit* onvifPort() const { return m_onvifPort; }
    QCheckBox* dhcpButton() const { return m_dhcpButton; }
    void setIp(QLineEdit* field) { m_ip = field; }
    void setMask(QLineEdit* field) { m_mask = field; }
    void setGate(QLineEdit* field) { m_gate = field; }
    void setDns1(QLineEdit* field) { m_dns1 = field; }
    void setDns2(QLineEdit* field) { m_dns2 = field; }
    void setWebPort(QLineEdit* field) { m_webPort = field; }
    void setHttpsPort(QLineEdit* field) { m_httpsPort = field; }
    void setOnvifPort(QLineEdit* field) { m_onvifPort = field; }
    // The DHCP tick box, bound to isDHCP both ways.
    void setDhcpButton(QCheckBox* box);

    // Copies `text` with its terminating NUL into a record field when it is ASCII and
    // fits; false (the field as it was) otherwise.
    static bool putText(char* field, std::size_t size, const QByteArray& text);
    template <std::size_t N> static bool putText(char (&field)[N], const QByteArray& text)
    {
        return putText(field, N, text);
    }
    static bool isAscii(const QString& text);

protected:
    // The integer value of a port field's text (leading digits; none read 0).
    static int portValue(const QLineEdit* field);
    // The caption and field rows the network panes lay out: a label with the
    // localized `captionKey` and a line edit, added to the pane's form.
    QLineEdit* addField(QFormLayout* form, const QString& captionKey);

    IpInfo m_ipInfo {};
    PortInfo m_portInfo {};

private:
    bool m_isDHCP = false;
    bool m_isUPNP = false;
    QPointer<QLineEdit> m_ip, m_mask, m_gate, m_dns1, m_dns2;
    QPointer<QLineEdit> m_webPort, m_httpsPort, m_onvifPort;
    QPointer<QCheckBox> m_dhcpButton;
};
