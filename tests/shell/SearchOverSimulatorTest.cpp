// The automatic search over simulated devices in this process: new devices are
// stored with an empty serial number and announced once with their channels;
// stored devices, devices without a MAC address and a second answer of one MAC
// address are not stored.

#include "tests/shell/ShellFixture.h"

#include "TarvexNetSDK.h"
#include "core/model/BasicSettingOptions.h"
#include "core/model/DatabaseOperation.h"
#include "devsim/device/Simulator.h"
#include "devsim/model/DeviceSetReader.h"
#include "libplay/recording/RecordingNotifications.h"
#include "platform/foundation/NotificationCenter.h"

#include <QTreeWidget>

#include <cstdlib>

namespace shelltest {
namespace {

    const char* kSearchSet = R"({
    "devices": [
        { "kind": "camera", "name": "Porch", "address": "127.0.0.1", "mac": "0012AB000001", "serial": "SN-PORCH" },
        { "kind": "recorder", "name": "Shed NVR", "address": "127.0.0.1", "mac": "0012AB000010", "serial": "SN-NVR",
          "channels": 8 },
        { "kind": "camera", "name": "No MAC", "address": "127.0.0.1", "mac": "" },
        { "kind": "camera", "name": "Porch again", "address": "127.0.0.1", "mac": "0012AB000001" },
        { "kind": "camera", "name": "Garage", "address": "127.0.0.1", "mac": "0012AB000003", "serial": "SN-GARAGE" }
    ]
})";

    class SearchOverSimulatorTest : public ShellOverSimulatorTest {
    protected:
        SearchOverSimulatorTest()
            : ShellOverSimulatorTest(kSearchSet)
        {
        }
    };

    TEST_F(SearchOverSimulatorTest, StoresNewDevicesOnceAndAnnouncesEachWithItsChannels)
    {
        // "Garage" is stored already, under its MAC address.
        auto garage = std::make_shared<CDevice>(-1, QStringLiteral("Garage"), DeviceTypeIPC,
            QStringLiteral("127.0.0.1"), m_sim->device(4).port(), QStringLiteral("admin"), QString(), 554,
            QStringLiteral("0012AB000003"), QStringLiteral("SN-GARAGE"), 0, 1, nullptr);
        ASSERT_GT(db().insertDeviceWithChannels(garage), 0);

        struct Announcement {
            unsigned operation;
            std::shared_ptr<CDevice> device;
        };
        std::vector<Announcement> announced;
        NotificationObserver observer(
            QString::fromLatin1(kDatabaseChangedNotification), nullptr, [&](const Notification& n) {
                announced.push_back({ n.userInfo.value(QString::fromLatin1(kDatabaseOperationKey)).toUInt(),
                    n.userInfo.value(QString::fromLatin1(kDatabaseDeviceKey))
                        .value<std::shared_ptr<CDevice>>() });
            });

        setOptions(1 | BasicSettingOptionAutoSearch);
        makeShell();
        services->realSearch = true;
        startAndLogIn(); // the first search starts with the main window
        ASSERT_TRUE(kovtest::waitUntil([&] { return !shell->isSearchRunning(); }, std::chrono::seconds(10)));

        ASSERT_EQ(announced.size(), 2u);
        QStringList names;
        for (const Announcement& a : announced) {
            names.append(a.device->name);
            EXPECT_EQ(a.operation, unsigned(DatabaseOperationDeviceAdded));
            EXPECT_GT(a.device->uniqueId, 0);
            EXPECT_TRUE(a.device->serialNumber.isEmpty());
            // Each channel once.
            EXPECT_EQ(a.device->children.size(), a.device->channelCount) << a.device->name.toStdString();
            const auto stored
                = db().fetchDeviceWithEntity(QStringLiteral("mac_address"), a.device->macAddress);
            ASSERT_TRUE(stored);
            EXPECT_TRUE(stored->serialNumber.isEmpty());
            EXPECT_EQ(db().fetchChannelsWithDevice(stored).size(), a.device->channelCount);
        }
        names.sort();
        EXPECT_EQ(names, (QStringList { "Porch", "Shed NVR" }));
        EXPECT_EQ(db().fetchDevices().size(), 3);

        // The next search finds the same devices: nothing new.
        shell->autoSearchAction();
        ASSERT_TRUE(kovtest::waitUntil([&] { return !shell->isSearchRunning(); }, std::chrono::seconds(10)));
        EXPECT_EQ(announced.size(), 2u);
        EXPECT_EQ(db().fetchDevices().size(), 3);

        // The stand-in live view lists the stored devices and tested each once.
        const auto* list = shell->mainWindow()->findChild<QTreeWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(kovtest::waitUntil([&] { return list->topLevelItemCount() == 3; }));
        widgettest::saveArtifact(
            shell->mainWindow()->grab().toImage(), QStringLiteral("shell-main-window-devices"));
    }

} // namespace
} // namespace shelltest
