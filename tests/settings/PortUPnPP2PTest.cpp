// The port, UPnP and P2P panes over the simulated camera: read, edit, save and read back,
// the notices after their writes, and the reads and writes that fail part-way.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/P2PViewController.h"
#include "settings/camera/PortViewController.h"
#include "settings/camera/UPnPViewController.h"

#include "sdk/src/protocol/WireSocket.h"

namespace settingstest {
namespace {

    // Drives the port, UPnP and P2P panes against the simulated camera and compares three sides:
    // the pane's fields, the records the camera holds, and the alerts and notices collected on the
    // way. A test opens a pane, reads with fetched(), edits fields, writes with saved(), then
    // looks at the results. Both calls report that the work has settled, not that it succeeded, so
    // a refused write still returns true. Alerts, notices and requests pile up during a test, so a
    // step that counts them has to clear them first or include the earlier ones.
    class PortUPnPP2PTest : public CameraPaneFixture {
    protected:
        PortViewController* openPortPane(size_t index = kCamera)
        {
            return openPane<PortViewController>(QStringLiteral("PortViewController"), index);
        }
        // The order is web, HTTPS, ONVIF, so one comparison covers the three fields; three empty
        // strings mean that nothing was shown.
        static QStringList shownPorts(PortViewController* pane)
        {
            return { pane->webPort()->text(), pane->httpsPort()->text(), pane->onvifPort()->text() };
        }
        static uint16_t freePort()
        {
            // Port 0 lets the system pick an unused port. The listener goes out of scope on
            // return, as the camera has to listen on that number itself later.
            kov::wire::WireListener listener;
            EXPECT_TRUE(listener.listen("127.0.0.1", 0));
            return listener.port();
        }
    };

    TEST_F(PortUPnPP2PTest, PortsReadEditSaveAndReadBack)
    {
        PortViewController* pane = openPortPane();
        EXPECT_EQ(pane->description(), text("Port_Port"));
        ASSERT_TRUE(fetched(pane));
        const QString web = QString::number(simulated(kCamera).port());
        EXPECT_EQ(shownPorts(pane), (QStringList { web, "443", "8080" }));
        // The P2P port is not among the fields of shownPorts. It comes from a second request after
        // the port record, so this also shows that both reads arrived.
        EXPECT_EQ(pane->p2pPort().port, 32100);
        savePicture(pane, QStringLiteral("PortViewController"));

        // A new web port moves the camera; the record carries the media and RTSP ports read.
        const uint16_t newPort = freePort();
        // The HTTPS field is left alone, which is why the read-back further down still expects
        // 443.
        pane->webPort()->setText(QString::number(newPort));
        pane->onvifPort()->setText(QStringLiteral("8000"));
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].name, SVCNotice::kWebPortChange);
        EXPECT_EQ(host.notices[0].reloadWaitTime, 30);
        // The notice has to carry the new port, since the camera no longer answers on the one the
        // pane was opened with.
        EXPECT_EQ(host.notices[0].port, newPort);
        const PortInfo written = record<PortInfo>(NET_CFG_PORT_INFO);
        EXPECT_EQ(written.webPort, newPort);
        EXPECT_EQ(written.onvifPort, 8000u);
        EXPECT_EQ(written.mediaPort, 554u);
        EXPECT_EQ(written.rtspPort, 554u);
        // saved() waits for the pane's work, not for the camera's move to the new port, so the
        // move is polled for.
        EXPECT_TRUE(kovtest::waitUntil([&] { return simulated(kCamera).port() == newPort; }));

        // Saved unchanged, still a notice; a new pane reads the record back.
        host.notices.clear();
        // The next login needs the camera back on its new port. The notices are cleared above so
        // that the size check below counts the second save alone.
        ASSERT_TRUE(kovtest::waitUntil([&] { return simulated(kCamera).isOnline(); }));
        PortViewController* again = openPortPane();
        // addDevice copies the simulator's current port into the record it makes, so a pane opened
        // before the move would not match here.
        ASSERT_EQ(again->device()->port, newPort);
        ASSERT_TRUE(fetched(again));
        EXPECT_EQ(shownPorts(again), (QStringList { QString::number(newPort), "443", "8000" }));
        ASSERT_TRUE(saved(again));
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].name, SVCNotice::kWebPortChange);
    }

    TEST_F(PortUPnPP2PTest, APortTheLayoutLacksKeepsTheValueRead)
    {
        PortViewController* pane = openPortPane();
        ASSERT_TRUE(fetched(pane));
        // The field is taken away after the read, so 8080 is already in the pane's record and Save
        // has to get it from there, with no text to parse.
        pane->setOnvifPort(nullptr);
        // The changed HTTPS port proves that a write took place; otherwise an unchanged 8080 could
        // also mean that nothing was sent.
        pane->httpsPort()->setText(QStringLiteral("8443"));
        // The ONVIF port read (8080) may equal a shown one: it takes part in no test.
        pane->webPort()->setText(QString::number(simulated(kCamera).port()));
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        const PortInfo written = record<PortInfo>(NET_CFG_PORT_INFO);
        EXPECT_EQ(written.httpsPort, 8443u);
        EXPECT_EQ(written.onvifPort, 8080u); // not 0
    }

    TEST_F(PortUPnPP2PTest, APortReadThatFailsPartWayShowsNoPorts)
    {
        const struct {
            const char* what;
            int failing;
            QStringList asked;
        } cases[] = {
            { "the P2P port after the port record", NET_CFG_P2P_PORT, { "read 12", "read 15 failed" } },
            { "the port record", NET_CFG_PORT_INFO, { "read 12 failed" } },
        };
        // The reads run in a fixed order, 12 and then 15. Failing the second shows that a port
        // record which did arrive is still not displayed; failing the first shows that the second
        // is then not asked for.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            dialogs->shown.clear();
            PortViewController* pane = openPortPane();
            // Cleared after the pane is open, so that the list compared below holds the requests
            // of this fetch and none from the opening.
            simulated(kCamera).clearConfigRequests();
            simulated(kCamera).failConfig(c.failing, ConfigAccess::Read, NET_RET_FAILED);
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(requests(), c.asked);
            EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
            EXPECT_EQ(shownPorts(pane), (QStringList { "", "", "" }));
            EXPECT_FALSE(host.busy);
            // And Save writes nothing: the record would carry what was never read.
            pane->webPort()->setText(QStringLiteral("81"));
            // 81, 444 and 8001 are valid and differ from each other, so the refusal below comes
            // from the failed read and not from a check of the numbers.
            pane->httpsPort()->setText(QStringLiteral("444"));
            pane->onvifPort()->setText(QStringLiteral("8001"));
            ASSERT_TRUE(saved(pane));
            // The read's own alert is already in the list, hence last(). The second text gives the
            // failed read as the reason, where a write refused by the camera gives KOV_TimeOut.
            EXPECT_EQ(alerts().last(), alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings"));
            EXPECT_TRUE(writtenCodes().empty());
            simulated(kCamera).clearConfigSteering();
        }
    }

    TEST_F(PortUPnPP2PTest, UPnPShowsAnyNonZeroValueAsOnAndSavesOne)
    {
        UPnPViewController* pane = openPane<UPnPViewController>(QStringLiteral("UPnPViewController"));
        EXPECT_EQ(pane->description(), text("UPnP_Title"));
        EXPECT_EQ(pane->upnpButtonLab()->text(), text("UPnP_Label"));
        ASSERT_EQ(pane->upnpButton()->count(), 2);
        EXPECT_EQ(pane->upnpButton()->itemText(0), text("KOV_No"));
        EXPECT_EQ(pane->upnpButton()->itemText(1), text("KOV_Yes"));
        // 2 is neither of the values the pane writes, so it tells a test for non-zero from a
        // comparison with 1.
        setRecord(NET_CFG_UPNP, UPnPConfig { 2 });
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->upnpButton()->currentText(), text("KOV_Yes"));
        savePicture(pane, QStringLiteral("UPnPViewController"));
        // Saved without touching the pop-up: the 2 read selects item 1, and item 1 is written as
        // 1. A plain Save thus changes the stored value.
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(record<UPnPConfig>(NET_CFG_UPNP).isEnable, 1);
        pane->upnpButton()->setCurrentIndex(0);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(record<UPnPConfig>(NET_CFG_UPNP).isEnable, 0);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->upnpButton()->currentIndex(), 0);
        // Unlike the port and P2P panes, this one hands over no notice, here after two successful
        // saves.
        EXPECT_TRUE(host.notices.empty());
        EXPECT_TRUE(dialogs->shown.empty());
        // A refused write keeps the pop-up and alerts.
        pane->upnpButton()->setCurrentIndex(1);
        simulated(kCamera).failConfig(NET_CFG_UPNP, ConfigAccess::Write, NET_RET_FAILED);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        // Still the 0 of the save before; the refused 1 did not reach the record.
        EXPECT_EQ(record<UPnPConfig>(NET_CFG_UPNP).isEnable, 0);
        EXPECT_FALSE(host.busy);
    }

    TEST_F(PortUPnPP2PTest, P2PReadEditSaveAndReadBack)
    {
        P2PViewController* pane = openPane<P2PViewController>(QStringLiteral("P2PViewController"));
        EXPECT_EQ(pane->description(), text("P2P_P2P"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        // A known starting state, so that the click below is certain to switch P2P off.
        setRecord(NET_CFG_P2P_ENABLE, P2PEnable { 1 });
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->uid()->text(), QStringLiteral("SN-LOBBY-1"));
        EXPECT_TRUE(pane->p2pEnable());
        EXPECT_EQ(pane->p2pPort()->text(), QStringLiteral("32100"));
        savePicture(pane, QStringLiteral("P2PViewController"));

        pane->p2pEnableButton()->click();
        pane->p2pPort()->setText(QStringLiteral("32200"));
        // The identifier is for display: editing it adds no third write, and the next fetch
        // replaces the text with the camera's.
        pane->uid()->setText(QStringLiteral("never written"));
        ASSERT_TRUE(saved(pane));
        // The order matters: the enable state goes first, so a failure there leaves the port
        // untouched.
        EXPECT_EQ(writtenCodes(), (std::vector<int> { NET_CFG_P2P_ENABLE, NET_CFG_P2P_PORT }));
        EXPECT_EQ(record<P2PEnable>(NET_CFG_P2P_ENABLE).enable, 0);
        EXPECT_EQ(record<P2PPort>(NET_CFG_P2P_PORT).port, 32200);
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].name, SVCNotice::kP2PChange);
        EXPECT_EQ(host.notices[0].reloadWaitTime, 30);
        ASSERT_TRUE(fetched(pane));
        EXPECT_FALSE(pane->p2pEnable());
        EXPECT_EQ(pane->p2pPort()->text(), QStringLiteral("32200"));
        EXPECT_EQ(pane->uid()->text(), QStringLiteral("SN-LOBBY-1"));
        // Unchanged, still a notice.
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(host.notices.size(), 2u);
        // A port out of range is refused before anything is sent.
        pane->p2pPort()->setText(QStringLiteral("65534"));
        // 65534 would still fit a 16-bit port, so the refusal is the pane's own limit and not an
        // overflow.
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "Net_Invalid_Port") });
        // Two successful saves of two writes each make 4; the refused save adds none.
        EXPECT_EQ(writtenCodes().size(), 4u);
    }

    TEST_F(PortUPnPP2PTest, AP2PReadOrWriteThatFailsPartWayStopsThere)
    {
        P2PViewController* pane = openPane<P2PViewController>(QStringLiteral("P2PViewController"));
        ASSERT_TRUE(fetched(pane));
        // A marker the camera would never send. The first read, 13, succeeds before 14 fails, so a
        // pane that filled its fields as answers came in would overwrite it.
        pane->uid()->setText(QStringLiteral("shown before"));
        // The enable state cannot be read: the port is not read, the identifier stays.
        simulated(kCamera).clearConfigRequests();
        simulated(kCamera).failConfig(NET_CFG_P2P_ENABLE, ConfigAccess::Read, NET_RET_FAILED);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(requests(), (QStringList { "read 13", "read 14 failed" }));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        EXPECT_EQ(pane->uid()->text(), QStringLiteral("shown before"));
        EXPECT_FALSE(host.busy);
        simulated(kCamera).clearConfigSteering();
        // With the failure lifted, a complete read puts the camera's values back before the write
        // failures are tried.
        ASSERT_TRUE(fetched(pane));

        // The enable write fails: the port is not written, no notice.
        dialogs->shown.clear();
        simulated(kCamera).clearConfigRequests();
        simulated(kCamera).failConfig(NET_CFG_P2P_ENABLE, ConfigAccess::Write, NET_RET_FAILED);
        pane->p2pPort()->setText(QStringLiteral("32300"));
        ASSERT_TRUE(saved(pane));
        // A single line means that 15 was not attempted, so the record checked below keeps 32100
        // and not the 32300 typed.
        EXPECT_EQ(requests(), QStringList { "write 14 failed" });
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        EXPECT_TRUE(host.notices.empty());
        EXPECT_EQ(record<P2PPort>(NET_CFG_P2P_PORT).port, 32100);

        // The port write fails after the enable write took: nothing is undone, no notice.
        dialogs->shown.clear();
        // The enable failure has to be lifted before the port failure is set, or the save would
        // stop at 14 again.
        simulated(kCamera).clearConfigSteering();
        simulated(kCamera).clearConfigRequests();
        simulated(kCamera).failConfig(NET_CFG_P2P_PORT, ConfigAccess::Write, NET_RET_FAILED);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(requests(), (QStringList { "write 14", "write 15 failed" }));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        EXPECT_TRUE(host.notices.empty());
        EXPECT_FALSE(host.busy);
    }

} // namespace
} // namespace settingstest
