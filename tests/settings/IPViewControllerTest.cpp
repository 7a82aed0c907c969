// The camera's IP pane over the simulated camera: read, edit, save and read back; the
// "ip change" notice after every successful write, with the device record already at
// the address written; the confirmation; the refusals that leave the camera as it was;
// DHCP; and answers that come too late.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/IPViewController.h"

namespace settingstest {
namespace {

    // Drives the IP pane against a simulated camera and checks four things after each step: the
    // pane's fields, the dialogs shown, the host's notices and calls, and the record the camera
    // holds. A test opens a pane, reads with fetched(), edits the fields, queues the dialog
    // answers and then saves with saved(). Opening alone does not read, and a save without a
    // successful read behind it is refused before the confirmation appears. A successful write
    // updates the device record and posts one notice, while a cancelled or refused save leaves
    // camera and device record alone.
    class IPViewControllerTest : public CameraPaneFixture {
    protected:
        IPViewController* openIpPane()
        {
            return openPane<IPViewController>(QStringLiteral("IPViewController"));
        }
        // The order is address, mask, gateway, first DNS, second DNS; the expected lists in the
        // tests rely on it.
        static QStringList shown(IPViewController* pane)
        {
            return { pane->ip()->text(), pane->mask()->text(), pane->gate()->text(), pane->dns1()->text(),
                pane->dns2()->text() };
        }
        // Erases the pane's entry from the fixture's list, which destroys the pane, so the
        // caller's pointer must not be used afterwards.
        void removePane(SettingViewController* pane)
        {
            std::erase_if(panes, [pane](const auto& p) { return p.get() == pane; });
        }
    };

    TEST_F(IPViewControllerTest, ReadEditSaveAndReadBack)
    {
        IPViewController* pane = openIpPane();
        EXPECT_EQ(pane->description(), text("IP_IP"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(
            shown(pane), (QStringList { "127.0.0.1", "255.0.0.0", "127.0.0.1", "127.0.0.1", "127.0.0.1" }));
        EXPECT_FALSE(pane->isDHCP());
        savePicture(pane, QStringLiteral("IPViewController"));

        // The same address with another mask and DNS: still a reconnection.
        pane->mask()->setText(QStringLiteral("255.255.0.0"));
        pane->dns1()->setText(QStringLiteral("127.0.0.53"));
        // Queued before the save because the confirmation takes its answer while saved() runs.
        dialogs->answers = { kAnswerOk };
        ASSERT_TRUE(saved(pane));
        ASSERT_EQ(dialogs->shown.size(), 1u);
        const auto& confirmation = dialogs->shown[0].alert;
        EXPECT_EQ(confirmation.message, text("IP_Alert_Title"));
        EXPECT_TRUE(confirmation.informative.isEmpty());
        EXPECT_EQ(confirmation.style, AdminDialogs::Style::Warning);
        EXPECT_EQ(confirmation.buttons, (QStringList { text("Cancel"), text("OK") }));
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].name, SVCNotice::kIpChange);
        EXPECT_EQ(host.notices[0].reloadWaitTime, 30);
        EXPECT_EQ(host.notices[0].ip, QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(host.busy);

        // What the camera holds now reads back in a new pane.
        EXPECT_STREQ(record<IpInfo>(NET_CFG_IP_INFO).mask, "255.255.0.0");
        // A second pane on the same device starts without the first one's edits, so the values it
        // shows must have come from the camera's own read.
        IPViewController* again
            = openPaneOn<IPViewController>(QStringLiteral("IPViewController"), pane->device());
        ASSERT_TRUE(fetched(again));
        EXPECT_EQ(shown(again),
            (QStringList { "127.0.0.1", "255.255.0.0", "127.0.0.1", "127.0.0.53", "127.0.0.1" }));
    }

    TEST_F(IPViewControllerTest, ANewAddressIsInTheDeviceRecordBeforeTheNotice)
    {
        IPViewController* pane = openIpPane();
        ASSERT_TRUE(fetched(pane));
        pane->ip()->setText(QStringLiteral("127.0.0.2"));
        dialogs->answers = { kAnswerOk };
        ASSERT_TRUE(saved(pane));
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].name, SVCNotice::kIpChange);
        EXPECT_EQ(host.notices[0].reloadWaitTime, 30);
        EXPECT_EQ(host.notices[0].ip, QStringLiteral("127.0.0.2"));
        EXPECT_EQ(pane->device()->ip, QStringLiteral("127.0.0.2"));
        // The camera went there.
        EXPECT_TRUE(kovtest::waitUntil([&] {
            return simulated(kCamera).moveCount() == 1 && simulated(kCamera).address() == "127.0.0.2";
        }));
    }

    TEST_F(IPViewControllerTest, CancelInTheConfirmationSendsNothing)
    {
        IPViewController* pane = openIpPane();
        ASSERT_TRUE(fetched(pane));
        // Drops the calls made by the read above, so that the empty check at the end covers the
        // two saves alone.
        host.calls.clear();
        pane->ip()->setText(QStringLiteral("127.0.0.2"));
        // Both rounds use the same pane with the edit still in its field; the second shows that a
        // cancelled save does not stop the next one from asking again.
        for (int answer : { kAnswerCancel, -1 }) { // Cancel, or the alert went without a button
            dialogs->answers = { answer };
            ASSERT_TRUE(saved(pane));
        }
        EXPECT_EQ(dialogs->shown.size(), 2u);
        EXPECT_TRUE(writtenCodes().empty());
        EXPECT_TRUE(host.notices.empty());
        EXPECT_TRUE(host.calls.empty()); // never busy
        EXPECT_EQ(pane->device()->ip, QStringLiteral("127.0.0.1"));
    }

    TEST_F(IPViewControllerTest, RefusedSavesLeaveTheCameraAsItWas)
    {
        using Steer = std::function<void(kov::devsim::SimDevice&)>;
        // An empty function tests false, so the loop skips the steering for cases that use it.
        const Steer none;
        const Steer failWrite = [](kov::devsim::SimDevice& d) {
            d.failConfig(NET_CFG_IP_INFO, ConfigAccess::Write, NET_RET_FAILED);
        };
        const Steer failRead = [](kov::devsim::SimDevice& d) {
            d.failConfig(NET_CFG_IP_INFO, ConfigAccess::Read, NET_RET_FAILED);
        };
        const Steer offline = [](kov::devsim::SimDevice& d) { d.setOnline(false); };
        // An alert is listed as its message, " / " and its informative text; the confirmation has
        // no informative text, so its entry ends after the separator.
        const QString confirmation = text("IP_Alert_Title") + QStringLiteral(" / ");
        const QString timeOut = alertText("KOV_Failed_Set_Settings", "KOV_TimeOut");
        const QString notRead = alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings");
        const struct {
            const char* what;
            bool read;
            Steer beforeRead;
            Steer afterRead;
            const char* address;
            QStringList alerts; // after the read's
        } cases[] = {
            { "the address check", true, none, none, "192.168.1.300",
                { confirmation, alertText("KOV_Failed_Set_Settings", "Net_IP_Format_Error") } },
            { "a refused write", true, none, failWrite, "127.0.0.2", { confirmation, timeOut } },
            { "an address the camera refuses", true, none, none, "10.0.0.5", { confirmation, timeOut } },
            { "an offline camera", true, none, offline, "127.0.0.2", { confirmation, timeOut } },
            { "Save after a failed read", true, failRead, none, "127.0.0.2", { notRead } },
            { "Save before any read", false, none, none, "127.0.0.2", { notRead } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const IpInfo before = record<IpInfo>(NET_CFG_IP_INFO);
            IPViewController* pane = openIpPane();
            if (c.beforeRead)
                c.beforeRead(simulated(kCamera));
            if (c.read) {
                ASSERT_TRUE(fetched(pane));
            }
            if (c.afterRead)
                c.afterRead(simulated(kCamera));
            // A failed read shows an alert of its own; clearing here leaves just the save's alerts
            // to compare.
            dialogs->shown.clear();
            // The last two cases never reach the confirmation, so this answer goes unused there;
            // assigning the list afresh each round keeps a leftover from piling up.
            dialogs->answers = { kAnswerOk };
            pane->ip()->setText(QLatin1String(c.address));
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(alerts(), c.alerts);
            EXPECT_TRUE(host.notices.empty());
            EXPECT_FALSE(host.busy);
            EXPECT_EQ(pane->device()->ip, QStringLiteral("127.0.0.1"));
            const IpInfo after = record<IpInfo>(NET_CFG_IP_INFO);
            // Comparing the whole record also catches a change to a field that the case did not
            // edit.
            EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
            EXPECT_TRUE(simulated(kCamera).writes().empty());
            EXPECT_EQ(simulated(kCamera).address(), "127.0.0.1");
            // All cases share one camera, so steering left in place would spoil the next round;
            // the online state is switched separately and has to be restored separately.
            simulated(kCamera).clearConfigSteering();
            simulated(kCamera).setOnline(true);
        }
    }

    TEST_F(IPViewControllerTest, UnderDhcpTheReportedAddressesAreWrittenAndTheCameraStays)
    {
        IPViewController* pane = openIpPane();
        ASSERT_TRUE(fetched(pane));
        pane->ip()->setText(QStringLiteral("127.0.0.9"));
        pane->dhcpButton()->click();
        EXPECT_TRUE(pane->isDHCP());
        // The fields cannot be edited and show what the camera reported.
        EXPECT_FALSE(pane->ip()->isEnabled());
        EXPECT_EQ(pane->ip()->text(), QStringLiteral("127.0.0.1"));
        savePicture(pane, QStringLiteral("IPViewController_dhcp"));
        dialogs->answers = { kAnswerOk };
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { text("IP_Alert_Title") + QStringLiteral(" / ") });
        const IpInfo written = record<IpInfo>(NET_CFG_IP_INFO);
        EXPECT_EQ(written.isDHCP, 1);
        EXPECT_STREQ(written.ip, "127.0.0.1");
        // The notice is due even though the address stays the same and the camera does not move.
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].name, SVCNotice::kIpChange);
        EXPECT_EQ(host.notices[0].ip, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(simulated(kCamera).moveCount(), 0);
        // Unticked again, the fields can be edited.
        pane->dhcpButton()->click();
        EXPECT_FALSE(pane->isDHCP());
        EXPECT_TRUE(pane->ip()->isEnabled());
    }

    TEST_F(IPViewControllerTest, AnAnswerOlderThanTheLatestReadIsDropped)
    {
        IPViewController* pane = openIpPane();
        // Starts the request log afresh, so the list checked below holds the two refreshes and
        // nothing earlier.
        simulated(kCamera).clearConfigRequests();
        // Refresh twice while the camera refuses: only the latest answer shows its alert.
        simulated(kCamera).failConfig(NET_CFG_IP_INFO, ConfigAccess::Read, NET_RET_FAILED);
        pane->fetch();
        pane->fetch();
        ASSERT_TRUE(waitIdle());
        // Both reads reach the camera and fail there; it is the pane that drops the older answer,
        // hence two willFetch calls but a single didFetch.
        EXPECT_EQ(requests(), (QStringList { "read 9 failed", "read 9 failed" }));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        EXPECT_TRUE(pane->lastFetchFailed());
        EXPECT_EQ(host.calls, (std::vector<QString> { "willFetch", "willFetch", "didFetch" }));

        // A pane that goes while its read is under way gets no answer.
        simulated(kCamera).clearConfigSteering();
        // The delay holds the answer back long enough for the pane to be destroyed first.
        simulated(kCamera).delayConfig(NET_CFG_IP_INFO, ConfigAccess::Read, std::chrono::milliseconds(200));
        pane->fetch();
        removePane(pane);
        ASSERT_TRUE(waitIdle());
        // The one dialog is still the alert from the refused refresh above.
        EXPECT_EQ(dialogs->shown.size(), 1u);
    }

} // namespace
} // namespace settingstest
