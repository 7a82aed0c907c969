// The live-view tab following the devices and the database: the online-test
// passes, the gateway's connection, online, cruise-map and reload notices, the
// database's changes, removing devices, the stream-type setting and a cell's
// close button.

#include "tests/liveview/LiveScreenFixture.h"

#include "liveview/VideoViewToolbarCommand.h"

#include "core/model/DatabaseOperation.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/widgets/YRButton.h"

#include <QComboBox>

#include <cstring>

using namespace lvtest;
using namespace std::chrono_literals;

namespace {

class LiveScreenEvents : public LiveScreenFixture {
protected:
    void SetUpScreen()
    {
        storeAll();
        makeController();
        grid().setPageSize(4);
        for (const auto& device : { door, yard, hall, nvr })
            ASSERT_TRUE(deviceOnline(device));
    }
    void play(const std::shared_ptr<CDevice>& device, int viewId, int index = 0)
    {
        controller->performBeginPreview(treeChannel(channelIdOf(device, index)), viewId);
        ASSERT_TRUE(cellBecomes(viewId, VideoStatePlaying));
    }
    static QByteArray cruiseRecord(int count, const std::vector<std::string>& names)
    {
        CruiseMapChange change {};
        change.count = count;
        for (size_t i = 0; i < names.size() && i < TVX_CRUISE_MAP_MAX; ++i)
            std::memcpy(
                change.mapName[i], names[i].data(), std::min(names[i].size(), sizeof change.mapName[i]));
        return QByteArray(reinterpret_cast<const char*>(&change), sizeof change);
    }
    static void postCruise(int deviceId, const QByteArray& record)
    {
        using namespace GatewayNotifications;
        NotificationCenter::defaultCenter().post(
            kCruiseMapDidChange, nullptr, { { kDeviceId, deviceId }, { kCuriseMap, record } });
    }
    QStringList cruiseItems()
    {
        QStringList items;
        for (int i = 0; i < controller->cruiseMapListBtn()->count(); ++i)
            items.append(controller->cruiseMapListBtn()->itemText(i));
        return items;
    }
};

} // namespace

// Made at start-up, the tab tests every device at once and then after 60, 120, 240 and 480 s,
// and every 480 s from then on: passes at 0, 60, 180, 420, 900 and 1380 s.
TEST_F(LiveScreenEvents, OnlineTestsRunAtZeroSixtyOneEightyFourTwentyNineHundredAndThirteenEighty)
{
    storeAll();
    sim(kHall).setOnline(false);
    makeController();
    ASSERT_TRUE(deviceOnline(door)) << "the pass at 0 s";
    std::vector<long long> passes { 0 };
    for (int i = 0; i < 5; ++i) {
        LiveViewTimer& next = controller->onLineTestTimer();
        passes.push_back(passes.back() + next.interval().count() / 1000);
        EXPECT_EQ(controller->scanInterver() * 1000, next.interval().count());
        if (i == 1) {
            // A device that comes back is found by the next pass (once the gateway's test of the
            // last pass has ended: a test is not asked for again while one runs).
            sim(kHall).setOnline(true);
            ASSERT_TRUE(kovtest::waitUntil([&] {
                const auto node = gateway->findNode(hall->uniqueId);
                return node && !node->testing;
            }));
        }
        next.fire();
        if (i == 1) {
            EXPECT_TRUE(deviceOnline(hall));
        }
    }
    EXPECT_EQ(passes, (std::vector<long long> { 0, 60, 180, 420, 900, 1380 }));
    EXPECT_EQ(controller->onLineTestTimer().interval(), 480s);
}

// A report for the channel with id 1 changes the states of that channel only (its own and its
// member states), never those of the channels with ids 10 to 19 or 100.
TEST_F(LiveScreenEvents, AConnectionReportChangesTheStatesOfItsChannelOnly)
{
    std::vector<std::shared_ptr<CDevice>> devices;
    for (int i = 0; i < 4; ++i)
        devices.push_back(storeUnreachable(QStringLiteral("nvr %1").arg(i), DeviceTypeNVR, 32));
    ASSERT_EQ(channelIdOf(devices[0], 0), 1);
    ASSERT_EQ(channelIdOf(devices[3], 3), 100);
    const auto tour = storePolling(QStringLiteral("Tour"), { { 1, 5 }, { 10, 5 }, { 100, 5 } });
    makeController();
    reportConnection(devices[0]->uniqueId, 0, true);
    drainMainQueue();
    EXPECT_TRUE(own(1)->isOnline());
    EXPECT_TRUE(member(tour->uniqueId, 1)->isOnline());
    std::vector<int> untouched { 100 };
    for (int id = 10; id <= 19; ++id)
        untouched.push_back(id);
    for (int id : untouched)
        EXPECT_FALSE(own(id)->isOnline()) << id;
    EXPECT_FALSE(member(tour->uniqueId, 10)->isOnline());
    EXPECT_FALSE(member(tour->uniqueId, 100)->isOnline());
    // A report for a channel the database does not hold, or for a device not in the tree, is ignored.
    reportConnection(devices[0]->uniqueId, 40, true);
    reportConnection(4242, 0, false);
    drainMainQueue();
    EXPECT_TRUE(own(1)->isOnline());
}

// A camera that goes off the network while it plays: its states go offline, its stream stays with
// the gateway and its cell shows the lost connection; back online it plays again without a new
// start, and the states waiting for the channel (a polling member begun while it was offline) start.
TEST_F(LiveScreenEvents, AChannelOfflineAndBackKeepsItsStreamAndStartsWhatWaitsForIt)
{
    SetUpScreen();
    const auto tour = storePolling(QStringLiteral("Tour"), { { channelIdOf(yard), 5 } });
    controller->refetch();
    play(yard, 0);
    sim(kYard).setOnline(false);
    ASSERT_TRUE(cellBecomes(0, VideoStateLostConnection, kOfflineNoticed));
    const auto state = own(channelIdOf(yard));
    ASSERT_TRUE(kovtest::waitUntil([&] { return !state->isOnline(); }));
    EXPECT_EQ(state->connected, 1);
    EXPECT_TRUE(state->isPlay());
    // Begun while the channel is offline: the member waits for it.
    controller->performBeginPolling(treeGroup(tour->uniqueId), 1);
    const auto waiting = member(tour->uniqueId, channelIdOf(yard));
    EXPECT_TRUE(waiting->isAutoPlay());
    EXPECT_EQ(waiting->pendingStarts(0), 0);
    EXPECT_EQ(cellState(1), VideoStateConnectFailed);

    sim(kYard).setOnline(true);
    ASSERT_TRUE(cellBecomes(0, VideoStatePlaying, kOfflineNoticed));
    ASSERT_TRUE(kovtest::waitUntil([&] { return state->isOnline(); }));
    EXPECT_EQ(state->pendingStarts(0), 0) << "the open stream is not asked for again";
    ASSERT_TRUE(cellBecomes(1, VideoStatePlaying));
    EXPECT_FALSE(waiting->isAutoPlay());
    EXPECT_EQ(waiting->connected, 1);
    EXPECT_TRUE(streamsBecome(kYard, 1));
    controller->stopPreviewAll();
    EXPECT_TRUE(streamsBecome(kYard, 0));
}

// Operation 3 (a device added): its channels start by themselves on free cells once they report
// online. Operation 4 (removed): their cells empty, their device state goes. Operation 5: a
// rebuild that keeps every state. Operation 2: grid, tree and both maps are emptied.
TEST_F(LiveScreenEvents, DatabaseChangesRebuildTheTreeAndKeepOrDropTheStates)
{
    door = store(kDoor);
    makeController();
    grid().setPageSize(4);
    ASSERT_TRUE(deviceOnline(door));
    play(door, 0);
    DatabaseNotices notices;

    nvr = store(kRecorder);
    postDatabaseChange(DatabaseOperationDeviceAdded, nvr);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(cellBecomes(1 + i, VideoStatePlaying)) << i;
    // Cells 1 to 3 took the first channels; the others have no free cell on this page but the grid
    // has 64 cells: all eight are placed.
    for (int i = 0; i < kRecorderChannels; ++i)
        EXPECT_TRUE(own(channelIdOf(nvr, i))->isPlay()) << i;
    EXPECT_TRUE(VideoMonitoringController::findDevice(nvr->uniqueId, root()));

    const auto doorState = own(channelIdOf(door));
    const auto nvrState = own(channelIdOf(nvr, 0));
    postDatabaseChange(DatabaseOperationDeviceUpdated);
    EXPECT_EQ(own(channelIdOf(door)), doorState);
    EXPECT_EQ(own(channelIdOf(nvr, 0)), nvrState);
    EXPECT_EQ(cellState(0), VideoStatePlaying);

    controller->removeDevice(VideoMonitoringController::findDevice(door->uniqueId, root()));
    EXPECT_EQ(notices.operations, (std::vector<int> { 3, 5, 4 }));
    EXPECT_TRUE(grid().isFreeView(0));
    EXPECT_FALSE(controller->deviceState(door->uniqueId));
    EXPECT_FALSE(VideoMonitoringController::findDevice(door->uniqueId, root()));
    EXPECT_TRUE(own(channelIdOf(door))) << "the states stay";
    EXPECT_TRUE(streamsBecome(kDoor, 0));

    controller->removeAllDevice();
    EXPECT_EQ(notices.operations.back(), int(DatabaseOperationAllDevicesRemoved));
    EXPECT_TRUE(controller->preViewMap().isEmpty());
    EXPECT_TRUE(controller->deviceMap().isEmpty());
    EXPECT_FALSE(controller->existItems());
    for (int viewId = 0; viewId < VideoMonitoringController::kCellCount; ++viewId)
        EXPECT_TRUE(grid().isFreeView(viewId)) << viewId;
    EXPECT_EQ(db().fetchDevices().size(), 0);
    EXPECT_TRUE(streamsBecome(kRecorder, 0));
}

// The gateway's reload of a device: with reset its channels' own previews stop (a polling group
// listing one keeps running); without, only the tree is read again.
TEST_F(LiveScreenEvents, AReloadWithResetStopsTheDevicesOwnPreviews)
{
    SetUpScreen();
    const auto tour = storePolling(QStringLiteral("Tour"), { { channelIdOf(door), 5 } });
    controller->refetch();
    play(door, 0);
    play(nvr, 1, 2);
    controller->performBeginPolling(treeGroup(tour->uniqueId), 2);
    ASSERT_TRUE(cellBecomes(2, VideoStatePlaying));
    DatabaseNotices notices;
    gateway->logoutDeviceNeedReset(nvr.get(), false);
    ASSERT_TRUE(kovtest::waitUntil([&] { return notices.operations.size() == 1; }));
    EXPECT_EQ(notices.operations, std::vector<int> { DatabaseOperationDeviceUpdated });
    EXPECT_TRUE(own(channelIdOf(nvr, 2))->isPlay());
    gateway->logoutDeviceNeedReset(door.get(), true);
    ASSERT_TRUE(kovtest::waitUntil([&] { return notices.operations.size() == 2; }));
    EXPECT_FALSE(own(channelIdOf(door))->isPlay());
    EXPECT_TRUE(grid().isFreeView(0));
    EXPECT_TRUE(controller->pollingState(tour->uniqueId)->isPlay());
    EXPECT_FALSE(grid().isFreeView(2));
    // A reload of a device that is not in the tree still rebuilds it.
    NotificationCenter::defaultCenter().post(GatewayNotifications::kDeviceReload, nullptr,
        { { GatewayNotifications::kDeviceId, 4242 }, { GatewayNotifications::kReset, true } });
    ASSERT_TRUE(kovtest::waitUntil([&] { return notices.operations.size() == 3; }));
    controller->stopPreviewAll();
}

// A cell's close button stops what the cell shows: a polling group stops as a whole, a channel its
// own preview; the close buttons of another grid's cells are not the tab's.
TEST_F(LiveScreenEvents, TheCloseButtonOfACellStopsWhatItShows)
{
    SetUpScreen();
    const auto tour
        = storePolling(QStringLiteral("Tour"), { { channelIdOf(door), 5 }, { channelIdOf(yard), 5 } });
    controller->refetch();
    controller->performBeginPolling(treeGroup(tour->uniqueId), 0);
    play(hall, 1);
    ASSERT_TRUE(streamsBecome(kDoor, 1));
    ASSERT_TRUE(streamsBecome(kYard, 1));
    // A playback cell with id 1 closes: the tab's cell 1 plays on.
    VideoViewController other(1, VideoViewTypePlayback);
    other.toolbarButtonClicked(other.closeButton());
    drainMainQueue();
    EXPECT_EQ(cellState(1), VideoStatePlaying);

    grid().cell(0)->toolbarButtonClicked(grid().cell(0)->closeButton());
    EXPECT_FALSE(controller->pollingState(tour->uniqueId)->isPlay());
    EXPECT_TRUE(grid().isFreeView(0));
    EXPECT_TRUE(streamsBecome(kDoor, 0));
    EXPECT_TRUE(streamsBecome(kYard, 0));
    grid().cell(1)->toolbarButtonClicked(grid().cell(1)->closeButton());
    EXPECT_TRUE(grid().isFreeView(1));
    EXPECT_TRUE(streamsBecome(kHall, 0));
}

// The cruise list of the PTZ panel follows the camera of the selected cell: up to 8 names, each
// read within its 32 bytes; a short record, another device or a polling group leave it alone.
TEST_F(LiveScreenEvents, TheCruiseListFollowsTheSelectedCellsCamera)
{
    SetUpScreen();
    play(door, 0);
    grid().setSelectedViewId(0);
    const std::string full(32, 'x');
    const struct {
        int deviceId;
        QByteArray record;
        QStringList items;
    } cases[] = {
        { door->uniqueId, cruiseRecord(3, { "front", full, "back" }),
            { "front", QString::fromStdString(full), "back" } },
        { door->uniqueId, cruiseRecord(12, { "1", "2", "3", "4", "5", "6", "7", "8" }),
            { "1", "2", "3", "4", "5", "6", "7", "8" } },
        { door->uniqueId, cruiseRecord(2, { "a", "b" }).left(291),
            { "1", "2", "3", "4", "5", "6", "7", "8" } },
        { yard->uniqueId, cruiseRecord(1, { "yard" }), { "1", "2", "3", "4", "5", "6", "7", "8" } },
        { door->uniqueId, cruiseRecord(-1, { "a" }), {} },
    };
    for (const auto& c : cases) {
        postCruise(c.deviceId, c.record);
        drainMainQueue();
        EXPECT_EQ(cruiseItems(), c.items) << c.record.size() << " bytes";
    }
}

// The stream-type option of the general preferences reaches the grid when they are saved: a cell
// that changes its stream type plays on in the new one (the other stays open until the preview stops).
TEST_F(LiveScreenEvents, TheStreamTypeSettingReachesTheGridAndItsCellsPlayOn)
{
    SetUpScreen();
    play(door, 0);
    ASSERT_EQ(grid().streamTypeOfViewId(0), NET_STREAM_MAIN);
    KOVBasicSetting setting(settingsPath());
    setting.setWndStreamType(1);
    ASSERT_TRUE(setting.archive());
    NotificationCenter::defaultCenter().post(QStringLiteral("basic setting did change notification"));
    EXPECT_EQ(grid().wndStreamTypeOption(), 1);
    EXPECT_EQ(grid().streamTypeOfViewId(0), NET_STREAM_SUB);
    ASSERT_TRUE(cellBecomes(0, VideoStatePlaying));
    EXPECT_EQ(own(channelIdOf(door))->connected, 0b11);
    ASSERT_TRUE(cellHasPicture(0));
    // The notice of another grid, or of no cell, changes nothing here.
    controller->wndStreamTypeDidChange({ QStringLiteral("window stream type did change"), nullptr,
        { { "WND_STREAM_TYPE", 0 }, { "port", 0 } } });
    controller->wndStreamTypeDidChange({ QStringLiteral("window stream type did change"), &grid(),
        { { "WND_STREAM_TYPE", 0 }, { "port", -1 } } });
    EXPECT_EQ(own(channelIdOf(door))->pendingStarts(0), 0);
    controller->stopPreviewAll();
    EXPECT_TRUE(streamsBecome(kDoor, 0));
}
