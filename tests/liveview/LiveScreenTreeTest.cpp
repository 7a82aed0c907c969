// The live-view tab's device tree and its helpers: the rows and their images,
// the kinds of items, the state-map keys and the state entries the tree makes,
// which item shows a cell, and the set-up the shell relies on.

#include "tests/liveview/LiveScreenFixture.h"

#include "liveview/DeviceOutlineView.h"
#include "liveview/LiveViewClasses.h"
#include "liveview/VideoViewToolbarCommand.h"

#include "core/app/ClassRegistry.h"
#include "core/model/DatabaseOperation.h"
#include "core/widgets/KOVTabView.h"
#include "platform/foundation/Localization.h"

#include <QMimeData>

using namespace lvtest;

namespace {

class LiveScreenTree : public LiveScreenFixture {
protected:
    // The texts of the children of `node` as the tree shows them.
    QStringList rowTexts(const QModelIndex& parent)
    {
        DeviceTreeModel* model = controller->treeModel();
        QStringList texts;
        for (int row = 0; row < model->rowCount(parent); ++row)
            texts.append(model->index(row, 0, parent).data().toString());
        return texts;
    }
    QModelIndex rootIndex() { return controller->treeModel()->index(0, 0); }
    QModelIndex rowNamed(const QString& text, const QModelIndex& parent)
    {
        DeviceTreeModel* model = controller->treeModel();
        for (int row = 0; row < model->rowCount(parent); ++row)
            if (model->index(row, 0, parent).data().toString() == text)
                return model->index(row, 0, parent);
        return {};
    }
    QString imageOf(const std::shared_ptr<TreeNode>& node)
    {
        return controller->treeModel()->imageNameOfNode(*node);
    }
};

} // namespace

// Groups in id order (device and polling groups mixed), then the devices of no group; a recorder's
// channels "CH1".."CH8"; cameras and polling groups are leaves although the tree holds their children.
TEST_F(LiveScreenTree, RowsFollowTheDatabaseWithGroupsFirstAndCamerasAndPollingGroupsAsLeaves)
{
    const auto lobby = storeGroup(QStringLiteral("Lobby"), GroupTypeDevice);
    door = store(kDoor);
    yard = store(kYard, lobby);
    hall = store(kHall);
    nvr = store(kRecorder);
    const auto tour
        = storePolling(QStringLiteral("Tour"), { { channelIdOf(door), 5 }, { channelIdOf(nvr, 2), 5 } });
    const auto empty = storeGroup(QStringLiteral("Empty"), GroupTypeDevice);
    makeController();
    // Names the layout of the tree: "Video Input Device" in the test's (English) table.
    EXPECT_EQ(rootIndex().data().toString(), KOVLocalizedString(QStringLiteral("Video Input Device")));
    EXPECT_EQ(rowTexts(rootIndex()), (QStringList { "Lobby", "Tour", "Empty", "Door", "Hall", "NVR" }));
    EXPECT_EQ(rowTexts(rowNamed("Lobby", rootIndex())), QStringList { "Yard" });
    EXPECT_EQ(rowTexts(rowNamed("NVR", rootIndex())),
        (QStringList { "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8" }));
    EXPECT_EQ(controller->treeModel()->rowCount(rowNamed("Door", rootIndex())), 0);
    EXPECT_EQ(controller->treeModel()->rowCount(rowNamed("Tour", rootIndex())), 0);
    EXPECT_EQ(controller->treeModel()->rowCount(rowNamed("Empty", rootIndex())), 0);
    // The model still holds the camera's channel and the polling group's entries.
    const auto treeDoor = VideoMonitoringController::findDevice(door->uniqueId, root());
    ASSERT_TRUE(treeDoor);
    EXPECT_EQ(treeDoor->children.size(), 1);
    EXPECT_EQ(treeGroup(tour->uniqueId)->children.size(), 2);
    EXPECT_TRUE(controller->outlineView()->isExpanded(rowNamed("NVR", rootIndex())));
    EXPECT_TRUE(controller->existItems());

    // States: one per device, per channel, per polling group and per member.
    EXPECT_EQ(controller->deviceMap().size(), 4);
    EXPECT_EQ(controller->preViewMap().size(), 1 + 1 + 1 + 8 + 1 + 2);
    EXPECT_TRUE(controller->pollingState(tour->uniqueId));
    EXPECT_TRUE(member(tour->uniqueId, channelIdOf(nvr, 2)));

    // Row images follow the online states: everything comes online with the first online test.
    EXPECT_EQ(imageOf(root()), "INPUT");
    EXPECT_EQ(imageOf(treeGroup(lobby->uniqueId)), "NormalGroup");
    EXPECT_EQ(imageOf(treeGroup(tour->uniqueId)), "PatrolGroup");
    ASSERT_TRUE(deviceOnline(door));
    ASSERT_TRUE(deviceOnline(nvr));
    ASSERT_TRUE(kovtest::waitUntil([&] { return controller->deviceState(nvr->uniqueId)->isOnline(); }));
    EXPECT_EQ(imageOf(treeDoor), "ChannelConnected");
    EXPECT_EQ(imageOf(VideoMonitoringController::findDevice(nvr->uniqueId, root())), "NVR_Online");
    EXPECT_EQ(imageOf(treeChannel(channelIdOf(nvr, 3))), "ChannelConnected");
    savePicture(QStringLiteral("live-view-tree-online"));

    // A recorder channel whose camera goes away, and a camera that goes off the network (a camera
    // without streams keeps no login: the next online test finds it gone).
    sim(kRecorder).setChannelState(3, true, false);
    sim(kDoor).setOnline(false);
    controller->onLineTestTimer().fire();
    ASSERT_TRUE(kovtest::waitUntil([&] { return !own(channelIdOf(nvr, 3))->isOnline(); }));
    ASSERT_TRUE(kovtest::waitUntil(
        [&] { return !controller->deviceState(door->uniqueId)->isOnline(); }, kOfflineNoticed));
    EXPECT_EQ(imageOf(treeChannel(channelIdOf(nvr, 3))), "ChannelDisconnected");
    EXPECT_EQ(imageOf(treeChannel(channelIdOf(nvr, 4))), "ChannelConnected");
    EXPECT_EQ(imageOf(treeDoor), "ChannelDisconnected");
    // The gateway's notice of a recorder that went offline.
    NotificationCenter::defaultCenter().post(GatewayNotifications::kDeviceOnlineStateDidChange, nullptr,
        { { GatewayNotifications::kDeviceId, nvr->uniqueId },
            { GatewayNotifications::kDeviceState, false } });
    ASSERT_TRUE(kovtest::waitUntil([&] { return !controller->deviceState(nvr->uniqueId)->isOnline(); }));
    EXPECT_EQ(imageOf(VideoMonitoringController::findDevice(nvr->uniqueId, root())), "NVR_Offline");
    savePicture(QStringLiteral("live-view-tree-offline"));
}

TEST_F(LiveScreenTree, AnEmptyDatabaseHasARootWithoutChildren)
{
    makeController();
    EXPECT_FALSE(controller->existItems());
    EXPECT_EQ(rowTexts(rootIndex()), QStringList {});
    storeGroup(QStringLiteral("Lobby"), GroupTypeDevice);
    controller->refetch();
    EXPECT_TRUE(controller->existItems());
}

TEST_F(LiveScreenTree, ItemsAreClassifiedByKind)
{
    const auto device = std::make_shared<CDevice>();
    device->type = DeviceTypeNVR;
    const struct {
        std::shared_ptr<TreeNode> item;
        int type;
    } cases[] = {
        { nullptr, NodeTypeNone },
        { std::make_shared<Group>(1, "g", GroupTypeDevice, QString()), NodeTypeDeviceGroup },
        { std::make_shared<Group>(2, "p", GroupTypePolling, QString()), NodeTypePollingGroup },
        { std::make_shared<Group>(-1, "r", GroupTypeRoot, QString()), NodeTypeRoot },
        { std::make_shared<Group>(-1, "n", GroupTypeNone, QString()), 0 },
        { std::make_shared<CDevice>(), NodeTypeDevice },
        { device, NodeTypeDevice },
        { std::make_shared<Channel>(), NodeTypeChannel },
        { std::make_shared<Poll>(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoMonitoringController::nodeTypeOfItem(c.item.get()), c.type);
}

TEST_F(LiveScreenTree, TheGroupIdOfAKeyIsReadBetweenGAndTheUnderscore)
{
    const struct {
        const char* key;
        bool found;
        long long gid;
    } cases[] = {
        { "G-1_C5", true, -1 },
        { "G7_C5", true, 7 },
        { "G123_C45", true, 123 },
        { "G7", false, 0 },
        { "D3", false, 0 },
    };
    for (const auto& c : cases) {
        long long gid = 0;
        EXPECT_EQ(VideoMonitoringController::getGId(&gid, QString::fromLatin1(c.key)), c.found) << c.key;
        EXPECT_EQ(gid, c.gid) << c.key;
    }
    EXPECT_EQ(VideoMonitoringController::ownKey(5), "G-1_C5");
    EXPECT_EQ(VideoMonitoringController::memberKey(7, 5), "G7_C5");
    EXPECT_EQ(VideoMonitoringController::groupKey(7), "G7");
    EXPECT_EQ(VideoMonitoringController::deviceKey(3), "D3");
}

// A channel listed in two polling groups has its own state and one per group; the tree icon
// follows the own state only. Two own states naming one cell: the later item in pre-order shows it.
TEST_F(LiveScreenTree, StatesOfAChannelInTwoPollingGroupsAreIndependent)
{
    storeAll();
    const int doorId = channelIdOf(door);
    const auto a = storePolling(QStringLiteral("A"), { { doorId, 5 } });
    const auto b = storePolling(QStringLiteral("B"), { { doorId, 5 }, { channelIdOf(yard), 5 } });
    makeController();
    ASSERT_TRUE(deviceOnline(door));
    const auto ownState = own(doorId);
    const auto inA = member(a->uniqueId, doorId);
    const auto inB = member(b->uniqueId, doorId);
    ASSERT_TRUE(inA && inB);
    EXPECT_NE(ownState, inA);
    EXPECT_NE(inA, inB);
    // Built before any channel was online, the members started offline; reports update all three.
    EXPECT_TRUE(inA->isOnline());
    inA->setOnline(false);
    EXPECT_EQ(imageOf(treeChannel(doorId)), "ChannelConnected");
    ownState->setOnline(false);
    EXPECT_EQ(imageOf(treeChannel(doorId)), "ChannelDisconnected");

    // Cell 6 named by two own states and a polling group: the last in pre-order wins.
    own(channelIdOf(nvr, 1))->viewId = 6;
    own(channelIdOf(yard))->viewId = 6;
    controller->pollingState(b->uniqueId)->viewId = 6;
    EXPECT_EQ(controller->findPreviewObj(6, root())->uniqueId, channelIdOf(nvr, 1));
    own(channelIdOf(nvr, 1))->viewId = -1;
    EXPECT_EQ(controller->findPreviewObj(6, root())->uniqueId, channelIdOf(yard));
    own(channelIdOf(yard))->viewId = -1;
    EXPECT_EQ(controller->findPreviewObj(6, root()), treeGroup(b->uniqueId));
    // Members of polling groups never count; a negative cell finds nothing.
    controller->pollingState(b->uniqueId)->viewId = -1;
    inB->viewId = 6;
    EXPECT_EQ(controller->findPreviewObj(6, root()), nullptr);
    EXPECT_EQ(controller->findPreviewObj(-1, root()), nullptr);
}

// Double-clicking a camera plays its channel; a recorder, a device group and the root start
// nothing; a channel already on show stays where it is. Dragging: a camera row carries its
// channel, a recorder row nothing, and a drop on a free cell starts or moves the preview.
TEST_F(LiveScreenTree, DoubleClicksAndDropsActOnChannelsAndPollingGroups)
{
    const auto lobby = storeGroup(QStringLiteral("Lobby"), GroupTypeDevice);
    door = store(kDoor, lobby);
    nvr = store(kRecorder);
    makeController();
    grid().setPageSize(4);
    ASSERT_TRUE(deviceOnline(door));
    ASSERT_TRUE(deviceOnline(nvr));
    const auto treeNvr = VideoMonitoringController::findDevice(nvr->uniqueId, root());
    for (const auto& item :
        std::vector<std::shared_ptr<TreeNode>> { root(), treeGroup(lobby->uniqueId), treeNvr })
        controller->doubleClick(item);
    EXPECT_EQ(grid().freeViewId(), 0);
    controller->doubleClick(VideoMonitoringController::findDevice(door->uniqueId, root()));
    EXPECT_EQ(own(channelIdOf(door))->viewId, 0);
    EXPECT_EQ(grid().channelWithViewId(0)->uniqueId, channelIdOf(door));
    controller->doubleClick(treeChannel(channelIdOf(door)));
    EXPECT_EQ(own(channelIdOf(door))->viewId, 0);
    EXPECT_EQ(grid().freeViewId(), 1);
    ASSERT_TRUE(cellBecomes(0, VideoStatePlaying));

    // Rows as drag sources.
    DeviceTreeModel* model = controller->treeModel();
    const QModelIndex nvrRow = model->indexOfNode(treeNvr.get());
    EXPECT_FALSE(model->flags(nvrRow) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model->flags(model->indexOfNode(root().get())) & Qt::ItemIsDragEnabled);
    const QModelIndex doorRow
        = model->indexOfNode(VideoMonitoringController::findDevice(door->uniqueId, root()).get());
    ASSERT_TRUE(model->flags(doorRow) & Qt::ItemIsDragEnabled);
    std::unique_ptr<QMimeData> carried(model->mimeData({ doorRow }));
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->text(), treeChannel(channelIdOf(door))->name);

    // The door, playing in cell 0, is dropped on cell 3: it moves there with its stream.
    const auto cellCentre = [&](int viewId) {
        return grid().view()->mapToGlobal(grid().cell(viewId)->view()->geometry().center());
    };
    controller->outlineViewDraggingSessionWillBegin(
        VideoMonitoringController::findDevice(door->uniqueId, root()));
    EXPECT_EQ(controller->draggedNode(), treeChannel(channelIdOf(door)));
    controller->outlineViewDraggingSessionEnded(cellCentre(3), Qt::CopyAction);
    EXPECT_EQ(own(channelIdOf(door))->viewId, 3);
    EXPECT_TRUE(grid().isFreeView(0));
    EXPECT_EQ(cellState(3), VideoStatePlaying);
    // A recorder channel dropped on an occupied cell, or with no copy, starts nothing; on a free cell it
    // starts.
    controller->outlineViewDraggingSessionWillBegin(treeChannel(channelIdOf(nvr, 4)));
    controller->outlineViewDraggingSessionEnded(cellCentre(3), Qt::CopyAction);
    controller->outlineViewDraggingSessionEnded(cellCentre(1), Qt::IgnoreAction);
    EXPECT_FALSE(own(channelIdOf(nvr, 4))->isPlay());
    controller->outlineViewDraggingSessionEnded(cellCentre(1), Qt::CopyAction);
    EXPECT_EQ(own(channelIdOf(nvr, 4))->viewId, 1);
    ASSERT_TRUE(cellBecomes(1, VideoStatePlaying));
    controller->outlineViewDraggingSessionWillBegin(treeNvr);
    EXPECT_EQ(controller->draggedNode(), nullptr);
}

// The shell makes the tab by its class name; a guest, or a locked application, gets no clicks;
// repeated awake messages observe once.
TEST_F(LiveScreenTree, TheShellMakesTheTabByNameAndClicksNeedARightAndNoLock)
{
    registerLiveViewClasses();
    auto made = ClassRegistry<TabMVCProtocol>::shared().make(QStringLiteral("VideoMonitoringController"));
    ASSERT_TRUE(made);
    ASSERT_TRUE(dynamic_cast<VideoMonitoringController*>(made.get()));
    bool stop = true;
    made->willTab(nullptr, &stop);
    EXPECT_FALSE(stop);
    made.reset();

    makeController();
    auto* tab = qobject_cast<KOVTabView*>(controller->view());
    ASSERT_TRUE(tab);
    const struct {
        const char* group;
        bool locked;
        bool clicks;
    } cases[] = {
        { "admin", false, true },
        { "operator", false, true },
        { "guest", false, false },
        { "admin", true, false },
    };
    for (const auto& c : cases) {
        const int groupId = db().fetchUserGroupIdWithName(QString::fromLatin1(c.group));
        ASSERT_GE(groupId, 0) << c.group;
        app.user->groupId = groupId;
        app.locked = c.locked;
        EXPECT_EQ(controller->shouldRespondHitTestForView(tab), c.clicks) << c.group << c.locked;
    }
    app.user.reset();
    app.locked = false;
    EXPECT_FALSE(controller->shouldRespondHitTestForView(tab));

    // A notice is handled once, however often the tab was woken.
    storeAll();
    controller->refetch();
    controller->awakeFromNib();
    controller->awakeFromNib();
    DatabaseNotices notices;
    controller->handleDispatchCenterNotification({ GatewayNotifications::kDeviceReload, nullptr,
        { { GatewayNotifications::kDeviceId, door->uniqueId } } });
    drainMainQueue();
    EXPECT_EQ(notices.operations, std::vector<int> { DatabaseOperationDeviceUpdated });
    NotificationCenter::defaultCenter().post(GatewayNotifications::kDeviceReload, nullptr,
        { { GatewayNotifications::kDeviceId, door->uniqueId }, { GatewayNotifications::kReset, false } });
    drainMainQueue();
    EXPECT_EQ(notices.operations.size(), 2u);
}
