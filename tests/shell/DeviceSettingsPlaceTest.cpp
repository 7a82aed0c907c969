// "Settings…" in the device place of this build: the settings sheet of a simulated camera
// with its filtered groups, over a configuration reference that the end of the sheet gives
// back.

#include "tests/shell/ShellFixture.h"

#include "admin/DeviceSettingSheetController.h"
#include "admin/SettingViewController.h"
#include "core/model/CDevice.h"
#include "core/shell/DeviceListTabController.h"
#include "devsim/device/Simulator.h"
#include "devsim/model/DeviceSetReader.h"
#include "gateway/DeviceNode.h"
#include "gateway/DeviceUser.h"
#include "gateway/DispatchCenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>

namespace shelltest {
namespace {

    // A camera without PTZ or SD card, with Wi-Fi, model 5000.
    const char* kCameraSet = R"({ "devices": [
        { "kind": "camera", "name": "Porch", "model": 5000, "address": "127.0.0.1", "mac": "0012AC000001",
          "capabilities": { "wifi": 1, "ptz": false, "sd": false } } ] })";

    // The shell's services with the test's own gateway.
    class GatewayShellServices : public FakeShellServices {
    public:
        GatewayShellServices(std::vector<QString>& calls, DispatchCenter& center)
            : FakeShellServices(calls)
            , m_center(center)
        {
        }
        DispatchCenter& dispatchCenter() override { return m_center; }

    private:
        DispatchCenter& m_center;
    };

    class DeviceSettingsPlaceTest : public ShellTest {
    protected:
        void SetUp() override
        {
            ShellTest::SetUp();
            setenv("KOV_SDK_CONNECT_TIMEOUT_MS", "2000", 1);
            setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "4000", 1);
            std::string error;
            auto set = kov::devsim::DeviceSetReader::readText(kCameraSet, error);
            ASSERT_TRUE(set) << error;
            simulator = std::make_unique<kov::devsim::Simulator>(*set);
            ASSERT_TRUE(simulator->start(false, error)) << error;
            ASSERT_TRUE(TARVEX_NET_Init());
            ASSERT_TRUE(TARVEX_NVR_Init());
            center = std::make_unique<DispatchCenter>(TarvexApi::real(), GatewayClock::system());
        }
        void TearDown() override
        {
            shell.reset();
            flushDeletes();
            kovtest::waitUntil([] {
                return DeviceSettingSheetController::filtersInFlight() == 0
                    && SettingViewController::requestsInFlight() == 0;
            });
            center.reset();
            TARVEX_NET_Cleanup();
            TARVEX_NVR_Cleanup();
            simulator.reset();
            ShellTest::TearDown();
        }

        // The login count of every login the gateway keeps for the device.
        std::vector<int> loginCounts(int deviceId)
        {
            std::vector<int> counts;
            const auto node = center->findNode(deviceId);
            if (!node)
                return counts;
            node->queue().sync([&] {
                for (const auto& user : node->users())
                    counts.push_back(user->refCnt);
            });
            return counts;
        }

        std::unique_ptr<kov::devsim::Simulator> simulator;
        std::unique_ptr<DispatchCenter> center;
    };

    TEST_F(DeviceSettingsPlaceTest, SettingsOnACameraOpensItsFilteredGroupsAndTheEndReleasesTheLogin)
    {
        auto camera = std::make_shared<CDevice>(-1, QStringLiteral("Porch"), DeviceTypeIPC,
            QStringLiteral("127.0.0.1"), simulator->device(0).port(), QStringLiteral("admin"), QString(), 554,
            QStringLiteral("0012AC000001"), QString(), 0, 1, nullptr);
        ASSERT_GT(db().insertDeviceWithChannels(camera), 0);
        auto fake = std::make_unique<GatewayShellServices>(calls, *center);
        services = fake.get();
        shell = std::make_unique<KOVAppDelegate>(std::move(fake), fastTimings());
        AppDelegate::setShared(shell.get());
        startAndLogIn();

        auto* place = dynamic_cast<DeviceListTabController*>(shell->tabMVCForTag(1));
        ASSERT_NE(place, nullptr);
        QPushButton* settings = place->settingsButton();
        EXPECT_EQ(settings->text(), QStringLiteral("Settings…"));
        // Nothing selected: nothing to configure.
        EXPECT_FALSE(settings->isEnabled());
        place->list()->setCurrentItem(place->list()->topLevelItem(0));
        ASSERT_TRUE(settings->isEnabled());
        settings->click();
        EXPECT_FALSE(settings->isEnabled()); // one sheet at a time
        ASSERT_TRUE(kovtest::waitUntil([&] { return place->settingSheet() != nullptr; }));
        DeviceSettingSheetController* sheet = place->settingSheet();
        ASSERT_TRUE(kovtest::waitUntil([] { return DeviceSettingSheetController::filtersInFlight() == 0; }));
        EXPECT_EQ(sheet->parentWidget(), shell->mainWindow());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->device()->uniqueId, camera->uniqueId);
        // The camera's groups of the compiled-in list: without PTZ, its group is left out.
        QStringList groups;
        for (int i = 0; i < sheet->sourceview()->topLevelItemCount(); ++i)
            groups.append(sheet->sourceview()->topLevelItem(i)->text(0));
        EXPECT_EQ(groups, (QStringList { "Network", "Video and image", "Events", "Recording", "System" }));
        // The sheet holds one reference on the gateway's login.
        EXPECT_EQ(loginCounts(camera->uniqueId), std::vector<int> { 1 });
        // A rebuilt device list leaves the sheet's record alone.
        place->reload();
        EXPECT_EQ(sheet->device()->name, QStringLiteral("Porch"));
        widgettest::saveArtifact(
            sheet->grab().toImage(), QStringLiteral("DeviceSettingSheet_program_camera"));

        sheet->doneBtn()->click();
        ASSERT_TRUE(kovtest::waitUntil([&] { return place->settingSheet() == nullptr; }));
        flushDeletes();
        ASSERT_TRUE(kovtest::waitUntil([&] { return loginCounts(camera->uniqueId).empty(); }));
        // The rebuilt list lost its selection; with one again, the next sheet can open.
        EXPECT_FALSE(settings->isEnabled());
        place->list()->setCurrentItem(place->list()->topLevelItem(0));
        EXPECT_TRUE(settings->isEnabled());

        // Locked, the place takes no click, and the keyboard opens no sheet either.
        shell->toggleLock();
        ASSERT_TRUE(shell->isAppLocked());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(settings, &press);
        QApplication::sendEvent(settings, &release);
        EXPECT_TRUE(settings->isEnabled()) << "a sheet is being opened while the application is locked";
        drainQueues();
        EXPECT_EQ(place->settingSheet(), nullptr);
        EXPECT_TRUE(loginCounts(camera->uniqueId).empty());
    }

} // namespace
} // namespace shelltest
