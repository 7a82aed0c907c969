// The recorder's network pane over a simulated recorder: the port clamp, the checks
// that keep a save from being sent, the record a save sends and what the recorder reads
// back, the notice after a save, and a move to another address inside the real sheet.

#include "tests/settings/GatewayNotices.h"
#include "tests/settings/RecorderPaneFixture.h"

#include "admin/DeviceSettingSheetController.h"
#include "settings/recorder/NVRNetworkViewController.h"

#include <QTabWidget>
#include <QTreeWidget>

using namespace settingstest;

namespace {

// Follows a network change from the fields to the recorder: typing passes the port clamp, Save
// checks addresses and ports, a joined binary record goes out, and a good reply leads to one
// notice with the place to log in again. Most tests use the fixture's host, which merely collects
// notices; the last one uses the real settings sheet, which acts on them by moving the stored
// device and logging in anew. Each test starts from a completed read, so the fields hold the
// recorder's own address and port.
class RecorderNetworkPane : public RecorderPaneFixture {
protected:
    // The read is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    NVRNetworkViewController* openNetwork()
    {
        auto* pane = openPane<NVRNetworkViewController>("NVRNetworkViewController");
        EXPECT_TRUE(fetched(pane));
        return pane;
    }
    // The raw records of the network writes the recorder received.
    std::vector<std::vector<uint8_t>> networkWrites()
    {
        // Kept as bytes, in order of arrival, so a test can check the length and offsets of the
        // record itself.
        std::vector<std::vector<uint8_t>> records;
        for (const auto& w : simulated(kRecorder).writes()) {
            if (w.code == NVR_CFG_NETWORK)
                records.push_back(w.bytes);
        }
        return records;
    }
};

TEST_F(RecorderNetworkPane, PortFieldsAreClampedWhileTyping)
{
    auto* pane = openNetwork();
    // Text as typed and what must remain. Leading digits count and the rest is dropped, a text
    // without any becomes 0, and eleven digits, too many for 32 bits, still end at 65535. A
    // negative number is left for the check made on saving.
    const std::pair<const char*, const char*> cases[] = {
        { "70000", "65535" },
        { "65535", "65535" },
        { "-5", "-5" },
        { "8080x", "8080" },
        { "x", "0" },
        { "99999999999", "65535" },
    };
    for (QLineEdit* field : { pane->webPort(), pane->httpsPort() }) {
        for (const auto& [typed, shown] : cases) {
            // Setting the text emits textChanged but not textEdited, so the clamp has to work for
            // text set from code as well.
            field->setText(QString::fromLatin1(typed));
            EXPECT_EQ(field->text(), QString::fromLatin1(shown)) << typed;
        }
    }
}

TEST_F(RecorderNetworkPane, ShowsWhereTheRecorderIsAndSavesTheJoinedRecord)
{
    auto* pane = openNetwork();
    // Asked of the simulation instead of written down, because the recorder also has to be reached
    // on this port.
    const QString port = QString::number(simulated(kRecorder).port());
    EXPECT_EQ(pane->ip()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(pane->webPort()->text(), port);
    EXPECT_EQ(pane->httpsPort()->text(), QStringLiteral("443"));
    EXPECT_EQ(pane->networkTypeBtn()->currentText(), text("Static IP"));
    EXPECT_EQ(pane->upnpOptionBtn()->currentText(), text("on"));
    savePicture(pane, QStringLiteral("nvr-network"));

    // Same place, other settings: UPnP off, another mask and DNS, HTTPS 8443.
    pane->upnpOptionBtn()->setCurrentIndex(0);
    // Selecting an index from code does not emit activated, so the user's choice is completed
    // here. Item 0 is off.
    emit pane->upnpOptionBtn()->activated(0);
    pane->mask()->setText(QStringLiteral("255.255.0.0"));
    pane->dns2()->setText(QStringLiteral("127.0.0.9"));
    pane->httpsPort()->setText(QStringLiteral("8443"));
    ASSERT_TRUE(saved(pane));
    const auto records = networkWrites();
    ASSERT_EQ(records.size(), 1u);
    // Must hold before the copies below, the last of which reads bytes 120 to 123.
    ASSERT_EQ(records[0].size(), 124u);
    NvrNetworkSet sent {};
    std::memcpy(&sent, records[0].data(), sizeof sent);
    EXPECT_STREQ(sent.ipInfo.ip, "127.0.0.1");
    EXPECT_STREQ(sent.ipInfo.mask, "255.255.0.0");
    EXPECT_EQ(sent.portInfo.webPort, uint32_t(simulated(kRecorder).port()));
    EXPECT_EQ(sent.portInfo.httpsPort, 8443u);
    // These three ports are sent as 0; only the web and HTTPS ports carry values.
    EXPECT_EQ(sent.portInfo.mediaPort + sent.portInfo.onvifPort + sent.portInfo.rtspPort, 0u);
    // Starts at -1, so a copy that did not happen cannot look like the expected 0.
    int32_t upnp = -1;
    std::memcpy(&upnp, records[0].data() + 120, sizeof upnp);
    EXPECT_EQ(upnp, 0);
    // One notice for one save; the count is asserted because the first element is read next.
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].name, SVCNotice::kNetInfoChange);
    EXPECT_EQ(host.notices[0].reloadWaitTime, 30);
    // The notice names the place where the recorder will answer after the change, here the same as
    // before.
    EXPECT_EQ(host.notices[0].ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(host.notices[0].port, simulated(kRecorder).port());

    // Read back key by key.
    const std::pair<const char*, std::string> kept[] = {
        { "isUPNP", "0" },
        { "mask", "255.255.0.0" },
        { "dns2", "127.0.0.9" },
        { "httpsPort", "8443" },
        { "httpPort", port.toStdString() },
        { "ip", "127.0.0.1" },
        { "isDHCP", "0" },
    };
    // These are the recorder's own values, so the record was understood and not only well formed.
    // The web port of the record is kept under "httpPort".
    for (const auto& [key, expected] : kept)
        EXPECT_EQ(value(NVR_CFG_NETWORK, key), expected) << key;
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->upnpOptionBtn()->currentText(), text("off"));
    EXPECT_EQ(pane->httpsPort()->text(), QStringLiteral("8443"));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

TEST_F(RecorderNetworkPane, ChecksStopTheSaveWithTheirText)
{
    struct Case {
        const char* name;
        // The getter of the field under test, called through a member pointer so that one loop
        // serves them all.
        QLineEdit* (NetViewController::*field)() const;
        // Null stands for the text of the web port, which is only known once the pane has read it.
        const char* typed;
        const char* key;
    };
    // Port 70000 is first clamped to 65535 while typing and then refused on saving. 65534 passes
    // the clamp and is refused too, so the saving check has a lower limit than the clamp.
    const Case cases[] = {
        { "address with a tail", &NetViewController::ip, "10.0.0.1 x", "Net_IP_Format_Error" },
        { "address part 300", &NetViewController::ip, "10.0.0.300", "Net_IP_Format_Error" },
        { "empty mask", &NetViewController::mask, "", "Net_IP_Format_Error" },
        { "short gateway", &NetViewController::gate, "1.2.3", "Net_IP_Format_Error" },
        { "first DNS", &NetViewController::dns1, "a.b.c.d", "Net_IP_Format_Error" },
        { "second DNS", &NetViewController::dns2, "1.2.3.4.5", "Net_IP_Format_Error" },
        { "web port 0", &NetViewController::webPort, "0", "Net_Invalid_Port" },
        { "web port 70000", &NetViewController::webPort, "70000", "Net_Invalid_Port" },
        { "HTTPS port 65534", &NetViewController::httpsPort, "65534", "Net_Invalid_Port" },
        { "HTTPS port equal to the web port", &NetViewController::httpsPort, nullptr, "Net_Same_Port" },
    };
    auto* pane = openNetwork();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading again restores all fields, so each case has just one wrong value and its alert
        // can have no other cause.
        ASSERT_TRUE(fetched(pane));
        dialogs->shown.clear();
        (pane->*c.field)()->setText(c.typed ? QString::fromLatin1(c.typed) : pane->webPort()->text());
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", c.key) });
    }
    // Counted over all cases, since none of them may reach the recorder.
    EXPECT_EQ(countOf(NVR_CFG_NETWORK, true), 0);
    EXPECT_TRUE(host.notices.empty());
    // The typed addresses stayed in the fields and did not get into the device that the
    // application connects with.
    EXPECT_EQ(pane->device()->ip, QStringLiteral("127.0.0.1"));
}

TEST_F(RecorderNetworkPane, AFailedSaveLeavesTheDeviceAndSendsNoNotice)
{
    const struct {
        const char* name;
        // Each case sets exactly one of the two: a result code, or a complete raw reply.
        std::optional<std::string> result;
        std::optional<std::string> raw;
    } cases[] = {
        { "refused", "-1", std::nullopt },
        { "a reply without result", std::nullopt, "<xml><isDHCP>0</isDHCP></xml>" },
        { "not XML", std::nullopt, "ok" },
    };
    auto* pane = openNetwork();
    // An address off loopback: the recorder refuses it and stays.
    const std::string where = simulated(kRecorder).address();
    dialogs->shown.clear();
    // The address is well formed, so it passes the pane's checks and the refusal comes from the
    // recorder.
    pane->ip()->setText(QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
    EXPECT_EQ(simulated(kRecorder).address(), where);
    EXPECT_EQ(value(NVR_CFG_NETWORK, "ip"), where);
    // Steered replies to a write in place (the recorder carried it out and answered so).
    pane->ip()->setText(QStringLiteral("127.0.0.1"));
    const int port = pane->device()->port;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulated(kRecorder).clearConfigSteering();
        if (c.result)
            replyResult(NVR_CFG_NETWORK, ConfigAccess::Write, *c.result);
        if (c.raw)
            replyRaw(NVR_CFG_NETWORK, ConfigAccess::Write, *c.raw);
        dialogs->shown.clear();
        pane->httpsPort()->setText(QStringLiteral("8444"));
        ASSERT_TRUE(saved(pane));
        // Without a readable result of success the pane assumes failure, even when the settings
        // have been applied.
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        EXPECT_EQ(pane->device()->port, port);
    }
    // A notice would start a new login although the pane has no confirmed change to follow.
    EXPECT_TRUE(host.notices.empty());
}

TEST_F(RecorderNetworkPane, DhcpKeepsTheAddressAndEachSaveNotifies)
{
    auto* pane = openNetwork();
    // Item 0 is DHCP. The signal that follows is what makes the pane treat it as chosen.
    pane->networkTypeBtn()->setCurrentIndex(0);
    emit pane->networkTypeBtn()->activated(0);
    EXPECT_TRUE(pane->isDHCP());
    // Under DHCP the fields are still checked.
    pane->gate()->setText(QStringLiteral("1.2.3"));
    // The short gateway address stops this save, so only the two later ones are counted.
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(countOf(NVR_CFG_NETWORK, true), 0);
    pane->gate()->setText(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(saved(pane));
    ASSERT_TRUE(saved(pane)); // unchanged: sent and notified again
    EXPECT_EQ(countOf(NVR_CFG_NETWORK, true), 2);
    EXPECT_EQ(host.notices.size(), 2u);
    EXPECT_EQ(value(NVR_CFG_NETWORK, "isDHCP"), "1");
    // The address goes along under DHCP as well and the recorder keeps it.
    EXPECT_EQ(value(NVR_CFG_NETWORK, "ip"), "127.0.0.1");
}

TEST_F(RecorderNetworkPane, AMoveInsideTheSheetIsStoredAndLoggedInThere)
{
    const auto device = openRecorder();
    DeviceSettingSheetController sheet(DeviceSettingSheetController::kNibName, device, *center);
    sheet.show();
    // The sheet's filters run in the background, and an entry is chosen only once they have
    // finished.
    ASSERT_TRUE(kovtest::waitUntil([] { return DeviceSettingSheetController::filtersInFlight() == 0; }));
    sheet.sourceview()->setCurrentItem(sheet.sourceview()->topLevelItem(0));
    ASSERT_TRUE(waitIdle());
    NVRNetworkViewController* pane = nullptr;
    // The sheet holds its panes by their base class, so the network pane is found by its type and
    // not by a fixed position.
    for (SettingViewController* p : sheet.panes()) {
        if (auto* network = dynamic_cast<NVRNetworkViewController*>(p))
            pane = network;
    }
    ASSERT_NE(pane, nullptr);
    // Tabs and panes share their order, so the pane's position is also its tab.
    sheet.tabView()->setCurrentIndex(sheet.panes().indexOf(pane));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(pane->ip()->text(), QStringLiteral("127.0.0.1"));
    savePicture(&sheet, QStringLiteral("DeviceSettingSheet_NVRNetworkViewController"));
    pane->ip()->setText(QStringLiteral("127.0.0.2"));
    // Created before the save, so a notification sent early in the move is not missed.
    GatewayNotices reloads(GatewayNotifications::kDeviceReload);
    sheet.save();
    // The start of the reconnection is awaited first. Checking only for its end could succeed at
    // once, before the move had begun.
    ASSERT_TRUE(kovtest::waitUntil([&] { return sheet.reconnect(); }));
    // The end shows in both the flag and the usable button. The new login at the other address
    // gets a longer limit of 20 seconds.
    ASSERT_TRUE(kovtest::waitUntil(
        [&] { return !sheet.reconnect() && sheet.doneBtn()->isEnabled(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(waitIdle());
    const auto stored = KOVDatabase::sharedKOVDatabase().fetchDevices();
    ASSERT_EQ(stored.size(), 1);
    // The new address must have reached the database, the sheet's device and the recorder itself;
    // if one were left behind, a later login would go to the wrong place.
    EXPECT_EQ(stored[0]->ip, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(sheet.device()->ip, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(simulated(kRecorder).address(), "127.0.0.2");
    ASSERT_TRUE(kovtest::waitUntil([&] { return isOnline(*device); }));
    // One move causes one reload, not a further one for each step of the reconnection.
    EXPECT_EQ(reloads.all().size(), 1u);
    // The pane reads through the new login, and the recorder says where it is now.
    sheet.refresh();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(pane->ip()->text(), QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
    sheet.done(1);
}

} // namespace
