// The reboot and factory-reset panes over the simulated camera: the timed reboot read and
// saved (and hidden without its capability), the reboot and the reset after their
// confirmations with the notices they hand over, Cancel, and the commands that fail.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/DeviceRebootViewController.h"
#include "settings/camera/RestoreToFactoryViewController.h"

namespace settingstest {
namespace {

    // Checks the reboot and factory-reset panes against the simulated camera, from the button or
    // switch to the record or command the camera receives. The timed reboot follows the usual read
    // and save, while the two commands start from a button, pass a confirmation answered through
    // dialogs->answers, and end in a notice or a failure alert. Records, failures and answers have
    // to be set before the call that uses them. Written codes keep adding up within a test, so a
    // later step compares against the list taken before it.
    class RebootPanesTest : public CameraPaneFixture {
    protected:
        DeviceRebootViewController* openRebootPane()
        {
            return openPane<DeviceRebootViewController>(QStringLiteral("DeviceRebootViewController"));
        }
        // isHidden() reports a control's own hidden state. isVisible() would also be false for a
        // control whose parent is not on screen, and so could not tell the two layouts apart.
        static bool timedRebootHidden(DeviceRebootViewController* pane)
        {
            return pane->enableLab()->isHidden() && pane->enableButton()->isHidden()
                && pane->periodLab()->isHidden() && pane->periodButton()->isHidden();
        }
        // Not the negation of timedRebootHidden: with some controls hidden and others not, both
        // return false, so a half-switched layout fails either check.
        static bool timedRebootShown(DeviceRebootViewController* pane)
        {
            return !pane->enableLab()->isHidden() && !pane->enableButton()->isHidden()
                && !pane->periodLab()->isHidden() && !pane->periodButton()->isHidden();
        }
        // The record is read, changed and stored again so that the other features stay as the
        // device set gave them. It has to run before the fetch that is to see the missing bit.
        void clearTimedRebootBit()
        {
            ProductAllInfo product = record<ProductAllInfo>(NET_CFG_PRODUCT_ALL_INFO);
            product.features[3] &= ~PRODUCT_FEATURE_TIMING_REBOOT;
            setRecord(NET_CFG_PRODUCT_ALL_INFO, product);
        }
    };

    TEST_F(RebootPanesTest, TheTimedRebootShowsMonthForAnyPeriodButAWeekAndSavesThirty)
    {
        DeviceRebootViewController* pane = openRebootPane();
        EXPECT_EQ(pane->description(), text("DeviceReboot_Title"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        EXPECT_EQ(pane->enableLab()->text(), text("Reboot_Maintenance"));
        EXPECT_EQ(pane->periodLab()->text(), text("Reboot_Period"));
        // Stored value, switch, pop-up item, value after Save. 7 days is item 0 and is saved as 7;
        // any other period falls to item 1 and is saved as 30, so { 1, 14 } comes back as { 1, 30
        // } and { 0, 0 } as { 0, 30 }.
        const struct {
            TimingRebootConfig stored;
            bool on;
            int item;
            TimingRebootConfig saved;
        } cases[] = {
            { { 1, 7 }, true, 0, { 1, 7 } },
            { { 0, 30 }, false, 1, { 0, 30 } },
            { { 1, 14 }, true, 1, { 1, 30 } },
            { { 0, 0 }, false, 1, { 0, 30 } },
        };
        // One pane goes through all the cases, so each read also has to replace what the case
        // before left in the controls.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored.intervalDay);
            setRecord(NET_CFG_TIMING_REBOOT, c.stored);
            ASSERT_TRUE(fetched(pane));
            EXPECT_TRUE(timedRebootShown(pane));
            ASSERT_EQ(pane->periodButton()->count(), 2);
            EXPECT_EQ(pane->periodButton()->itemText(0), text("Reboot_AWeek"));
            EXPECT_EQ(pane->periodButton()->itemText(1), text("Reboot_AMonth"));
            // The pane's own state and the switch are checked separately, as a read has to bring
            // both into line.
            EXPECT_EQ(pane->reBootEnable(), c.on);
            EXPECT_EQ(pane->enableButton()->isChecked(), c.on);
            EXPECT_EQ(pane->periodButton()->currentIndex(), c.item);
            // Nothing was edited, so any difference between the stored and the written record
            // comes from passing through the controls.
            ASSERT_TRUE(saved(pane));
            const auto written = record<TimingRebootConfig>(NET_CFG_TIMING_REBOOT);
            EXPECT_EQ(written.isEnable, c.saved.isEnable);
            EXPECT_EQ(written.intervalDay, c.saved.intervalDay);
        }
        savePicture(pane, QStringLiteral("DeviceRebootViewController"));
        // The pop-up follows the switch only when the switch is clicked.
        const bool enabledBefore = pane->periodButton()->isEnabled();
        setRecord(NET_CFG_TIMING_REBOOT, TimingRebootConfig { 1, 7 });
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->periodButton()->isEnabled(), enabledBefore);
        // The read left the switch on, so this click turns it off and the second one turns it on
        // again.
        pane->enableButton()->click();
        EXPECT_FALSE(pane->reBootEnable());
        EXPECT_FALSE(pane->periodButton()->isEnabled());
        pane->enableButton()->click();
        EXPECT_TRUE(pane->periodButton()->isEnabled());
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_TRUE(host.notices.empty());
    }

    TEST_F(RebootPanesTest, WithoutTheCapabilityTheControlsAreHiddenAndTheRecordStillRoundTrips)
    {
        const struct {
            const char* what;
            bool failProductRead;
        } cases[] = { { "no timed-reboot bit", false }, { "a product record that cannot be read", true } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            if (c.failProductRead)
                simulated(kCamera).failConfig(NET_CFG_PRODUCT_ALL_INFO, ConfigAccess::Read, NET_RET_FAILED);
            else
                clearTimedRebootBit();
            // 14 is a period the pop-up does not offer, so a record that went through the hidden
            // controls can be told by its 30.
            setRecord(NET_CFG_TIMING_REBOOT, TimingRebootConfig { 1, 14 });
            // Opened after the record and the failure are in place, so that its first read already
            // meets them.
            DeviceRebootViewController* pane = openRebootPane();
            ASSERT_TRUE(fetched(pane));
            EXPECT_TRUE(timedRebootHidden(pane));
            // The reboot command does not depend on the timed-reboot capability, so its button
            // stays.
            EXPECT_FALSE(pane->reBootButton()->isHidden());
            // A product record that cannot be read counts as a missing capability and raises no
            // alert, unlike a failed read of the timed reboot itself.
            EXPECT_TRUE(dialogs->shown.empty());
            EXPECT_EQ(pane->timingRebootConfig().intervalDay, 14); // still read
            ASSERT_TRUE(saved(pane)); // and written from the hidden controls
            const auto written = record<TimingRebootConfig>(NET_CFG_TIMING_REBOOT);
            EXPECT_EQ(written.isEnable, 1);
            EXPECT_EQ(written.intervalDay, 30);
            savePicture(pane, QStringLiteral("DeviceRebootViewController_no_timed_reboot"));
            // Lifted at the end of the turn, so that a failure set for one case does not reach the
            // next.
            simulated(kCamera).clearConfigSteering();
        }
    }

    TEST_F(RebootPanesTest, AFailedTimedRebootReadAlertsAndRefusesSave)
    {
        clearTimedRebootBit();
        // Two independent reads: the product record answers, without the bit, and the timed-reboot
        // record fails. The first decides what is hidden, the second whether Save is allowed.
        simulated(kCamera).failConfig(NET_CFG_TIMING_REBOOT, ConfigAccess::Read, NET_RET_FAILED);
        DeviceRebootViewController* pane = openRebootPane();
        ASSERT_TRUE(fetched(pane));
        // Hidden all the same: the capability was read.
        EXPECT_TRUE(timedRebootHidden(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        ASSERT_TRUE(saved(pane));
        // The alert of the read comes before this one, hence last(). Save is turned back inside
        // the pane, which the empty list of writes below confirms.
        EXPECT_EQ(alerts().last(), alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings"));
        EXPECT_TRUE(writtenCodes().empty());
        // A failed write alerts.
        simulated(kCamera).clearConfigSteering();
        // A complete read lifts the refusal. The next Save therefore reaches the camera, and its
        // alert changes from KOV_Failed_Get_Settings to KOV_TimeOut.
        ASSERT_TRUE(fetched(pane));
        simulated(kCamera).failConfig(NET_CFG_TIMING_REBOOT, ConfigAccess::Write, NET_RET_FAILED);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts().last(), alertText("KOV_Failed_Set_Settings", "KOV_TimeOut"));
        EXPECT_FALSE(host.busy);
    }

    TEST_F(RebootPanesTest, RebootAndResetAskFirstAndHandOverTheirNotices)
    {
        // Both panes on one device record, as in the sheet.
        DeviceRebootViewController* reboot = openRebootPane();
        // Given the first pane's record instead of a new one, so both panes work through the same
        // device entry and its login.
        auto* reset = openPaneOn<RestoreToFactoryViewController>(
            QStringLiteral("RestoreToFactoryViewController"), reboot->device());
        EXPECT_EQ(reset->description(), text("RestoreToFactory_Title"));
        // No Refresh and no Save: the pane has nothing to read or write, just its button.
        EXPECT_EQ(reset->option(), 0u);
        savePicture(reset, QStringLiteral("RestoreToFactoryViewController"));
        // A short restart, since each of the two cases waits for the camera to come back.
        simulated(kCamera).setRestartTime(std::chrono::milliseconds(50));
        const struct {
            const char* what;
            // A closure, because the two buttons belong to different panes. It captures the local
            // pointers by reference, so it must not outlive this test body.
            std::function<void()> press;
            int code;
            const char* tip;
            // Null where the confirmation has no second text; the comparison below then expects an
            // empty string.
            const char* info;
            QString notice;
        } cases[] = {
            { "reboot", [&] { reboot->reBootButton()->click(); }, NET_CFG_REBOOT, "DeviceReboot_Tip", nullptr,
                SVCNotice::kReboot },
            { "factory reset", [&] { reset->resetButton()->click(); }, NET_CFG_RESTORE_FACTORY,
                "Restore_Factory_Tip", "RestoreToFactory_Reboot_Restoreconfiguration",
                SVCNotice::kRestoreToFactory },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            dialogs->shown.clear();
            host.notices.clear();
            // Writes of earlier cases stay in the list. The factory reset starts with the reboot
            // code already there and expects that list plus its own code.
            const std::vector<int> writesBefore = writtenCodes();
            // Cancel sends nothing.
            dialogs->answers = { kAnswerCancel };
            c.press();
            ASSERT_TRUE(waitIdle());
            // Stops the test here if no dialog came up, as the next line takes the first entry.
            ASSERT_EQ(dialogs->shown.size(), 1u);
            const auto& confirmation = dialogs->shown[0].alert;
            EXPECT_EQ(confirmation.message, text(c.tip));
            EXPECT_EQ(confirmation.informative, c.info ? text(c.info) : QString());
            EXPECT_EQ(confirmation.style, AdminDialogs::Style::Warning);
            // The order gives the answers their meaning: index 0 is kAnswerCancel and index 1 is
            // kAnswerOk.
            EXPECT_EQ(confirmation.buttons, (QStringList { text("Cancel"), text("OK") }));
            EXPECT_EQ(writtenCodes(), writesBefore);
            EXPECT_TRUE(host.notices.empty());
            // OK sends the command and hands over the notice.
            dialogs->answers = { kAnswerOk };
            c.press();
            ASSERT_TRUE(waitIdle());
            // The cancelled confirmation and the accepted one make 2; a third would be a failure
            // alert.
            EXPECT_EQ(dialogs->shown.size(), 2u) << alerts().join(", ").toStdString(); // no alert after it
            std::vector<int> expected = writesBefore;
            expected.push_back(c.code);
            EXPECT_EQ(writtenCodes(), expected);
            ASSERT_EQ(host.notices.size(), 1u);
            EXPECT_EQ(host.notices[0].name, c.notice);
            EXPECT_EQ(host.notices[0].reloadWaitTime, 100);
            EXPECT_FALSE(host.busy);
            // The camera restarts; its login comes back with it for the next case.
            ASSERT_TRUE(kovtest::waitUntil([&] { return !simulated(kCamera).isRestarting(); }));
            // The end of the restart is not enough: the gateway logs in again after it, and the
            // next command needs that login.
            ASSERT_TRUE(kovtest::waitUntil([&] { return isOnline(*reboot->device()); }));
        }
        // One restart for the reboot and one for the reset; the two cancelled presses add none.
        EXPECT_EQ(simulated(kCamera).restartCount(), 2);
    }

    // A Save pressed while the reboot command is on its way: the reboot still hands over its
    // notice.
    TEST_F(RebootPanesTest, ASaveDuringTheRebootCommandLeavesTheRebootItsNotice)
    {
        DeviceRebootViewController* pane = openRebootPane();
        // The settings are read first, so that the Save below is not turned away for lack of a
        // read.
        ASSERT_TRUE(fetched(pane));
        // 300 ms keep the reboot command unanswered long enough for the Save to be pressed in the
        // meantime; there must be no waitIdle() between the two presses.
        simulated(kCamera).delayConfig(NET_CFG_REBOOT, ConfigAccess::Write, std::chrono::milliseconds(300));
        dialogs->answers = { kAnswerOk };
        pane->reBootButton()->click();
        pane->requestPush();
        ASSERT_TRUE(waitIdle());
        // Exactly one: the Save neither takes the reboot's notice away nor adds one of its own.
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].name, SVCNotice::kReboot);
    }

    TEST_F(RebootPanesTest, FailedCommandsAlertWithTheirOwnTextsAndHandOverNothing)
    {
        DeviceRebootViewController* reboot = openRebootPane();
        auto* reset = openPaneOn<RestoreToFactoryViewController>(
            QStringLiteral("RestoreToFactoryViewController"), reboot->device());
        // Failures are set by code and direction, so both can be in place from the start without
        // touching each other.
        simulated(kCamera).failConfig(NET_CFG_REBOOT, ConfigAccess::Write, NET_RET_FAILED);
        simulated(kCamera).failConfig(NET_CFG_RESTORE_FACTORY, ConfigAccess::Write, NET_RET_FAILED);
        // Each confirmation gets its OK (the alerts take answers too).
        dialogs->answers = { kAnswerOk };
        reboot->reBootButton()->click();
        ASSERT_TRUE(waitIdle());
        // Set anew because the first press brought up two dialogs, its confirmation and its
        // failure alert.
        dialogs->answers = { kAnswerOk };
        reset->resetButton()->click();
        ASSERT_TRUE(waitIdle());
        // Two entries for each press, the confirmation and then the failure. Where a dialog has no
        // second text the entry still ends in " / ", as the separator is added in any case.
        EXPECT_EQ(alerts(),
            (QStringList { text("DeviceReboot_Tip") + QStringLiteral(" / "),
                alertText("DeviceReboot_Failed", nullptr),
                text("Restore_Factory_Tip") + QStringLiteral(" / ")
                    + text("RestoreToFactory_Reboot_Restoreconfiguration"),
                alertText("NVRRestore_Factory_Failed", nullptr) }));
        EXPECT_TRUE(host.notices.empty());
        // A refused command must not restart the camera, even though the user confirmed it.
        EXPECT_EQ(simulated(kCamera).restartCount(), 0);
        EXPECT_FALSE(host.busy);
        // The reset pane's own fetch and push do nothing.
        reset->fetch();
        reset->push();
        EXPECT_TRUE(waitIdle());
        EXPECT_EQ(dialogs->shown.size(), 4u);
    }

} // namespace
} // namespace settingstest
