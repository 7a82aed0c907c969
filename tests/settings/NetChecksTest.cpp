// The input checks of the network panes and the escaping of the DDNS, mail and FTP
// texts: the address check takes only whole dotted quads, the port check its range,
// equal ports and the camera's P2P port, the DDNS check its order, and the escaping
// table its kinds.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/DDNSViewController.h"
#include "settings/camera/IPViewController.h"
#include "settings/camera/P2PViewController.h"
#include "settings/camera/PercentEscaping.h"
#include "settings/camera/PortViewController.h"

namespace settingstest {
namespace {

    // Checks input validation by table: each case fills the pane's fields, calls its check and
    // compares the returned code, and errMsg turns codes into the text shown. The pane tests run
    // through the camera fixture because they need real fields, while the escaping tests call
    // static functions and need no pane. Fields keep their text from one case to the next, so each
    // loop sets the fields its check reads before calling it. The escaping tests cover both
    // directions, with an empty result for what can't be stored or shown.
    class NetChecksTest : public CameraPaneFixture { };

    TEST_F(NetChecksTest, TheAddressCheckTakesOnlyWholeDottedQuadsFieldByField)
    {
        IPViewController* pane = openPane<IPViewController>(QStringLiteral("IPViewController"));
        const QString good = QStringLiteral("192.168.1.10");
        const struct {
            const char* what;
            int field; // 0 ip .. 4 dns2
            const char* text;
            NetCheckResult result;
        } cases[] = {
            { "every field good", 0, "192.168.1.10", NetCheckOK },
            { "the lowest and the highest parts", 0, "0.0.0.0", NetCheckOK },
            { "", 1, "255.255.255.255", NetCheckOK },
            { "a part above 255", 0, "192.168.1.300", NetCheckBadIP },
            { "text around a quad", 0, "x1.2.3.4y", NetCheckBadIP },
            { "a quad inside a longer text", 0, "1.2.3.4.5", NetCheckBadIP },
            { "blanks around", 0, " 1.2.3.4", NetCheckBadIP },
            { "three parts", 0, "192.168.1", NetCheckBadIP },
            { "a leading zero", 0, "192.168.01.1", NetCheckBadIP },
            { "empty address", 0, "", NetCheckBadIP },
            { "bad mask", 1, "255.255.255.256", NetCheckBadMask },
            { "bad gateway", 2, "gateway", NetCheckBadGate },
            { "bad first DNS", 3, "8.8.8", NetCheckBadDNS1 },
            { "bad second DNS", 4, "", NetCheckBadDNS2 },
        };
        // The order must match the field numbers in the table, since c.field indexes this array.
        QLineEdit* fields[] = { pane->ip(), pane->mask(), pane->gate(), pane->dns1(), pane->dns2() };
        for (const auto& c : cases) {
            // Resetting all five to a valid address leaves the case's field as the only possible
            // cause of a failure.
            for (QLineEdit* f : fields)
                f->setText(good);
            fields[c.field]->setText(QLatin1String(c.text));
            EXPECT_EQ(pane->parserIP(), c.result) << c.what;
        }
        // The first failing field wins: an empty address is 1 whatever the others hold.
        for (QLineEdit* f : fields)
            f->setText(QStringLiteral("nonsense"));
        // The other four still hold nonsense here, so this result shows that the address is tested
        // before them and that an empty text isn't skipped.
        pane->ip()->clear();
        EXPECT_EQ(pane->parserIP(), NetCheckBadIP);
        // A layout without a field fails that field.
        for (QLineEdit* f : fields)
            f->setText(good);
        // The widget itself still holds a good address and so do the others, so only the missing
        // pointer can cause the failure.
        pane->setDns2(nullptr);
        EXPECT_EQ(pane->parserIP(), NetCheckBadDNS2);
        // Codes 1..5 share one text.
        for (int code = NetCheckBadIP; code <= NetCheckBadDNS2; ++code)
            EXPECT_EQ(pane->errMsg(code), text("Net_IP_Format_Error"));
    }

    TEST_F(NetChecksTest, ThePortCheckTakesItsRangeEqualPortsAndTheP2PPort)
    {
        // The record is set before the read so that the pane learns port 8080. The clash cases in
        // the table depend on that value, which isn't typed into any field of this pane.
        setRecord(NET_CFG_P2P_PORT, P2PPort { 8080 });
        PortViewController* pane = openPane<PortViewController>(QStringLiteral("PortViewController"));
        ASSERT_TRUE(fetched(pane));
        ASSERT_EQ(pane->p2pPort().port, 8080);
        const struct {
            const char* what;
            const char* web;
            const char* https;
            const char* onvif; // nullptr: the layout has no ONVIF field
            NetCheckResult result;
            const char* key;
        } cases[] = {
            { "all in range", "80", "443", "8000", NetCheckOK, "KOV_Success" },
            { "the highest port", "65533", "443", "8000", NetCheckOK, "KOV_Success" },
            { "65534", "65534", "443", "8000", NetCheckBadWebPort, "Net_Invalid_Port" },
            { "65535", "65535", "443", "8000", NetCheckBadWebPort, "Net_Invalid_Port" },
            { "0", "0", "443", "8000", NetCheckBadWebPort, "Net_Invalid_Port" },
            { "empty", "", "443", "8000", NetCheckBadWebPort, "Net_Invalid_Port" },
            { "not a number", "http", "443", "8000", NetCheckBadWebPort, "Net_Invalid_Port" },
            { "HTTPS out of range", "80", "70000", "8000", NetCheckBadHTTPSPort, "Net_Invalid_Port" },
            { "ONVIF out of range", "80", "443", "-1", NetCheckBadOnvifPort, "Net_Invalid_Port" },
            { "web and HTTPS equal", "8081", "8081", "8000", NetCheckSamePort, "Net_Same_Port" },
            { "HTTPS and ONVIF equal", "80", "8000", "8000", NetCheckSamePort, "Net_Same_Port" },
            { "the P2P port", "8080", "443", "8000", NetCheckSameP2PPort, "Net_Same_P2P_Port" },
            { "ranges before the P2P clash", "8080", "0", "8000", NetCheckBadHTTPSPort, "Net_Invalid_Port" },
            // Without an ONVIF field its port takes part in no test.
            { "no ONVIF field", "80", "443", nullptr, NetCheckOK, "KOV_Success" },
            { "no ONVIF field, web equal to the ONVIF port read", "8000", "443", nullptr, NetCheckOK,
                "KOV_Success" },
            { "no ONVIF field, P2P clash", "8080", "443", nullptr, NetCheckSameP2PPort, "Net_Same_P2P_Port" },
        };
        // Kept aside because the loop detaches the field for some cases and must be able to put
        // the same one back.
        QLineEdit* onvif = pane->onvifPort();
        for (const auto& c : cases) {
            pane->setOnvifPort(c.onvif ? onvif : nullptr);
            pane->webPort()->setText(QLatin1String(c.web));
            pane->httpsPort()->setText(QLatin1String(c.https));
            // A detached field still gets 8000. With web port 8000 this would count as equal ports
            // if the check still looked at the field, so the expected OK shows that it doesn't.
            onvif->setText(c.onvif ? QLatin1String(c.onvif) : QLatin1String("8000"));
            // Ranges are tested first: web 8080 equals the P2P port, but HTTPS 0 is out of range,
            // so that case gives NetCheckBadHTTPSPort and not NetCheckSameP2PPort.
            EXPECT_EQ(pane->parserPort(), c.result) << c.what;
            EXPECT_EQ(pane->errMsg(pane->parserPort()), text(c.key)) << c.what;
        }
        EXPECT_EQ(pane->errMsg(99), text("KOV_Unknowerror"));
        EXPECT_EQ(pane->errMsg(NetCheckTextTooLong), text("Net_Text_Too_Long"));
    }

    // parserUID gives 0 for a good port and 1 for a bad one. The upper limit is the one the port
    // pane uses: 65533 passes and 65534 fails, and an empty text fails just as 0 does.
    TEST_F(NetChecksTest, TheP2PPortCheckTakesItsRange)
    {
        P2PViewController* pane = openPane<P2PViewController>(QStringLiteral("P2PViewController"));
        const struct {
            const char* port;
            int result;
        } cases[] = { { "1", 0 }, { "65533", 0 }, { "65534", 1 }, { "0", 1 }, { "", 1 }, { "-5", 1 } };
        for (const auto& c : cases) {
            pane->p2pPort()->setText(QLatin1String(c.port));
            EXPECT_EQ(pane->parserUID(), c.result) << c.port;
        }
        EXPECT_EQ(pane->errMsg(1), text("Net_Invalid_Port"));
        EXPECT_EQ(pane->errMsg(7), text("KOV_Unknowerror"));
    }

    TEST_F(NetChecksTest, TheDdnsCheckTestsHostUserAndPasswordInOrderOnlyWithAProvider)
    {
        DDNSViewController* pane = openPane<DDNSViewController>(QStringLiteral("DDNSViewController"));
        const struct {
            const char* what;
            bool enable;
            // Index 0 is None and -1 is no selection; both pass with DDNS on and empty fields,
            // because the texts are tested only once a provider is chosen.
            int provider;
            const char* host;
            const char* user;
            const char* password;
            NetCheckResult result;
        } cases[] = {
            { "off, empty fields", false, 3, "", "", "", NetCheckOK },
            { "on, provider None", true, 0, "", "", "", NetCheckOK },
            { "on, no provider selected", true, -1, "", "", "", NetCheckOK },
            { "no host first", true, 3, "", "", "", NetCheckNoDomain },
            { "then no user", true, 3, "cam.no-ip.org", "", "", NetCheckNoUser },
            { "then no password", true, 4, "cam.dyndns.org", "me", "", NetCheckNoPassword },
            { "all filled", true, 1, "cam.example", "me", "pw", NetCheckOK },
        };
        for (const auto& c : cases) {
            pane->setDdnsEnable(c.enable);
            pane->ddnsServer()->setCurrentIndex(c.provider);
            pane->hostName()->setText(QLatin1String(c.host));
            pane->ddnsUserName()->setText(QLatin1String(c.user));
            pane->ddnsPassword()->setText(QLatin1String(c.password));
            // The failing rows fill one more field each time: nothing gives NetCheckNoDomain, host
            // alone NetCheckNoUser, host and user NetCheckNoPassword, so the first empty field
            // decides.
            EXPECT_EQ(pane->checkInputValid(), c.result) << c.what;
        }
        EXPECT_EQ(pane->errMsg(NetCheckNoDomain), text("Net_Domain_Cannot_Empty"));
        EXPECT_EQ(pane->errMsg(NetCheckNoUser), text("Net_User_Cannot_Empty"));
        EXPECT_EQ(pane->errMsg(NetCheckNoPassword), text("Net_Password_Cannot_Empty"));
    }

    // The kinds differ in what they keep: @ stays in DDNS and FTP texts but becomes %40 in mail
    // texts, while % and # stay in DDNS texts but become %25 and %23 in FTP texts. Outside ASCII,
    // mail texts escape each UTF-8 byte, so the two bytes C3 A9 give %C3%A9, and the other two
    // kinds refuse the whole text.
    TEST(PercentEscapingTest, EachKindKeepsItsCharactersAndEscapesTheRest)
    {
        using Kind = PercentEscaping::Kind;
        const struct {
            Kind kind;
            const char* text; // UTF-8
            const char* escaped; // nullptr: cannot be stored
        } cases[] = {
            { Kind::Ddns, "pa^ss", "pa%5Ess" },
            { Kind::Ddns, "100%#x", "100%#x" }, // % and # stay
            { Kind::Ddns, "a b\"<>\\`{|}[]", "a%20b%22%3C%3E%5C%60%7B%7C%7D%5B%5D" },
            { Kind::Ddns, "me@host.example:8080/p?q=1&r=$,;+!*'()~-_",
                "me@host.example:8080/p?q=1&r=$,;+!*'()~-_" },
            { Kind::Ddns, "caf\xc3\xa9", nullptr },
            { Kind::Ftp, "100%#x", "100%25%23x" },
            { Kind::Ftp, "u:p@h/d", "u:p@h/d" },
            { Kind::Ftp, "\xc3\xa9", nullptr },
            { Kind::Mail, "a@b.c,d e", "a%40b.c%2Cd%20e" },
            { Kind::Mail, "~-_.", "~-_." },
            { Kind::Mail, "caf\xc3\xa9", "caf%C3%A9" },
        };
        for (const auto& c : cases) {
            const auto escaped = PercentEscaping::escape(QString::fromUtf8(c.text), c.kind);
            if (!c.escaped) {
                EXPECT_FALSE(escaped) << c.text;
                continue;
            }
            ASSERT_TRUE(escaped) << c.text;
            EXPECT_EQ(*escaped, QByteArray(c.escaped)) << c.text;
            // A DDNS text keeps its percent signs as they are: it does not read back.
            if (!std::strchr(c.text, '%')) {
                // A case is left out by its text, not its kind, so the FTP row with a percent sign
                // isn't read back either. In the DDNS row 100%#x stays as it is, and its % has no
                // two hex digits after it, which unescaping refuses.
                EXPECT_EQ(PercentEscaping::unescape(*escaped, c.kind), QString::fromUtf8(c.text)) << c.text;
            }
        }
    }

    // Escapes stand for bytes that together must form UTF-8: %C3%A9 gives one letter, while %FF is
    // a well-formed escape but no valid text. One bad escape refuses the whole text, as 50% shows,
    // rather than showing the part before it.
    TEST(PercentEscapingTest, UnescapingShowsEscapedLettersAndRefusesMalformedEscapes)
    {
        using Kind = PercentEscaping::Kind;
        const struct {
            Kind kind;
            const char* stored;
            const char* shown; // nullptr: shown empty
        } cases[] = {
            { Kind::Ddns, "%41%62c", "Abc" }, // the escape of a letter shows the letter
            { Kind::Ddns, "plain", "plain" },
            { Kind::Ddns, "50%", nullptr }, // a percent sign without two digits
            { Kind::Ddns, "%4", nullptr }, { Kind::Ddns, "%zz1", nullptr },
            { Kind::Ddns, "%C3%A9", "\xc3\xa9" }, // escaped UTF-8
            { Kind::Ddns, "%FF", nullptr }, // no UTF-8
            { Kind::Ddns, "a+b", "a+b" },
            { Kind::Mail, "a+b%2B", "a b+" }, // a plus is a space in mail texts; an escaped one stays a plus
        };
        for (const auto& c : cases) {
            // For a+b%2B in a mail text, the plus must become a space without touching the one
            // that %2B decodes to; replacing after decoding would turn both into spaces.
            const auto shown = PercentEscaping::unescape(QByteArray(c.stored), c.kind);
            if (!c.shown) {
                EXPECT_FALSE(shown) << c.stored;
            } else {
                EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.stored;
            }
        }
    }

} // namespace
} // namespace settingstest
