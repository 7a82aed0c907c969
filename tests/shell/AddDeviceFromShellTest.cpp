// The program's add-device action and its device place over simulated devices in this process: Add
// Device opens the sheet on the main window, a stored device is announced once and listed once with
// its channels; the device place opens the connection settings of a selected device for
// administrators and stores what the sheet accepted.

#include "tests/shell/ShellFixture.h"

#include "admin/AddDeviceSheetController.h"
#include "admin/DeviceConnectionSettingSheetController.h"
#include "admin/ModifyLoginInfoSheetController.h"
#include "core/model/DatabaseOperation.h"
#include "core/shell/DeviceListTabController.h"
#include "libplay/recording/RecordingNotifications.h"
#include "platform/foundation/NotificationCenter.h"

#include <QAction>
#include <QTableWidget>
#include <QTreeWidget>

namespace shelltest {
namespace {

    // Takes one simulated recorder through the program, from the add-device sheet into the
    // database and the device tree, and from there into the connection settings. The first test
    // follows a single record all the way: the sheet stores it, a database notification announces
    // it, the tree lists it, and a rename in the connection sheet comes back by the same route.
    // The second test writes its record straight to the database and looks only at who may open
    // the connection settings. The name, mac and channel count in this set reappear in the row
    // texts the first test expects.
    const char* kShellSet = R"({
    "devices": [
        { "kind": "recorder", "name": "Shed", "address": "127.0.0.1", "mac": "0012AB0000B7", "channels": 4 }
    ]
})";

    class AddDeviceFromShellTest : public ShellOverSimulatorTest {
    protected:
        AddDeviceFromShellTest()
            : ShellOverSimulatorTest(kShellSet)
        {
        }

        QTreeWidget* deviceList() const { return shell->mainWindow()->findChild<QTreeWidget*>(); }
        DeviceListTabController* devicePlace()
        {
            // The cast gives null when the tab under tag 1 is of another type, so callers assert
            // the result before using it.
            return dynamic_cast<DeviceListTabController*>(shell->existingTabMVC(1));
        }
    };

    TEST_F(AddDeviceFromShellTest, AddDeviceStoresTheDeviceAndThePlaceListsItOnceWithItsChannels)
    {
        // Entry 0 is expected to be the add and entry 1 the rename. It is declared before the
        // observer, whose callback writes to it by reference, so it is destroyed after the
        // observer.
        std::vector<std::pair<unsigned, std::shared_ptr<CDevice>>> announced;
        // Observing starts before the login, so the later count of exactly one also shows that
        // starting up announces no change of its own.
        NotificationObserver observer(
            QString::fromLatin1(kDatabaseChangedNotification), nullptr, [&](const Notification& n) {
                // A missing key would arrive here as operation 0 or as a null device, which is why
                // the device is asserted before its children are read.
                announced.emplace_back(n.userInfo.value(QString::fromLatin1(kDatabaseOperationKey)).toUInt(),
                    n.userInfo.value(QString::fromLatin1(kDatabaseDeviceKey))
                        .value<std::shared_ptr<CDevice>>());
            });
        startAndLogIn();
        shell->mainWindow()->action(KOVMainWindow::Action::AddDevice)->trigger();
        AddDeviceSheetController* sheet = shell->addDeviceSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->parentWidget(), shell->mainWindow());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(sheet->isVisible());
        shell->addDevice(nullptr); // one sheet at a time
        EXPECT_EQ(shell->addDeviceSheet(), sheet);

        // Discovery answers some time after the sheet opens; the set holds one device, so exactly
        // one entry is awaited before row 0 is selected.
        ASSERT_TRUE(kovtest::waitUntil([&] { return sheet->discoveries().size() == 1; }));
        sheet->discoveryList()->selectRow(0);
        EXPECT_EQ(sheet->deviceNameTF()->text(), QStringLiteral("Shed"));
        // The answer has to be queued before the add button is clicked, because the click brings
        // up the dialog that asks for a new password. The cast is to a reference, so any other
        // dialog throws instead of being filled in by mistake.
        dialogs->dialogAnswers.push_back([](QDialog& dialog) {
            auto& change = dynamic_cast<ModifyLoginInfoSheetController&>(dialog);
            change.pwdTF()->setText(QStringLiteral("shed-77"));
            change.pwdConfirmTF()->setText(QStringLiteral("shed-77"));
            change.okButton()->click();
        });
        sheet->addBT()->click();
        EXPECT_TRUE(dialogs->shown.empty()) << dialogs->messages().join("; ").toStdString();
        // The sheet goes away by itself once the device is stored, so the announcements are
        // counted only after that.
        ASSERT_TRUE(kovtest::waitUntil([&] { return shell->addDeviceSheet() == nullptr; }));

        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(announced[0].first, unsigned(DatabaseOperationDeviceAdded));
        ASSERT_TRUE(announced[0].second);
        EXPECT_EQ(announced[0].second->children.size(), 4);
        QTreeWidget* list = deviceList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(kovtest::waitUntil([&] { return list->topLevelItemCount() == 1; }));
        QTreeWidgetItem* row = list->topLevelItem(0);
        // The sheet proposed plain "Shed", but the stored name carries the mac in brackets, and
        // the channel names are built from that longer form.
        EXPECT_EQ(row->text(0), QStringLiteral("Shed(0012AB0000B7)"));
        ASSERT_EQ(row->childCount(), 4);
        // Channel names count from one: i = 0 expects the ending _CH1 and i = 3 expects _CH4.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(row->child(i)->text(0), QStringLiteral("Shed(0012AB0000B7)_CH%1").arg(i + 1));
        widgettest::saveArtifact(shell->mainWindow()->grab().toImage(), QStringLiteral("shell-device-added"));

        // The connection settings of the new device: a new name, stored with its channels' names.
        DeviceListTabController* place = devicePlace();
        ASSERT_NE(place, nullptr);
        EXPECT_FALSE(place->connectionSettingsButton()->isEnabled());
        row->child(2)->setSelected(true); // a channel stands for its device
        ASSERT_TRUE(place->connectionSettingsButton()->isEnabled());
        // Emptied so that the online test looked for below can only come from the changed
        // connection settings, not from the login or the add.
        calls.clear();
        place->connectionSettingsButton()->click();
        DeviceConnectionSettingSheetController* connection = place->connectionSheet();
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->parentWidget(), shell->mainWindow());
        EXPECT_EQ(connection->passwordTF()->text(), QStringLiteral("shed-77"));
        connection->nameTF()->setText(QStringLiteral("Barn"));
        connection->okButton()->click();
        ASSERT_TRUE(kovtest::waitUntil([&] { return place->connectionSheet() == nullptr; }));
        ASSERT_EQ(announced.size(), 2u);
        EXPECT_EQ(announced[1].first, unsigned(DatabaseOperationDeviceUpdated));
        EXPECT_EQ(
            callsStartingWith(QStringLiteral("testOnline %1").arg(announced[0].second->uniqueId)).empty(),
            false);
        // The row is looked up in the list again instead of through the earlier pointer, which a
        // rebuilt list may have left dangling.
        ASSERT_TRUE(kovtest::waitUntil([&] {
            return list->topLevelItemCount() == 1 && list->topLevelItem(0)->text(0) == QStringLiteral("Barn");
        }));
        ASSERT_EQ(list->topLevelItem(0)->childCount(), 4);
        EXPECT_EQ(list->topLevelItem(0)->child(3)->text(0), QStringLiteral("Barn_CH4"));
        // Still one record: the rename updated the stored device and did not insert a second one.
        EXPECT_EQ(db().fetchDevices().size(), 1);
    }

    TEST_F(AddDeviceFromShellTest, OnlyAnAdministratorOfAnUnlockedApplicationOpensTheConnectionSettings)
    {
        // The id is -1 until the insert assigns one. The port is asked of the simulator, so the
        // record points at the running device.
        auto stored = std::make_shared<CDevice>(-1, QStringLiteral("Shed"), DeviceTypeNVR,
            QStringLiteral("127.0.0.1"), m_sim->device(0).port(), QStringLiteral("admin"), QString(), 554,
            QStringLiteral("0012AB0000B7"), QString(), 0, 4, nullptr);
        ASSERT_GT(db().insertDeviceWithChannels(stored), 0);
        addUser(QStringLiteral("op"), QStringLiteral("op-pass"), QStringLiteral("operator"));
        const struct {
            const char* account;
            const char* password;
            bool lock;
            bool enabled;
        } cases[] = {
            { "op", "op-pass", false, false },
            { "admin", "", true, true }, // locked: the tab swallows the click, the action refuses
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.account);
            // Each case needs a shell of its own; the old one and its deferred deletions are
            // finished first, so that the lookups below cannot find widgets of the previous case.
            shell.reset();
            flushDeletes();
            startAndLogIn(QString::fromLatin1(c.account), QString::fromLatin1(c.password));
            if (c.lock)
                shell->toggleLock();
            DeviceListTabController* place = devicePlace();
            ASSERT_NE(place, nullptr);
            deviceList()->topLevelItem(0)->setSelected(true);
            EXPECT_EQ(place->connectionSettingsButton()->isEnabled(), c.enabled);
            EXPECT_EQ(place->connectionSettingsAction()->isEnabled(), c.enabled);
            // Called directly, past the button. For the locked administrator the button stays
            // enabled, so only the check inside the action can keep the sheet from opening.
            place->connectionSettings();
            EXPECT_EQ(place->connectionSheet(), nullptr);
        }
    }

} // namespace
} // namespace shelltest
