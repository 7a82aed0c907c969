// The settings sheet's outline and tabs: panes made per group with the sheet's device and
// host, the buttons each pane chooses, fetching on selection, clicks only while the sheet
// is idle, and answers of replaced panes dropped.

#include "tests/admin/SheetFixture.h"

namespace admintest {
namespace {

    TEST_F(SheetTest, AGroupsPanesGetTheDeviceAndTheSheetAndOnlyTheFirstTabFetches)
    {
        const auto device = openedDevice(kCam3500);
        openSheet(device);
        EXPECT_EQ(groups(), (QStringList { "Network", "Video", "PTZ", "Storage", "System" }));
        ASSERT_EQ(sheet->sourceview()->currentItem(), sheet->sourceview()->topLevelItem(0));
        EXPECT_EQ(tabs(), (QStringList { "Address", "Wi-Fi", "State", "Reboot" }));
        for (SettingViewController* pane : sheet->panes()) {
            // The opener's record itself, never a copy.
            EXPECT_EQ(pane->device().get(), device.get());
            EXPECT_EQ(pane->delegate(), static_cast<SVCDelegate*>(sheet.get()));
            EXPECT_EQ(&pane->dispatchCenter(), center.get());
        }
        EXPECT_EQ(log.fetches, (std::map<QString, int> { { "Address", 1 } }));
        ASSERT_TRUE(panesIdle());
        EXPECT_EQ(log.applied[QStringLiteral("Address")], 1);
        EXPECT_EQ(log.shown.back(), QStringLiteral("Cam 3500"));
        // The base fetch cached the camera's model.
        EXPECT_EQ(sheet->panes()[0]->model(), 3500);
        EXPECT_TRUE(dialogs->shown.empty());
        savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_camera_network"));
    }

    TEST_F(SheetTest, ThePaneOnTheSelectedTabChoosesTheButtons)
    {
        const auto device = openedDevice(kCam3500);
        openSheet(device);
        const struct {
            int tab;
            const char* label;
            bool refresh;
            bool save;
        } cases[]
            = { { 2, "State", true, false }, { 3, "Reboot", false, false }, { 0, "Address", true, true } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            sheet->tabView()->setCurrentIndex(c.tab);
            EXPECT_EQ(sheet->tabView()->tabText(c.tab), QLatin1String(c.label));
            EXPECT_EQ(!sheet->refreshBtn()->isHidden(), c.refresh);
            EXPECT_EQ(!sheet->saveBtn()->isHidden(), c.save);
            ASSERT_TRUE(panesIdle());
        }
        // Selecting a tab again fetches again; Refresh fetches and Save pushes the selected pane.
        EXPECT_EQ(log.fetches[QStringLiteral("Address")], 2);
        sheet->refreshBtn()->click();
        ASSERT_TRUE(panesIdle());
        sheet->saveBtn()->click();
        ASSERT_TRUE(panesIdle());
        EXPECT_EQ(log.fetches[QStringLiteral("Address")], 3);
        EXPECT_EQ(log.pushes[QStringLiteral("Address")], 1);
        EXPECT_EQ(log.applied[QStringLiteral("Address")], 4);
    }

    TEST_F(SheetTest, AnotherGroupMakesNewPanesWithoutFetchingTheOldOnes)
    {
        const auto device = openedDevice(kCam3500);
        openSheet(device);
        // The third tab is the selected one when the group changes.
        sheet->tabView()->setCurrentIndex(2);
        ASSERT_TRUE(panesIdle());
        const auto before = log.fetches;
        QPointer<SettingViewController> old = sheet->panes()[0];
        // A pane that took the close button and goes with its group leaves the sheet closable.
        old->delegate()->btnClose()->setEnabled(false);
        selectGroup(1);
        EXPECT_TRUE(old.isNull());
        EXPECT_TRUE(sheet->btnClose()->isEnabled());
        EXPECT_EQ(tabs(), (QStringList { "Encoding" }));
        auto expected = before;
        ++expected[QStringLiteral("Encoding")];
        EXPECT_EQ(log.fetches, expected);
        EXPECT_EQ(log.alive, 1);

        // The first group again: new panes (unsaved edits are gone), and a new fetch.
        const int made = log.made;
        selectGroup(0);
        EXPECT_EQ(log.made, made + 4); // the Wi-Fi pane is a test pane too
        EXPECT_EQ(log.fetches[QStringLiteral("Address")], before.at(QStringLiteral("Address")) + 1);
        // No selection changes nothing.
        sheet->sourceview()->clearSelection();
        EXPECT_EQ(sheet->tabView()->count(), 4);
        ASSERT_TRUE(panesIdle());
    }

    TEST_F(SheetTest, ClicksReachThePanesOnlyWhileTheSheetIsIdleAndNotReconnecting)
    {
        const auto device = openedDevice(kCam3500);
        openSheet(device);
        ASSERT_TRUE(panesIdle());
        ASSERT_TRUE(widgettest::showActive(sheet.get()));
        TestPane* address = pane(0);
        ASSERT_NE(address, nullptr);
        const struct {
            const char* state;
            bool idle;
            bool reconnecting;
            bool clickPasses;
        } cases[] = {
            { "idle", true, false, true },
            { "busy", false, false, false },
            { "reconnecting", true, true, false },
            { "busy and reconnecting", false, true, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.state);
            sheet->setActivity(c.idle);
            sheet->setReconnect(c.reconnecting);
            const int clicks = log.clicks[QStringLiteral("Address")];
            widgettest::click(address->button, address->button->rect().center());
            EXPECT_EQ(log.clicks[QStringLiteral("Address")] - clicks, c.clickPasses ? 1 : 0);
            EXPECT_EQ(sheet->indicator()->isVisible(), !c.idle);
            EXPECT_EQ(sheet->reconnectIndicator()->isVisible(), c.reconnecting);
            // Refresh and Save act on the pane: not while it is busy or the device reconnects.
            EXPECT_EQ(sheet->refreshBtn()->isEnabled(), c.clickPasses);
            EXPECT_EQ(sheet->saveBtn()->isEnabled(), c.clickPasses);
            if (!c.idle && c.reconnecting)
                savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_busy_reconnecting"));
        }
    }

    TEST_F(SheetTest, ReplacingBusyPanesClearsTheBusyStateAndDropsTheirSlowAnswers)
    {
        // Groups of this camera: Network (Address, State, Reboot), Video, PTZ, Storage (empty), System.
        const auto device = openedDevice(kCam5000);
        openSheet(device);
        ASSERT_TRUE(panesIdle());
        simulated(kCam5000).setDelay(kov::wire::Operation::GetConfig, std::chrono::milliseconds(400));
        // The State pane starts a slow read: the sheet is busy.
        sheet->tabView()->setCurrentIndex(1);
        EXPECT_FALSE(sheet->activity());
        EXPECT_TRUE(sheet->indicator()->isVisible());
        // A group without panes replaces it while its read still runs: the sheet is idle at once,
        // although the old pane's "idle again" never comes.
        selectGroup(3);
        EXPECT_TRUE(sheet->activity());
        EXPECT_FALSE(sheet->indicator()->isVisible());

        // A group whose pane reads too: busy with the new read; its answer frees the sheet, the
        // replaced pane's is dropped.
        selectGroup(0);
        sheet->tabView()->setCurrentIndex(1);
        selectGroup(4);
        EXPECT_EQ(tabs(), (QStringList { "Time" }));
        EXPECT_FALSE(sheet->activity());
        ASSERT_TRUE(panesIdle());
        EXPECT_TRUE(sheet->activity());
        EXPECT_EQ(log.applied.count(QStringLiteral("State")), 0u);
        EXPECT_EQ(log.applied[QStringLiteral("Time")], 1);

        // An answer that comes after the sheet ended reaches nothing and shows nothing.
        selectGroup(0);
        const int applied = log.applied[QStringLiteral("Address")];
        simulated(kCam5000).setFailure(kov::wire::Operation::GetConfig, NET_RET_SYSTEM_BUSY);
        sheet->doneBtn()->click();
        EXPECT_TRUE(sheet->hasEnded());
        ASSERT_TRUE(panesIdle());
        EXPECT_EQ(log.applied[QStringLiteral("Address")], applied);
        EXPECT_TRUE(dialogs->shown.empty());
        simulated(kCam5000).setDelay(kov::wire::Operation::GetConfig, std::chrono::milliseconds(0));
        simulated(kCam5000).setFailure(kov::wire::Operation::GetConfig, 0);
    }

    TEST_F(SheetTest, AClosingPaneAndTheCloseButtonEndTheSheetWithOne)
    {
        const auto device = openedDevice(kNvrNoName);
        for (const char* how : { "pane", "close button", "escape" }) {
            SCOPED_TRACE(how);
            openSheet(device);
            ASSERT_TRUE(panesIdle());
            int result = -1;
            QObject::connect(
                sheet.get(), &QDialog::finished, sheet.get(), [&result](int code) { result = code; });
            if (QLatin1String(how) == QLatin1String("pane"))
                sheet->panes()[0]->closeView();
            else if (QLatin1String(how) == QLatin1String("close button"))
                sheet->btnClose()->click();
            else
                sheet->reject();
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(sheet->hasEnded());
            // Panes of an ended sheet no longer reach it.
            EXPECT_EQ(sheet->panes()[0]->delegate(), nullptr);
            closeSheet();
        }
        // Panes disable the close button through their host.
        openSheet(device);
        ASSERT_EQ(sheet->panes()[0]->delegate()->btnClose(), sheet->btnClose());
        sheet->closeBtnEnabled(0);
        EXPECT_FALSE(sheet->btnClose()->isEnabled());
        sheet->closeBtnEnabled(1);
        EXPECT_TRUE(sheet->btnClose()->isEnabled());
        ASSERT_TRUE(panesIdle());
    }

} // namespace
} // namespace admintest
