// The camera network panes inside the real settings sheet, made by class name from the
// compiled-in "IPC_Cfg" list, with the countdown shortened: an address write moves the
// camera and the sheet logs in at the new address stored in the database; a reboot takes
// the camera away and its online notices bring it back; a factory reset puts its records
// back and the sheet logs it out with reset.

#include "tests/settings/CameraPaneFixture.h"
#include "tests/settings/GatewayNotices.h"
#include "tests/settings/SheetFixture.h"

#include "admin/DeviceSettingSheetController.h"
#include "settings/camera/DDNSViewController.h"
#include "settings/camera/DeviceRebootViewController.h"
#include "settings/camera/EncodingParamViewController.h"
#include "settings/camera/IPViewController.h"
#include "settings/camera/OSDMaskViewController.h"
#include "settings/camera/PTZSpeedViewController.h"
#include "settings/camera/RestoreToFactoryViewController.h"
#include "settings/camera/editors/PrivacyCoverEditView.h"
#include "settings/camera/editors/PrivacyCoverEditWindowController.h"

#include <QTabWidget>
#include <QTreeWidget>

namespace settingstest {
namespace {

    using Notices = GatewayNotices;

    // Drives the whole settings sheet against a simulated camera instead of one pane alone. A test
    // opens the sheet, selects a pane by class name, queues the dialog answer and starts recording
    // notices, and only then sets off the action, because the answer has to be waiting when the
    // dialog asks. The outcome is then compared across the simulated camera's records and
    // counters, the notices sent and the sheet's own state.
    class CameraSheetTest : public SheetFixture<CameraPaneFixture> {
    protected:
        // Succeeds once the sheet is no longer reconnecting, its Done button is enabled again and
        // the requests have ended. It tells nothing about whether the camera was found. A sheet
        // that has not begun to reconnect also has reconnect() false, so a caller whose action
        // starts late must first wait for it to turn true.
        bool reconnected()
        {
            return kovtest::waitUntil([&] { return !sheet->reconnect() && sheet->doneBtn()->isEnabled(); },
                       std::chrono::seconds(20))
                && waitIdle();
        }
    };

    TEST_F(CameraSheetTest, TheNetworkPanesAreMadeByClassNameFromThePaneList)
    {
        openSheet(openCamera());
        QStringList shown;
        // The name comes from the meta-object of each pane really made, so a class name that led
        // to another class would show here.
        for (SettingViewController* pane : sheet->panes())
            shown.append(pane->metaObject()->className());
        // The network group's panes this build has, in list order; a camera without Wi-Fi
        // has no Wi-Fi pane.
        EXPECT_EQ(shown,
            (QStringList { "IPViewController", "PortViewController", "UPnPViewController",
                "P2PViewController", "DDNSViewController", "SmtpViewController", "FtpViewController",
                "OnvifSheetController" }));
        ASSERT_NE(selectPane<IPViewController>("IPViewController"), nullptr);
        EXPECT_TRUE(sheet->refreshBtn()->isVisible());
        EXPECT_TRUE(sheet->saveBtn()->isVisible());
        savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_IPViewController"));
        // The factory reset acts through a button of its own, so the sheet offers neither Refresh
        // nor Save for this pane.
        auto* reset = selectPane<RestoreToFactoryViewController>("RestoreToFactoryViewController");
        ASSERT_NE(reset, nullptr);
        EXPECT_FALSE(sheet->refreshBtn()->isVisible());
        EXPECT_FALSE(sheet->saveBtn()->isVisible());
        EXPECT_NE(selectPane<DeviceRebootViewController>("DeviceRebootViewController"), nullptr);
        savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_DeviceRebootViewController"));
        // The streamed text is printed only on failure and names the dialogs that came up.
        EXPECT_TRUE(dialogs->shown.empty()) << dialogs->messages().join(", ").toStdString();
    }

    TEST_F(CameraSheetTest, TheEncodingPaneAndThePtzSpeedPaneOfAPanTiltCamera)
    {
        openSheet(openCamera(kCamera));
        auto* encoding = selectPane<EncodingParamViewController>("EncodingParamViewController");
        ASSERT_NE(encoding, nullptr);
        EXPECT_GT(encoding->resolutionBtn(0)->count(), 0); // fetched when its tab was chosen
        EXPECT_TRUE(sheet->saveBtn()->isVisible());
        savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_EncodingParamViewController"));
        auto* speed = selectPane<PTZSpeedViewController>("PTZSpeedViewController");
        ASSERT_NE(speed, nullptr);
        EXPECT_EQ(speed->speedBtn()->currentText(), text("Normal"));
        savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_PTZSpeedViewController"));
        EXPECT_TRUE(dialogs->shown.empty()) << dialogs->messages().join(", ").toStdString();
        // The fixture holds one sheet at a time. The first is ended and destroyed before the
        // second camera's is opened, so the loop below reads the second camera's entries.
        sheet->done(1);
        sheet.reset();
        // A camera without pan and tilt has no PTZ group.
        openSheet(openCamera(kSecondCamera));
        // Goes through the sheet's whole list and not through panes(), so a PTZ item in a group
        // that was not selected would be found too.
        for (const auto& entry : sheet->entries()) {
            for (const auto& item : entry.items)
                EXPECT_NE(item.className, QStringLiteral("PTZSpeedViewController"));
        }
    }

    TEST_F(CameraSheetTest, AnAddressWriteMovesTheCameraAndTheSheetLogsInThere)
    {
        const auto device = openCamera();
        openSheet(device);
        auto* pane = selectPane<IPViewController>("IPViewController");
        ASSERT_NE(pane, nullptr);
        ASSERT_EQ(pane->ip()->text(), QStringLiteral("127.0.0.1"));
        pane->ip()->setText(QStringLiteral("127.0.0.2"));
        Notices reloads(GatewayNotifications::kDeviceReload);
        // One OK for the confirmation that save() brings up; it has to be queued first.
        dialogs->answers = { kAnswerOk };
        sheet->save();
        // The write takes a while, and until it is done reconnect() is still false. Without this
        // wait, reconnected() could return before the reconnection had started.
        ASSERT_TRUE(kovtest::waitUntil([&] { return sheet->reconnect(); }));
        ASSERT_TRUE(reconnected());
        // The database row and the sheet's record hold the new address; the login is there.
        const auto stored = KOVDatabase::sharedKOVDatabase().fetchDevices();
        // Must hold before stored[0] is read. It also shows that the move changed the existing row
        // and did not add a second one.
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0]->ip, QStringLiteral("127.0.0.2"));
        EXPECT_EQ(sheet->device()->ip, QStringLiteral("127.0.0.2"));
        EXPECT_EQ(simulated(kCamera).address(), "127.0.0.2");
        ASSERT_TRUE(kovtest::waitUntil([&] { return isOnline(*device); }));
        EXPECT_GE(simulated(kCamera).connectionCount(), 1);
        // One reload notice for the whole move, with the reset flag false; the factory reset test
        // expects the same notice with the flag true.
        ASSERT_EQ(reloads.all().size(), 1u);
        EXPECT_FALSE(reloads.all()[0].value(GatewayNotifications::kReset).toBool());
        // The pane reads through the new login.
        simulated(kCamera).clearConfigRequests();
        // With the request log just emptied, the single entry expected below can only come from
        // this refresh.
        sheet->refresh();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(requests(), QStringList { "read 9" });
        EXPECT_EQ(pane->ip()->text(), QStringLiteral("127.0.0.2"));
        // The alert is compared as title, separator and text. Nothing follows the separator, so
        // the confirmation carries a title alone, and it is the only dialog of the whole test.
        EXPECT_EQ(alerts(), QStringList { text("IP_Alert_Title") + QStringLiteral(" / ") });
    }

    TEST_F(CameraSheetTest, ARebootTakesTheCameraAwayAndTheOnlineNoticesBringItBack)
    {
        // Away for longer than the shortened countdown: the new login after it finds no camera.
        simulated(kCamera).setRestartTime(std::chrono::seconds(60));
        const auto device = openCamera();
        openSheet(device);
        auto* pane = selectPane<DeviceRebootViewController>("DeviceRebootViewController");
        ASSERT_NE(pane, nullptr);
        Notices online(GatewayNotifications::kDeviceOnlineStateDidChange);
        dialogs->answers = { kAnswerOk };
        pane->reBootButton()->click();
        // Succeeds although the camera is still away: the countdown and the login attempt have
        // ended, which is all it waits for. The restart time of 60 seconds is also longer than its
        // limit of 20, so the camera cannot return by itself in the meantime.
        ASSERT_TRUE(reconnected());
        EXPECT_EQ(simulated(kCamera).restartCount(), 1);
        EXPECT_FALSE(isOnline(*device));
        // back() on an empty list is undefined, so the test stops here if no notice came.
        ASSERT_FALSE(online.states().empty());
        EXPECT_FALSE(online.states().back());
        // Back on the network, the next online test finds it: the sheet follows the notice.
        QStringList tips;
        // Connected only after the countdown, so the tips collected are those of the return and
        // not those of the reconnection before it.
        QObject::connect(sheet.get(), &DeviceSettingSheetController::tipsDidChange, sheet.get(),
            [&tips](const QString& t) { tips.append(t); });
        simulated(kCamera).setOnline(true);
        center->testOnlineUseDevice(device.get());
        ASSERT_TRUE(kovtest::waitUntil([&] { return tips.contains(text("DeviceSetting_Reconnected")); }))
            << tips.join(", ").toStdString();
        EXPECT_TRUE(isOnline(*device));
        // The camera came back through the notice alone, without the sheet entering another
        // reconnection.
        EXPECT_FALSE(sheet->reconnect());
        EXPECT_TRUE(online.states().back());
    }

    TEST_F(CameraSheetTest, AFactoryResetRestoresTheRecordsAndLogsOutWithReset)
    {
        // No time away, unlike in the reboot test, so the login after the countdown finds the
        // camera.
        simulated(kCamera).setRestartTime(std::chrono::milliseconds(0));
        // Changes the camera's own record and not a blank one, so the factory name stays in it.
        // Each value set here differs from what the reset is to leave: 1 against 0, 3 against 0, a
        // host against an empty text.
        DDNSConfig ddns = record<DDNSConfig>(NET_CFG_DDNS);
        ddns.isEnable = 1;
        ddns.ddnsServer = 3;
        std::strcpy(ddns.hostName, "cam.no-ip.org");
        setRecord(NET_CFG_DDNS, ddns);
        const auto device = openCamera();
        openSheet(device);
        auto* ddnsPane = selectPane<DDNSViewController>("DDNSViewController");
        ASSERT_NE(ddnsPane, nullptr);
        // Proves that the record was in place before the reset; otherwise the empty values at the
        // end would mean nothing.
        EXPECT_EQ(ddnsPane->hostName()->text(), QStringLiteral("cam.no-ip.org"));
        auto* pane = selectPane<RestoreToFactoryViewController>("RestoreToFactoryViewController");
        ASSERT_NE(pane, nullptr);
        Notices reloads(GatewayNotifications::kDeviceReload);
        dialogs->answers = { kAnswerOk };
        pane->resetButton()->click();
        ASSERT_TRUE(reconnected());
        ASSERT_EQ(reloads.all().size(), 1u);
        EXPECT_TRUE(reloads.all()[0].value(GatewayNotifications::kReset).toBool());
        EXPECT_EQ(simulated(kCamera).restartCount(), 1);
        // Read from the camera after the reset: the settings are back at zero and empty, while the
        // factory name is still there.
        const DDNSConfig restored = record<DDNSConfig>(NET_CFG_DDNS);
        EXPECT_EQ(restored.isEnable, 0);
        EXPECT_EQ(restored.ddnsServer, 0);
        EXPECT_STREQ(restored.hostName, "");
        EXPECT_STREQ(restored.factoryDDNS, "sn-lobby-1.ddns.kov-devices.example");
    }

    // A camera of model 5100 (with a privacy-zone pane) and one of model 1030 (without).
    class PrivacySheetTest : public CameraSheetTest {
    protected:
        // openCamera() takes the position in this list: 0 is "Gate" and 1 is "Shed". They share an
        // address and differ in MAC.
        std::string deviceSet() const override
        {
            return R"({ "devices": [
                { "kind": "camera", "name": "Gate", "model": 5100, "address": "127.0.0.1", "mac": "0012CC000601" },
                { "kind": "camera", "name": "Shed", "model": 1030, "address": "127.0.0.1", "mac": "0012CC000602" }
            ] })";
        }
    };

    TEST_F(PrivacySheetTest, AMaskDrawnInTheEditorReachesTheCameraAndComesBack)
    {
        // The explicit type fixes the size of the record written at four bytes.
        setRecord(NET_CFG_PRIVACY_MASK_ENABLE, std::int32_t(1));
        openSheet(openCamera(0));
        auto* pane = selectPane<OSDMaskViewController>("OSDMaskViewController");
        ASSERT_NE(pane, nullptr);
        ASSERT_FALSE(pane->privacyCoverEditBtn()->isHidden());
        pane->privacyCoverEditBtn()->click();
        PrivacyCoverEditWindowController* editor = pane->pcewc();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(kovtest::waitUntil([&] { return editor->isVisible(); }));
        PrivacyCoverEditView* view = editor->privacyCoverEditView();
        // Fractions of the view keep the drag inside it at whatever size it has. In a view of 400
        // by 300 it runs from (120, 90) to (280, 180).
        const QPointF from(view->width() * 0.3, view->height() * 0.3);
        const QPointF to(view->width() * 0.7, view->height() * 0.6);
        widgettest::drag(view, from, to);
        editor->doneButton()->click();
        // A copy, because osdMaskArea() gives access to the pane's own area, which is blanked
        // further down.
        const OsdMaskArea drawn = pane->osdMaskArea();
        // An empty area would make the comparisons below pass without anything having been drawn.
        ASSERT_GT(drawn.x2[0] - drawn.x1[0], 0);
        sheet->saveBtn()->click();
        ASSERT_TRUE(waitIdle());
        const OsdMaskArea stored = record<OsdMaskArea>(NET_CFG_PRIVACY_MASK_AREA);
        EXPECT_EQ(std::memcmp(&stored, &drawn, sizeof drawn), 0);
        // Blanks the pane's area, so the match after the refresh can only come from the camera.
        pane->setOsdMaskArea(OsdMaskArea {});
        sheet->refreshBtn()->click();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(std::memcmp(&pane->osdMaskArea(), &drawn, sizeof drawn), 0);
        savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_OSDMaskViewController"));
        EXPECT_TRUE(dialogs->shown.empty()) << dialogs->messages().join(", ").toStdString();
        sheet->done(1);
        sheet.reset();

        openSheet(openCamera(1));
        for (const auto& entry : sheet->entries()) {
            for (const auto& item : entry.items)
                EXPECT_NE(item.className, QStringLiteral("OSDMaskViewController"));
        }
    }

} // namespace
} // namespace settingstest
