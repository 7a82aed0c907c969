// The recorder's firmware pane over the simulated recorder: the camera rows (enabled and
// connected cameras only, none above 12 channels), the camera mode withheld from a
// "QR4420XA" and when the device record cannot be read, the channel mask of the chosen
// camera and the rows that cannot be upgraded, the camera's result in its own row, and the
// recorder's own upgrade: the restart wait and the new version after a good file, a failure
// at once for a bad file or a path too long for its buffer; an upgrade under way keeps its
// mode when the view is shown again.

#include "tests/settings/RestartWaitFixture.h"

#include "settings/recorder/NVRUpgradeViewController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace settingstest {
namespace {

    // Opens the firmware pane on one of three simulated recorders, drives its modes, table and
    // file fields, and compares what it shows with what the recorder received. An enumerator is
    // the position of a recorder in the JSON set below, so the two must keep the same order.
    // Values and failures are planted before the step that reads them, and waitIdle() lets the
    // pane's requests finish before results are checked. Checks made ahead of that wait look at
    // the pane while an upgrade runs.
    enum UpgradeRecorder : size_t { kCamerasRecorder, kNoCameraUpgrade, kManyChannels };

    // The first recorder has no channel 1 and an offline channel 2, so table rows and channel
    // numbers differ. The other two hold one usable camera each, so a withheld mode or an empty
    // table comes from the model or from the 13 channels, one above the limit, and not from a lack
    // of cameras.
    const char* kUpgradeSet = R"({ "devices": [
        { "kind": "recorder", "name": "Back office", "modelName": "QR4420XB", "address": "127.0.0.1",
          "mac": "0012CC100001", "serial": "SN-NVR-1", "channels": 8,
          "cameras": [ { "channel": 0, "name": "Door", "address": "127.0.0.1" },
                       { "channel": 2, "name": "Off", "address": "127.0.0.1", "connected": false },
                       { "channel": 3, "name": "Yard", "address": "127.0.0.1" },
                       { "channel": 4, "name": "Old", "address": "127.0.0.1" } ] },
        { "kind": "recorder", "name": "Small", "modelName": "QR4420XA", "address": "127.0.0.1",
          "mac": "0012CC100002", "serial": "SN-NVR-2", "channels": 8,
          "cameras": [ { "channel": 0, "name": "Door", "address": "127.0.0.1" } ] },
        { "kind": "recorder", "name": "Large", "modelName": "QR2260XC", "address": "127.0.0.1",
          "mac": "0012CC100003", "serial": "SN-NVR-3", "channels": 13,
          "cameras": [ { "channel": 0, "name": "Door", "address": "127.0.0.1" } ] }
    ] })";

    class RecorderUpgradePaneTest : public RestartWaitFixture {
    protected:
        std::string deviceSet() const override { return kUpgradeSet; }
        size_t restartingRecorder() const override { return kCamerasRecorder; }
        void SetUp() override
        {
            RestartWaitFixture::SetUp();
            // Channel 4's camera is of a kind the recorder cannot upgrade.
            setValue(NVR_CFG_CHANNEL_INFO, "vid", "0", 4);
        }

        // Returns the pane idle, with its first requests answered. A wait that times out is only
        // an EXPECT, because ASSERT cannot be used in a function that returns a value; the test
        // then goes on with the pane as it is.
        NVRUpgradeViewController* shown(size_t index = kCamerasRecorder)
        {
            auto* pane
                = openPane<NVRUpgradeViewController>(QStringLiteral("NVRUpgradeViewController"), index);
            pane->viewDidAppear();
            EXPECT_TRUE(waitIdle());
            return pane;
        }
        // The camera mode with its rows.
        bool cameras(NVRUpgradeViewController* pane)
        {
            // In Qt, click() on a disabled button does nothing and the wait after it could still
            // succeed, so a mode that is not offered has to be reported here.
            if (!pane->radioIPCUpgrade()->isEnabled())
                return false;
            pane->radioIPCUpgrade()->click();
            return waitIdle();
        }
        static QStringList channelsOf(const NVRUpgradeViewController* pane)
        {
            QStringList channels;
            for (const auto& row : pane->rows())
                channels << row.channel;
            return channels;
        }
    };

    TEST_F(RecorderUpgradePaneTest, TheCameraRowsAndTheModesTheRecorderOffers)
    {
        auto* pane = shown();
        EXPECT_EQ(pane->option(), 0u);
        // The recorder mode first.
        EXPECT_TRUE(pane->radioBtnNVRUpgrade()->isChecked());
        EXPECT_TRUE(pane->btnNVRUpgrade()->isEnabled());
        EXPECT_FALSE(pane->tableView()->isEnabled() || pane->btnIPCUpgrade()->isEnabled());
        ASSERT_TRUE(cameras(pane));
        // Channel 1 has no camera, channel 2's is offline.
        EXPECT_EQ(channelsOf(pane), (QStringList { "0", "3", "4" }));
        EXPECT_EQ(pane->tableView()->rowCount(), 3);
        // Row 1 is channel 3, not channel 1: the rows have no gaps for the channels left out.
        EXPECT_EQ(pane->tableView()->item(1, NVRUpgradeViewController::ColumnDevName)->text(), "Yard");
        EXPECT_EQ(pane->tableView()->item(1, NVRUpgradeViewController::ColumnAppVer)->text(), "V2.0.0");
        EXPECT_EQ(pane->tableView()->horizontalHeaderItem(NVRUpgradeViewController::ColumnSysVer)->text(),
            text("sysVer"));
        EXPECT_FALSE(pane->btnNVRUpgrade()->isEnabled());
        savePicture(pane, QStringLiteral("NVRUpgradeViewController-cameras"));

        // Showing the view again: the recorder mode, no camera chosen.
        pane->tableView()->selectRow(1);
        // The mask has the bit of the row's channel set: 1 << 3 = 8.
        EXPECT_EQ(pane->channelMask(), 8);
        pane->viewDidAppear();
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(pane->radioBtnNVRUpgrade()->isChecked());
        EXPECT_EQ(pane->channelMask(), -1);
        EXPECT_TRUE(pane->rows().empty());

        const struct {
            const char* what;
            size_t recorder;
            bool failDeviceRecord;
            bool offered;
            int rows;
        } cases[] = {
            { "QR4420XA", kNoCameraUpgrade, false, false, 0 },
            { "a device record that cannot be read", kCamerasRecorder, true, false, 0 },
            { "13 channels", kManyChannels, false, true, 0 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // The failure has to be in place before shown(), which is where the pane reads the
            // device record.
            if (c.failDeviceRecord)
                simulated(c.recorder).setFailure(kov::wire::Operation::GetDevInfo, NET_RET_SYSTEM_BUSY);
            auto* other = shown(c.recorder);
            EXPECT_EQ(other->radioIPCUpgrade()->isEnabled(), c.offered);
            if (c.offered) {
                ASSERT_TRUE(cameras(other));
                EXPECT_EQ(int(other->rows().size()), c.rows);
                // No channel record was asked for, so the table is empty because of the channel
                // count and not because answers were filtered out.
                EXPECT_EQ(countOf(NVR_CFG_CHANNEL_INFO, false, c.recorder), 0);
            }
            simulated(c.recorder).setFailure(kov::wire::Operation::GetDevInfo, 0);
        }
        EXPECT_TRUE(alerts().isEmpty());
    }

    TEST_F(RecorderUpgradePaneTest, ACameraIsUpgradedByItsChannelMaskAndItsResultShowsInItsRow)
    {
        auto* pane = shown();
        // A channel number outside the recorder's channels is not another camera's.
        setValue(NVR_CFG_CHANNEL_INFO, "chnnl", "35", 3);
        ASSERT_TRUE(cameras(pane));
        ASSERT_EQ(channelsOf(pane), (QStringList { "0", "35", "4" }));
        pane->tableView()->selectRow(1);
        EXPECT_EQ(pane->upgradeResult()->text(), text("CannotUpgrade"));
        // The recorder has 8 channels, so 35 gets no mask. A plain 32-bit shift by 35 is undefined
        // and on common processors acts as a shift by 35 - 32 = 3, which would give 8, the mask of
        // the real channel 3.
        EXPECT_EQ(pane->channelMask(), -1);
        setValue(NVR_CFG_CHANNEL_INFO, "chnnl", "3", 3);
        // Leaving the camera mode and entering it again loads the rows anew, so that row 1 carries
        // channel 3 for the rest of the test.
        pane->radioBtnNVRUpgrade()->click();
        ASSERT_TRUE(cameras(pane));
        const QString firmware = file(QStringLiteral("camera.bin"), QByteArray(5000, 'c'));

        // Nothing chosen: the file first, then the camera.
        pane->IPCUpgrade();
        // File and camera are both missing here and the message names the file, which shows the
        // order of the two checks.
        EXPECT_EQ(pane->upgradeResult()->text(), text("NoneFile"));
        pane->textIPCUpgradeFilePath()->setText(firmware);
        pane->IPCUpgrade();
        EXPECT_EQ(pane->upgradeResult()->text(), text("NoneIPCSelected"));
        EXPECT_TRUE(closeEnabled() && pane->btnIPCUpgrade()->isEnabled());

        // "vid" 0: not upgradable, and no mask stays chosen.
        pane->tableView()->selectRow(0);
        // Channel 0 gives 1 << 0 = 1. A valid mask is chosen first so that the -1 after row 2
        // proves it was dropped; a mask left at 1 would send the firmware to channel 0.
        EXPECT_EQ(pane->channelMask(), 1);
        pane->tableView()->selectRow(2);
        EXPECT_EQ(pane->upgradeResult()->text(), text("CannotUpgrade"));
        EXPECT_EQ(pane->channelMask(), -1);
        EXPECT_FALSE(pane->btnIPCUpgrade()->isEnabled());
        // Choosing a camera that cannot be upgraded also empties the file field, so the path is
        // entered again before the next upgrade.
        EXPECT_TRUE(pane->textIPCUpgradeFilePath()->text().isEmpty());
        pane->tableView()->clearSelection();
        EXPECT_EQ(pane->channelMask(), -1);
        EXPECT_EQ(pane->selectedRow(), -1);

        // Channel 3: mask 8.
        pane->tableView()->selectRow(1);
        pane->textIPCUpgradeFilePath()->setText(firmware);
        pane->IPCUpgrade();
        // Read before any wait: closing is blocked as soon as IPCUpgrade() returns, not when the
        // recorder answers.
        EXPECT_FALSE(closeEnabled());
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(simulated(kCamerasRecorder).upgrades().size(), 1u);
        EXPECT_EQ(simulated(kCamerasRecorder).upgrades()[0].channelMask, 8u);
        EXPECT_EQ(pane->tableView()->item(1, NVRUpgradeViewController::ColumnResult)->text(),
            text("UpgradeSuccess"));
        EXPECT_TRUE(pane->tableView()->item(0, NVRUpgradeViewController::ColumnResult)->text().isEmpty());
        EXPECT_TRUE(closeEnabled());

        // A refused upgrade shows in the camera's own row.
        simulated(kCamerasRecorder).setFailure(kov::wire::Operation::UpgradeIpc, NET_RET_PARAMETER_ERROR);
        // The path is not set again: choosing an upgradable row leaves the file field as it was
        // after the last upgrade.
        pane->tableView()->selectRow(0);
        pane->IPCUpgrade();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(pane->tableView()->item(0, NVRUpgradeViewController::ColumnResult)->text(),
            text("UpgradeFailed"));
        EXPECT_EQ(pane->tableView()->item(1, NVRUpgradeViewController::ColumnResult)->text(),
            text("UpgradeSuccess"));
        savePicture(pane, QStringLiteral("NVRUpgradeViewController-results"));
        EXPECT_TRUE(alerts().isEmpty());
    }

    TEST_F(RecorderUpgradePaneTest, ARecorderThatUpgradesNoCamerasKeepsTheCameraModeOffAfterItsOwnUpgrade)
    {
        auto* pane = shown(kNoCameraUpgrade);
        ASSERT_FALSE(pane->radioIPCUpgrade()->isEnabled());
        pane->textNVRUpgradeFilePath()->setText(file(QStringLiteral("bad.bin"), QByteArray(3000, 'b')));
        pane->NVRUpgradeStartup();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(pane->upgradeResult()->text(), text("UpgradeFailed"));
        EXPECT_TRUE(pane->btnNVRUpgrade()->isEnabled());
        // The end of an upgrade turns controls back on, but the camera mode has to follow what the
        // recorder offers; switching everything on would open it for this model.
        EXPECT_FALSE(pane->radioIPCUpgrade()->isEnabled());
    }

    TEST_F(RecorderUpgradePaneTest, TheRecordersOwnUpgradeWaitsForItsReturn)
    {
        auto* pane = shown();
        pane->NVRUpgradeStartup();
        EXPECT_EQ(pane->upgradeResult()->text(), text("NoneFile"));

        // Refused at once, without a wait: a file of no known kind, a path too long.
        const struct {
            const char* what;
            QString path;
            // How many firmware requests may reach the recorder: a file with wrong contents is
            // sent and refused there, while the path of 1 + 1023 = 1024 bytes is stopped before a
            // request is made.
            int firmwareRequests;
        } refused[] = {
            { "a bad file", file(QStringLiteral("bad.bin"), QByteArray(3000, 'b')), 1 },
            { "a patch", file(QStringLiteral("patch.bin"), "KOV-PATCH fix1\nxxxx"), 1 },
            { "a path of 1024 bytes", QStringLiteral("/") + QString(1023, QLatin1Char('a')), 0 },
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.what);
            simulated(kCamerasRecorder).clearConfigRequests();
            pane->textNVRUpgradeFilePath()->setText(c.path);
            pane->NVRUpgradeStartup();
            // Even a start that is bound to fail locks the pane first; the result and the
            // unlocking are seen only after the wait.
            EXPECT_FALSE(closeEnabled());
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(pane->upgradeResult()->text(), text("UpgradeFailed"));
            EXPECT_FALSE(pane->isBusy());
            EXPECT_TRUE(closeEnabled() && pane->btnNVRUpgrade()->isEnabled());
            EXPECT_EQ(countOf(NVR_CFG_UPGRADE, true), c.firmwareRequests);
        }
        EXPECT_EQ(simulated(kCamerasRecorder).restartCount(), 0);

        pane->textNVRUpgradeFilePath()->setText(
            file(QStringLiteral("nvr.bin"), "KOV-FIRMWARE V7.7.7\nfirmware"));
        pane->NVRUpgradeStartup();
        // waitIdle() would not do here, because the pane stays busy through the restart. The
        // countdown text marks the point where the file was accepted and the recorder's return is
        // awaited.
        ASSERT_TRUE(
            kovtest::waitUntil([pane] { return pane->upgradeResult()->text().startsWith(text("Counter")); },
                std::chrono::seconds(20)));
        EXPECT_TRUE(pane->isBusy());
        EXPECT_FALSE(
            closeEnabled() || pane->btnNVRUpgrade()->isEnabled() || pane->radioIPCUpgrade()->isEnabled());
        // Mid-wait, showing the view and the camera mode change nothing.
        pane->viewDidAppear();
        // The camera radio button is disabled by now, so the mode is requested directly to check
        // that the pane itself refuses the change.
        pane->upgradeChoose(1);
        EXPECT_TRUE(pane->radioBtnNVRUpgrade()->isChecked());
        EXPECT_FALSE(pane->btnNVRUpgrade()->isEnabled() || closeEnabled());
        savePicture(pane, QStringLiteral("NVRUpgradeViewController-waiting"));
        ASSERT_TRUE(kovtest::waitUntil([pane] { return !pane->isBusy(); }, std::chrono::seconds(20)));
        EXPECT_EQ(pane->upgradeResult()->text(), text("UpgradeSuccess"));
        EXPECT_TRUE(
            closeEnabled() && pane->btnNVRUpgrade()->isEnabled() && pane->radioIPCUpgrade()->isEnabled());
        EXPECT_EQ(simulated(kCamerasRecorder).restartCount(), 1);
        // The version stands in the first line of the firmware file, so the simulated recorder
        // must have received the contents of the file.
        EXPECT_EQ(value(NVR_CFG_DEVICE_INFO, "firmwareVersion"), "V7.7.7");
        EXPECT_TRUE(alerts().isEmpty());
    }

} // namespace
} // namespace settingstest
