// The recorder's patch, firmware file, reboot and factory-reset panes over the simulated
// recorder: the patch mark of the device record, an installed patch followed by the
// restart wait and a refused one giving the controls back at once, the uninstall closing
// the sheet; the firmware file pane's alerts; the reboot judged by the recorder's result;
// the reset sending its reboot only after the recorder accepted it.

#include "tests/settings/RestartWaitFixture.h"

#include "settings/recorder/NVRDeviceRebootViewController.h"
#include "settings/recorder/NVRRestartWait.h"
#include "settings/recorder/NVRRestoreToFactoryViewController.h"
#include "settings/recorder/NvrDevicePatchViewController.h"
#include "settings/recorder/NvrDeviceUpgrateViewController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace settingstest {
namespace {

    // Drives the panes against the simulated recorder. Two helpers read that simulator: writes()
    // turns its request log into the codes a test expects, and back() holds a test until a restart
    // is over, so that the next request meets a recorder that is up again.
    class RecorderSystemPanesTest : public RestartWaitFixture {
    protected:
        // The codes the recorder was asked to write, in order.
        std::vector<int> writes()
        {
            // The log holds reads as well, so it is filtered by the write flag. It covers all
            // requests since it was last cleared, and clearConfigSteering() leaves it alone: the
            // reboot test counts on that to see both of its attempts.
            std::vector<int> codes;
            for (const auto& r : simulated(kRecorder).configRequests())
                if (r.write)
                    codes.push_back(r.code);
            return codes;
        }
        // The recorder is back from a restart and the gateway's login with it.
        bool back(const SettingViewController* pane)
        {
            // Two sides have to agree: the simulator has left its restart, and the center finds
            // the pane's device again. After 20 seconds without both the result is false, which is
            // why callers assert it.
            return kovtest::waitUntil(
                [&] {
                    return !simulated(kRecorder).isRestarting()
                        && NVRRestartWait::findNVR(*center, *pane->device());
                },
                std::chrono::seconds(20));
        }
    };

    TEST_F(RecorderSystemPanesTest, UninstallIsOfferedByTheMarkInTheDeviceRecord)
    {
        // The rows pin the edges of the range searched for the mark: a lower-case 'p' counts at
        // offsets 252 to 315, 64 bytes in all. Offset 316 is one past the end, and a capital 'P'
        // does not count even inside the range.
        const struct {
            char letter;
            size_t offset;
            bool offered;
        } cases[] = {
            { 'p', 252, true },
            { 'p', 256, true },
            { 'p', 315, true },
            { 'P', 256, false },
            { 'p', 316, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(1, c.letter) + " at " + std::to_string(c.offset));
            // Zero-filled, so apart from the model name, which has no 'p' in it, the letter under
            // test is the one non-zero byte.
            tagNvrDevInfo info {};
            std::strcpy(info.model, "QR4420XB");
            // Written by byte offset and not through a field, because the range is defined on the
            // raw record; a change to the struct's layout would show up here.
            reinterpret_cast<char*>(&info)[c.offset] = c.letter;
            simulated(kRecorder).setRecorderInfo(info);
            auto* pane
                = openPane<NvrDevicePatchViewController>(QStringLiteral("NvrDevicePatchViewController"));
            // The button starts disabled, so an enabled one after the fetch can only come from the
            // record just read.
            EXPECT_FALSE(pane->uninstallBtn()->isEnabled());
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(pane->uninstallBtn()->isEnabled(), c.offered);
        }
        // A record that cannot be read: nothing offered, nothing shown.
        simulated(kRecorder).setFailure(kov::wire::Operation::GetDevInfo, NET_RET_SYSTEM_BUSY);
        auto* pane = openPane<NvrDevicePatchViewController>(QStringLiteral("NvrDevicePatchViewController"));
        ASSERT_TRUE(fetched(pane));
        EXPECT_FALSE(pane->uninstallBtn()->isEnabled());
        EXPECT_TRUE(alerts().isEmpty());
    }

    TEST_F(RecorderSystemPanesTest, APatchIsInstalledWithTheRestartWaitAndUninstallClosesTheSheet)
    {
        auto* pane = openPane<NvrDevicePatchViewController>(QStringLiteral("NvrDevicePatchViewController"));
        ASSERT_TRUE(fetched(pane));
        // With no path chosen the pane alerts and returns before locking anything, so no wait is
        // needed before the checks.
        pane->onInstall();
        EXPECT_EQ(alerts(), (QStringList { alertText("Please select a patch file", nullptr) }));
        EXPECT_TRUE(closeEnabled() && pane->installBtn()->isEnabled());

        // Refused: a firmware is no patch; the controls come back at once.
        dialogs->shown.clear();
        pane->pathTf()->setText(file(QStringLiteral("fw.bin"), "KOV-FIRMWARE V2\nxx"));
        pane->onInstall();
        // Checked straight after the call, before any reply is awaited: the controls are locked by
        // onInstall() itself. The negated "or" demands that all three are off.
        EXPECT_FALSE(closeEnabled() || pane->installBtn()->isEnabled() || pane->pathTf()->isEnabled());
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), (QStringList { alertText("Failed to install patch", nullptr) }));
        EXPECT_FALSE(pane->isWaiting());
        EXPECT_TRUE(closeEnabled() && pane->installBtn()->isEnabled() && pane->browser()->isEnabled());
        EXPECT_TRUE(pane->msgTf()->text().isEmpty());

        dialogs->shown.clear();
        pane->pathTf()->setText(file(QStringLiteral("patch.bin"), "KOV-PATCH fix2\npatch"));
        pane->onInstall();
        // The restart wait begins only once the recorder has accepted the patch, so it is polled
        // for. By then the success alert is already up, while the controls stay locked until the
        // wait ends.
        ASSERT_TRUE(kovtest::waitUntil([pane] { return pane->isWaiting(); }, std::chrono::seconds(20)));
        EXPECT_EQ(alerts(), (QStringList { alertText("Install patch Success", nullptr) }));
        EXPECT_FALSE(closeEnabled() || pane->installBtn()->isEnabled() || pane->uninstallBtn()->isEnabled());
        savePicture(pane, QStringLiteral("NvrDevicePatchViewController-waiting"));
        ASSERT_TRUE(kovtest::waitUntil([pane] { return !pane->isWaiting(); }, std::chrono::seconds(20)));
        EXPECT_EQ(pane->patchResult()->text(), text("NVR_PATCH_RESTART_COMPLETE"));
        EXPECT_TRUE(closeEnabled() && pane->installBtn()->isEnabled() && pane->uninstallBtn()->isEnabled());
        // The name comes from the file's first line: "KOV-PATCH fix2" is recorded as "patch-fix2".
        EXPECT_STREQ(simulated(kRecorder).recorderInfo().patch, "patch-fix2");
        // Installing leaves the sheet open; the count rises to 1 only with the uninstall below,
        // which in turn starts no restart wait.
        EXPECT_EQ(host.closeRequests, 0);

        // The end of the pane's own wait is not taken as proof that the recorder can be reached,
        // so both sides are polled before the removal is sent.
        ASSERT_TRUE(back(pane));
        dialogs->shown.clear();
        pane->onUninstall();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), (QStringList { alertText("Uninstall patch Success", nullptr) }));
        EXPECT_EQ(host.closeRequests, 1);
        EXPECT_FALSE(pane->isWaiting());
    }

    // An install pressed while the removal is on its way (both buttons stay usable): the
    // removal's outcome is still shown.
    TEST_F(RecorderSystemPanesTest, AnInstallDuringTheRemovalLeavesTheRemovalItsAlert)
    {
        auto* pane = openPane<NvrDevicePatchViewController>(QStringLiteral("NvrDevicePatchViewController"));
        ASSERT_TRUE(fetched(pane));
        // No patch installed: the recorder refuses the removal.
        simulated(kRecorder).delayConfig(
            NVR_CFG_PATCH_UNINSTALL, ConfigAccess::Write, std::chrono::milliseconds(300));
        dialogs->shown.clear();
        // The 300 ms delay keeps the removal unanswered while the next lines start the install, so
        // the two overlap.
        pane->onUninstall();
        pane->pathTf()->setText(file(QStringLiteral("fw.bin"), "KOV-FIRMWARE V2\nxx"));
        pane->onInstall();
        ASSERT_TRUE(waitIdle());
        // Looked up with contains() and not compared as a whole list, so the test does not depend
        // on which of the two outcomes is shown first.
        EXPECT_TRUE(alerts().contains(alertText("Failed to uninstall patch", nullptr)))
            << alerts().join("; ").toStdString();
        EXPECT_TRUE(alerts().contains(alertText("Failed to install patch", nullptr)));
        EXPECT_EQ(host.closeRequests, 0);
        EXPECT_TRUE(closeEnabled() && pane->installBtn()->isEnabled());
    }

    TEST_F(RecorderSystemPanesTest, TheFirmwareFilePaneAlertsAndClosesTheSheet)
    {
        auto* pane
            = openPane<NvrDeviceUpgrateViewController>(QStringLiteral("NvrDeviceUpgrateViewController"));
        EXPECT_TRUE(pane->fvTf()->isHidden() && pane->downloadBtn()->isHidden());
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(simulated(kRecorder).configRequests().empty());
        savePicture(pane, QStringLiteral("NvrDeviceUpgrateViewController"));

        // The closes column is a running total, since host.closeRequests is not reset between
        // rows; the row that succeeds therefore has to stay last. The long path is one slash plus
        // 1023 letters, 1024 bytes, and fails with the same alert as a bad file.
        const struct {
            const char* what;
            QString path;
            const char* alert;
            int closes;
        } cases[] = {
            { "no file", QString(), "Please select a update file", 0 },
            { "a bad file", file(QStringLiteral("bad.bin"), QByteArray(100, 'b')), "Failed to upgrade", 0 },
            { "a path of 1024 bytes", QStringLiteral("/") + QString(1023, QLatin1Char('a')),
                "Failed to upgrade", 0 },
            { "a firmware", file(QStringLiteral("fw.bin"), "KOV-FIRMWARE V8.0.1\nfw"), "Upgrade Success", 1 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            dialogs->shown.clear();
            pane->binFilePathTf()->setText(c.path);
            pane->onUpgrade();
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(alerts(), (QStringList { alertText(c.alert, nullptr) }));
            EXPECT_EQ(host.closeRequests, c.closes);
        }
        // The version is taken from the first line of the accepted file, "KOV-FIRMWARE V8.0.1";
        // the text after the line break plays no part in it.
        EXPECT_EQ(value(NVR_CFG_DEVICE_INFO, "firmwareVersion"), "V8.0.1");
    }

    TEST_F(RecorderSystemPanesTest, RebootIsJudgedByTheRecordersResult)
    {
        auto* pane = openPane<NVRDeviceRebootViewController>(QStringLiteral("NVRDeviceRebootViewController"));
        EXPECT_EQ(pane->option(), std::uint64_t(SVCOptionRefresh));
        ASSERT_TRUE(fetched(pane));
        // Fetching sends this pane's recorder no config request, so the list compared at the end
        // holds nothing but the two clicks.
        EXPECT_TRUE(simulated(kRecorder).configRequests().empty());
        EXPECT_TRUE(pane->enableButton()->isHidden() && pane->periodButton()->isHidden()
            && pane->enableLab()->isHidden() && pane->periodLab()->isHidden());
        savePicture(pane, QStringLiteral("NVRDeviceRebootViewController"));

        replyResult(NVR_CFG_REBOOT, ConfigAccess::Write, "-1");
        // Queued before the click, because the click asks for confirmation first. It is set again
        // for the second click.
        dialogs->answers = { kAnswerOk };
        pane->reBootButton()->click();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts().last(), alertText("DeviceReboot_Failed", nullptr));
        EXPECT_TRUE(host.notices.empty());

        // The recorder rebooted all the same; once it is back the next reboot is judged again.
        simulated(kRecorder).clearConfigSteering();
        ASSERT_TRUE(back(pane));
        dialogs->answers = { kAnswerOk };
        pane->reBootButton()->click();
        ASSERT_TRUE(waitIdle());
        // Asserted because the next lines index the list. A total of one also shows that the
        // failed attempt posted no notice.
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].name, SVCNotice::kReboot);
        EXPECT_EQ(host.notices[0].reloadWaitTime, 100);
        EXPECT_EQ(writes(), (std::vector<int> { NVR_CFG_REBOOT, NVR_CFG_REBOOT }));
    }

    TEST_F(RecorderSystemPanesTest, ResetSendsItsRebootOnlyAfterTheRecorderAcceptedIt)
    {
        auto* pane = openPane<NVRRestoreToFactoryViewController>(
            QStringLiteral("NVRRestoreToFactoryViewController"));
        // A marker value in an unrelated setting: it has to read back empty at the end, which
        // shows that the restore reached the stored settings.
        setValue(NVR_CFG_SMTP, "server", "mail.example");

        replyResult(NVR_CFG_RESTORE_FACTORY, ConfigAccess::Write, "-1");
        dialogs->answers = { kAnswerOk };
        pane->resetButton()->click();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts().last(), alertText("NVRRestore_Factory_Failed", nullptr));
        // The restore alone was sent: after the "-1" no reboot may follow. Nothing restarted, so
        // the second attempt needs no back().
        EXPECT_EQ(writes(), (std::vector<int> { NVR_CFG_RESTORE_FACTORY }));
        EXPECT_TRUE(host.notices.empty());

        simulated(kRecorder).clearConfigSteering();
        // Emptied so that the next comparison covers the second attempt alone, in its order:
        // restore first, then reboot.
        simulated(kRecorder).clearConfigRequests();
        dialogs->answers = { kAnswerOk };
        pane->resetButton()->click();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(writes(), (std::vector<int> { NVR_CFG_RESTORE_FACTORY, NVR_CFG_REBOOT }));
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].name, SVCNotice::kRestoreToFactory);
        EXPECT_EQ(host.notices[0].reloadWaitTime, 100);
        EXPECT_EQ(value(NVR_CFG_SMTP, "server"), "");
        // The count spans both attempts, so exactly one restart means that the refused reset
        // caused none.
        EXPECT_EQ(simulated(kRecorder).restartCount(), 1);
    }

} // namespace
} // namespace settingstest
