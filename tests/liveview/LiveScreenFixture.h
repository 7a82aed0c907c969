#pragma once

// The live-view tab's tests: a real database at a temporary path filled through
// its own calls, three simulated cameras and an 8-channel recorder in this
// process (LiveViewSimulatorFixture's, with a recorder of 8 channels) reached
// through the real gateway (with recording control over it),
// the user defaults in the temporary home, the shell's interface as a test
// instance (an administrator, unlocked) and the recording alert presenter. The
// tab controller is made by the test, after it filled the database, and shown
// in a window of its own.

#include "tests/liveview/LiveViewSimulatorFixture.h"
#include "tests/support/RecordingAdminDialogs.h"

#include "liveview/ChannelState.h"
#include "liveview/DeviceState.h"
#include "liveview/DeviceTreeModel.h"
#include "liveview/LiveViewTimer.h"
#include "liveview/PollingState.h"
#include "liveview/VideoMonitoringController.h"

#include "core/app/AppDelegate.h"
#include "core/app/SharedAlert.h"
#include "gateway/GatewayNotifications.h"
#include "sdk/src/protocol/WireFormat.h"

#include <QCoreApplication>
#include <QWindow>

#include <sqlite3.h>

namespace lvtest {

inline const char* kScreenDeviceSet = R"({
    "devices": [
        { "kind": "camera", "name": "Door", "address": "127.0.0.1", "mac": "001201000201" },
        { "kind": "camera", "name": "Yard", "address": "127.0.0.1", "mac": "001201000202" },
        { "kind": "camera", "name": "Hall", "address": "127.0.0.1", "mac": "001201000203" },
        { "kind": "recorder", "name": "NVR", "address": "127.0.0.1", "mac": "001202000210", "channels": 8,
          "cameras": [ { "channel": 0, "name": "c0" }, { "channel": 1, "name": "c1" }, { "channel": 2, "name": "c2" },
                       { "channel": 3, "name": "c3" }, { "channel": 4, "name": "c4" }, { "channel": 5, "name": "c5" },
                       { "channel": 6, "name": "c6" }, { "channel": 7, "name": "c7" } ] }
    ]
})";

// The shell as the live view sees it: a logged-in user of a chosen level, the lock.
class TestAppDelegate : public AppDelegate {
public:
    std::optional<KOVUser> currentUser() const override { return user; }
    bool isAppLocked() const override { return locked; }
    SharedAlert& alert() override { return m_alert; }
    QWidget* window() const override { return nullptr; }
    void addDevice(QObject*) override { ++addDeviceCalls; }

    std::optional<KOVUser> user;
    int addDeviceCalls = 0;
    bool locked = false;

private:
    SharedAlert m_alert { [](QWidget*, const QString&, const QString&) {} };
};

// Counts the "database changed notification"s by operation.
class DatabaseNotices {
public:
    DatabaseNotices()
        : m_observer(QStringLiteral("database changed notification"), nullptr, [this](const Notification& n) {
            operations.push_back(
                int(n.userInfo.value(QStringLiteral("notification key database operation")).toUInt()));
        })
    {
    }
    std::vector<int> operations;

private:
    NotificationObserver m_observer;
};

class LiveScreenFixture : public LiveViewSimulatorFixture {
protected:
    static constexpr int kRecorderChannels = 8;

    const char* deviceSet() const override { return kScreenDeviceSet; }

    void SetUp() override
    {
        LiveViewSimulatorFixture::SetUp();
        // Here they name the devices stored in the database.
        door = yard = hall = nvr = nullptr;
        dialogs = kovtest::RecordingAdminDialogs::install();
        const auto admin = db().fetchUserWithUserName(QStringLiteral("admin"));
        ASSERT_TRUE(admin);
        app.user = admin;
        AppDelegate::setShared(&app);
    }

    void TearDown() override
    {
        controller.reset();
        AppDelegate::setShared(nullptr);
        AdminDialogs::install(nullptr);
        LiveViewSimulatorFixture::TearDown();
    }

    // A device of the simulator stored in the database with its channels (in `group` when given).
    std::shared_ptr<CDevice> store(size_t index, const std::shared_ptr<Group>& group = nullptr)
    {
        const bool recorder = sim(index).isRecorder();
        auto device = std::make_shared<CDevice>(-1, QString::fromStdString(sim(index).profile().name),
            recorder ? DeviceTypeNVR : DeviceTypeIPC, QStringLiteral("127.0.0.1"), sim(index).port(),
            QStringLiteral("admin"), QString(), 554, QString(), QString(), 0,
            recorder ? kRecorderChannels : 1, group);
        EXPECT_GE(db().insertDeviceWithChannels(device), 0);
        // The group is stored as the group editor stores it.
        if (group) {
            EXPECT_TRUE(db().updateDevice(*device));
        }
        return device;
    }
    // A device on a port nobody listens on (it never comes online).
    std::shared_ptr<CDevice> storeUnreachable(const QString& name, DeviceType type, int channels)
    {
        auto device = std::make_shared<CDevice>(-1, name, type, QStringLiteral("127.0.0.1"), 9,
            QStringLiteral("admin"), QString(), 554, QString(), QString(), 0, channels, nullptr);
        EXPECT_GE(db().insertDeviceWithChannels(device), 0);
        return device;
    }
    std::shared_ptr<Group> storeGroup(const QString& name, GroupType type)
    {
        auto group = std::make_shared<Group>(-1, name, type, QString());
        group->uniqueId = db().insertGroup(*group);
        EXPECT_GE(group->uniqueId, 0);
        return group;
    }
    // A polling group whose entries show the channels with the dwell times.
    std::shared_ptr<Group> storePolling(
        const QString& name, const std::vector<std::pair<int, int>>& channelDwells)
    {
        auto group = std::make_shared<Group>(-1, name, GroupTypePolling, QString());
        QList<std::shared_ptr<Poll>> polls;
        int sequence = 0;
        for (const auto& [channelId, dwell] : channelDwells)
            polls.append(std::make_shared<Poll>(-1, group, channelId, dwell, sequence++));
        EXPECT_GE(db().savePollingGroup(group, polls), 0);
        return group;
    }
    // Every camera and the recorder, stored in that order with no group.
    void storeAll()
    {
        door = store(kDoor);
        yard = store(kYard);
        hall = store(kHall);
        nvr = store(kRecorder);
    }
    static int channelIdOf(const std::shared_ptr<CDevice>& device, int index = 0)
    {
        return device->children.at(index)->uniqueId;
    }

    // The tab, set up (tree, grid, first online test) and shown in a window of its own.
    VideoMonitoringController& makeController(QSize size = QSize(1100, 700))
    {
        controller = std::make_unique<VideoMonitoringController>();
        QWidget* view = controller->view();
        view->resize(size);
        view->show();
        EXPECT_TRUE(
            kovtest::waitUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
        return *controller;
    }
    MultyVideoViewsManager& grid() { return controller->multyVideoViewsManager(); }
    std::shared_ptr<Group> root() { return controller->outlineViewContents(); }
    std::shared_ptr<Channel> treeChannel(int channelId)
    {
        return VideoMonitoringController::findChannel(channelId, root());
    }
    std::shared_ptr<Group> treeGroup(int groupId)
    {
        for (const auto& child : root()->children)
            if (auto group = std::dynamic_pointer_cast<Group>(child); group && group->uniqueId == groupId)
                return group;
        return nullptr;
    }
    std::shared_ptr<ChannelState> own(int channelId)
    {
        return controller->channelState(VideoMonitoringController::ownKey(channelId));
    }
    std::shared_ptr<ChannelState> member(int groupId, int channelId)
    {
        return controller->channelState(VideoMonitoringController::memberKey(groupId, channelId));
    }
    bool channelOnline(int channelId)
    {
        return kovtest::waitUntil(
            [&] {
                const auto state = own(channelId);
                return state && state->isOnline();
            },
            std::chrono::seconds(15));
    }
    bool deviceOnline(const std::shared_ptr<CDevice>& device)
    {
        for (const auto& channel : device->children)
            if (!channelOnline(channel->uniqueId))
                return false;
        return true;
    }
    // A device taken off the network is noticed by the device library within its keep-alive.
    static constexpr std::chrono::seconds kOfflineNoticed { 20 };

    unsigned long long cellState(int viewId) { return grid().stateOfView(viewId); }
    bool cellBecomes(
        int viewId, unsigned long long state, std::chrono::milliseconds limit = std::chrono::seconds(15))
    {
        return kovtest::waitUntil([&] { return cellState(viewId) == state; }, limit);
    }
    bool streamsBecome(size_t index, int count, std::chrono::milliseconds limit = std::chrono::seconds(15))
    {
        return kovtest::waitUntil([&] { return sim(index).streamCount() == count; }, limit);
    }
    // Every start the state asked for has come back.
    bool settled(const std::shared_ptr<ChannelState>& state)
    {
        return kovtest::waitUntil(
            [&] {
                return state->pendingStarts(0) == 0 && state->pendingStarts(1) == 0
                    && state->cancelCtn.cnt[0] == 0 && state->cancelCtn.cnt[1] == 0;
            },
            std::chrono::seconds(15));
    }
    // Holds every live-stream start of the device pending this long.
    void holdStarts(size_t index, std::chrono::milliseconds delay)
    {
        sim(index).setDelay(kov::wire::Operation::RealPlay, delay);
    }
    void failStarts(size_t index, bool fail)
    {
        sim(index).setFailure(kov::wire::Operation::RealPlay, fail ? 1 : 0);
    }

    // A report of the gateway for channel index `logicId` of the device.
    static void reportConnection(int deviceId, int logicId, bool connected)
    {
        using namespace GatewayNotifications;
        NotificationCenter::defaultCenter().post(kConnectionStateDidChange, nullptr,
            { { kDeviceId, deviceId }, { kChannelId, logicId }, { kConnectionState, connected ? 1 : 0 } });
    }
    static void postDatabaseChange(int operation, const std::shared_ptr<CDevice>& device = nullptr)
    {
        QVariantMap info { { QStringLiteral("notification key database operation"),
            QVariant::fromValue(uint(operation)) } };
        if (device)
            info.insert(QStringLiteral("notification key device"), QVariant::fromValue(device));
        NotificationCenter::defaultCenter().post(
            QStringLiteral("database changed notification"), nullptr, info);
    }
    // Lets the main queue run what the notifications handed to it.
    static void drainMainQueue()
    {
        bool ran = false;
        DispatchQueue::main().async([&] { ran = true; });
        kovtest::waitUntil([&] { return ran; });
    }
    // Runs one statement on the database file from outside the program.
    void execSql(const QString& sql)
    {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db().path().toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close_v2(handle);
    }
    // The cell's port has decoded a picture.
    bool cellHasPicture(int viewId)
    {
        return kovtest::waitUntil(
            [&] {
                const int port = grid().cell(viewId)->port();
                if (port == AVPLAY_NO_PORT || !AVPLAY_DecodeLock(port))
                    return false;
                void* data = nullptr;
                int pitch = 0, width = 0, height = 0;
                const bool decoded = AVPLAY_GetDecodedData(port, &data, &pitch, &width, &height) && width > 0;
                AVPLAY_DecodeUnLock(port);
                return decoded;
            },
            std::chrono::seconds(15));
    }
    QString savePicture(const QString& name)
    {
        // One pass of the event loop first: the grid paints the changes of a pass after it.
        QCoreApplication::processEvents();
        return widgettest::saveArtifact(controller->view()->grab().toImage(), name);
    }

    TestAppDelegate app;
    kovtest::RecordingAdminDialogs* dialogs = nullptr;
    std::unique_ptr<VideoMonitoringController> controller;
};

} // namespace lvtest
