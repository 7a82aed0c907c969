// Streams that must go back to the gateway when what holds them has left the
// tree or the state maps, and removals the database refuses.

#include "tests/liveview/LiveScreenFixture.h"

#include "core/model/DatabaseOperation.h"
#include "core/widgets/YRButton.h"
#include "platform/foundation/Localization.h"

using namespace lvtest;
using namespace std::chrono_literals;

namespace {

class LiveScreenStreams : public LiveScreenFixture {
protected:
    void SetUpScreen()
    {
        storeAll();
        makeController();
        grid().setPageSize(4);
        for (const auto& device : { door, nvr })
            ASSERT_TRUE(deviceOnline(device));
    }
};

} // namespace

// A recorder channel disabled while it plays leaves the tree with the next rebuild; its cell's
// close button still finds its state by the cell and gives its stream back.
TEST_F(LiveScreenStreams, ClosingTheCellOfAChannelThatLeftTheTreeGivesItsStreamBack)
{
    SetUpScreen();
    const int channelId = channelIdOf(nvr, 1);
    controller->performBeginPreview(treeChannel(channelId), 1);
    ASSERT_TRUE(cellBecomes(1, VideoStatePlaying));
    ASSERT_TRUE(streamsBecome(kRecorder, 1));
    execSql(QStringLiteral("update t_channel set isenable = 0 where id = %1").arg(channelId));
    postDatabaseChange(DatabaseOperationDeviceUpdated);
    ASSERT_FALSE(treeChannel(channelId));
    EXPECT_EQ(grid().channelWithViewId(1)->uniqueId, channelId);
    grid().cell(1)->toolbarButtonClicked(grid().cell(1)->closeButton());
    EXPECT_TRUE(grid().isFreeView(1));
    EXPECT_FALSE(own(channelId)->isPlay());
    EXPECT_TRUE(streamsBecome(kRecorder, 0));
}

// A start cancelled while pending is undone with the device the state kept, even when the tree was
// rebuilt meanwhile and the channel's own link to its device is gone (a polling member that is not
// on show); so are the streams of a polling group whose channels left the tree, and those of
// everything stopped at once.
TEST_F(LiveScreenStreams, StopsAfterARebuildGiveBackEveryStream)
{
    SetUpScreen();
    ASSERT_TRUE(deviceOnline(yard));
    const int doorId = channelIdOf(door);
    const auto patrol = storePolling(QStringLiteral("Patrol"), { { doorId, 5 }, { channelIdOf(yard), 5 } });
    const auto tour
        = storePolling(QStringLiteral("Tour"), { { channelIdOf(nvr, 0), 5 }, { channelIdOf(nvr, 1), 5 } });
    controller->refetch();
    holdStarts(kYard, 400ms);
    const std::weak_ptr<CDevice> startedWith = treeChannel(channelIdOf(yard))->device;
    controller->performBeginPolling(treeGroup(patrol->uniqueId), 1);
    controller->refetch();
    ASSERT_TRUE(startedWith.expired()) << "the old tree and the device the start was asked with are gone";
    controller->performStopPolling(treeGroup(patrol->uniqueId));
    ASSERT_TRUE(settled(member(patrol->uniqueId, channelIdOf(yard))));
    EXPECT_TRUE(streamsBecome(kYard, 0));
    EXPECT_TRUE(streamsBecome(kDoor, 0));
    EXPECT_EQ(cellState(1), VideoStateNoVideo);

    controller->performBeginPolling(treeGroup(tour->uniqueId), 0);
    ASSERT_TRUE(streamsBecome(kRecorder, 2));
    // The recorder's channels leave the tree; the group on cell 0 is stopped from its cell.
    execSql(QStringLiteral("update t_channel set isenable = 0 where device_id = %1").arg(nvr->uniqueId));
    controller->refetch();
    grid().cell(0)->toolbarButtonClicked(grid().cell(0)->closeButton());
    EXPECT_FALSE(controller->pollingState(tour->uniqueId)->isPlay());
    EXPECT_TRUE(streamsBecome(kRecorder, 0));

    // Everything stopped at once, on show or not in the tree.
    execSql(QStringLiteral("update t_channel set isenable = 1 where device_id = %1").arg(nvr->uniqueId));
    controller->refetch();
    controller->performBeginPreview(treeChannel(channelIdOf(nvr, 5)), 2);
    controller->performBeginPreview(treeChannel(doorId), 3);
    ASSERT_TRUE(cellBecomes(2, VideoStatePlaying));
    ASSERT_TRUE(cellBecomes(3, VideoStatePlaying));
    execSql(QStringLiteral("update t_channel set isenable = 0 where device_id = %1").arg(nvr->uniqueId));
    controller->refetch();
    controller->stopPreviewAll();
    EXPECT_TRUE(grid().isFreeView(2));
    EXPECT_TRUE(grid().isFreeView(3));
    EXPECT_TRUE(streamsBecome(kRecorder, 0));
    EXPECT_TRUE(streamsBecome(kDoor, 0));
}

// A start that completes after every state was dropped gives its stream back and changes no cell.
TEST_F(LiveScreenStreams, AStartCompletingAfterTheStatesWereDroppedGivesItsStreamBack)
{
    SetUpScreen();
    const int doorId = channelIdOf(door);
    holdStarts(kDoor, 400ms);
    controller->performBeginPreview(treeChannel(doorId), 0);
    const auto dropped = own(doorId);
    postDatabaseChange(DatabaseOperationAllDevicesRemoved);
    EXPECT_NE(own(doorId), dropped) << "the tree is read again with fresh states";
    EXPECT_TRUE(grid().isFreeView(0));
    ASSERT_TRUE(settled(dropped));
    EXPECT_TRUE(streamsBecome(kDoor, 0));
    EXPECT_EQ(cellState(0), VideoStateNoVideo);
    EXPECT_FALSE(own(doorId)->isPlay());
    // A missing state is not playing.
    EXPECT_FALSE(
        controller->isPlaying(std::make_shared<Channel>(9999, "gone", 0, 0, 0, 0, "", "", -1, nullptr)));
}

// The database refuses the removal: an alert says so, nothing is logged out or posted.
TEST_F(LiveScreenStreams, ARefusedRemovalShowsTheAlertAndChangesNothing)
{
    SetUpScreen();
    controller->performBeginPreview(treeChannel(channelIdOf(door)), 0);
    ASSERT_TRUE(cellBecomes(0, VideoStatePlaying));
    DatabaseNotices notices;
    const QString path = db().path();
    db().disconnect();
    controller->removeAllDevice();
    controller->removeDevice(VideoMonitoringController::findDevice(door->uniqueId, root()));
    ASSERT_TRUE(db().openAtPath(path));
    EXPECT_TRUE(notices.operations.empty());
    EXPECT_EQ(dialogs->messages(),
        (QStringList { KOVLocalizedString("VideoMonitoring_Removealldevices_Failed"),
            KOVLocalizedString("VideoMonitoring_Removedevice_Failed") }));
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].alert.informative, KOVLocalizedString("VideoMonitoring_persistenterror"));
    EXPECT_EQ(dialogs->shown[0].window, controller->view()->window());
    EXPECT_EQ(db().fetchDevices().size(), 4);
    EXPECT_EQ(cellState(0), VideoStatePlaying);
    EXPECT_TRUE(controller->deviceState(door->uniqueId)->isOnline());
    EXPECT_TRUE(streamsBecome(kDoor, 1));
    // A device that is none removes nothing.
    controller->removeDevice(nullptr);
    EXPECT_EQ(dialogs->shown.size(), 2u);
}
