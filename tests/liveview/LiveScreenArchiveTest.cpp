// The live-view tab's preview state in the "previewMap" user default: written
// at quit, restored at the next start when the settings keep the layout, with
// channels deleted or added in between and damaged or foreign entries.

#include "tests/liveview/LiveScreenFixture.h"

#include "core/model/BasicSettingOptions.h"
#include "core/settings/KOVBasicSetting.h"
#include "platform/foundation/KeyedArchive.h"

using namespace lvtest;

namespace {

class LiveScreenArchive : public LiveScreenFixture {
protected:
    // The tab goes as at quit; the devices' streams go with the gateway's logouts.
    void quit()
    {
        controller->archive();
        controller.reset();
        for (const auto& device : { door, yard, hall, nvr })
            if (device)
                gateway->logoutDeviceNeedReset(device.get(), true);
        for (size_t index : { kDoor, kYard, kHall, kRecorder })
            ASSERT_TRUE(streamsBecome(index, 0));
    }
    static QByteArray channelState(int viewId, bool play)
    {
        ChannelState state;
        state.viewId = viewId;
        state.play = play;
        return state.archivedData();
    }
    void writePreviewMap(const QVariant& value)
    {
        defaults->setObject(value, VideoMonitoringController::kPreviewMapKey);
        defaults->synchronize();
    }
    static bool onShow(const std::shared_ptr<PreviewObjState>& state, int viewId)
    {
        return state && state->isPlay() && state->viewId == viewId;
    }
    static bool offShow(const std::shared_ptr<PreviewObjState>& state)
    {
        return state && !state->isPlay() && state->viewId == -1;
    }
};

} // namespace

// Every state is written, those off show too. At the next start the cells come back with their
// channels, failed until each channel reports online, and a polling group runs again; a channel
// deleted meanwhile is passed over, one added meanwhile starts afresh.
TEST_F(LiveScreenArchive, PreviewsComeBackAtTheNextStart)
{
    storeAll();
    const auto tour
        = storePolling(QStringLiteral("Tour"), { { channelIdOf(door), 5 }, { channelIdOf(yard), 5 } });
    makeController();
    grid().setPageSize(4);
    for (const auto& device : { door, yard, nvr })
        ASSERT_TRUE(deviceOnline(device));
    controller->performBeginPreview(treeChannel(channelIdOf(door)), 2);
    controller->performBeginPreview(treeChannel(channelIdOf(yard)), 9);
    controller->performBeginPreview(treeChannel(channelIdOf(nvr, 3)), 7);
    controller->performBeginPolling(treeGroup(tour->uniqueId), 5);
    ASSERT_TRUE(cellBecomes(2, VideoStatePlaying));
    savePicture(QStringLiteral("live-view-before-quit"));
    const int states = int(controller->preViewMap().size());
    quit();

    const QVariantMap archived = defaults->objectForKey(VideoMonitoringController::kPreviewMapKey).toMap();
    EXPECT_EQ(archived.size(), states);
    const auto hallEntry = KeyedArchive::unarchiveObject(
        archived.value(VideoMonitoringController::ownKey(channelIdOf(hall))).toByteArray());
    ASSERT_TRUE(hallEntry);
    EXPECT_EQ(hallEntry->className, "ChannelState");
    EXPECT_EQ(hallEntry->values.value("viewId").toInt(), -1);
    EXPECT_FALSE(hallEntry->values.value("isPlay").toBool());
    const auto tourEntry = KeyedArchive::unarchiveObject(
        archived.value(VideoMonitoringController::groupKey(tour->uniqueId)).toByteArray());
    ASSERT_TRUE(tourEntry);
    EXPECT_EQ(tourEntry->className, "PollingState");
    EXPECT_EQ(tourEntry->values.value("viewId").toInt(), 5);

    // Meanwhile: the yard is deleted, a camera is added, the recorder is off the network.
    ASSERT_TRUE(db().deleteDevice(*yard));
    const auto added = storeUnreachable(QStringLiteral("New"), DeviceTypeIPC, 1);
    sim(kRecorder).setOnline(false);
    yard.reset();
    makeController();
    EXPECT_EQ(grid().pageSize(), 4);
    EXPECT_TRUE(onShow(own(channelIdOf(door)), 2));
    EXPECT_EQ(grid().channelWithViewId(2)->uniqueId, channelIdOf(door));
    EXPECT_TRUE(onShow(own(channelIdOf(nvr, 3)), 7));
    EXPECT_EQ(cellState(7), VideoStateConnectFailed);
    EXPECT_TRUE(own(channelIdOf(nvr, 3))->isAutoPlay());
    EXPECT_TRUE(onShow(controller->pollingState(tour->uniqueId), 5));
    EXPECT_EQ(grid().objOfView(5), treeGroup(tour->uniqueId));
    EXPECT_TRUE(grid().isFreeView(9)) << "the deleted yard's cell";
    EXPECT_TRUE(offShow(own(channelIdOf(added))));
    ASSERT_TRUE(cellBecomes(2, VideoStatePlaying));
    ASSERT_TRUE(cellBecomes(5, VideoStatePlaying));
    sim(kRecorder).setOnline(true);
    controller->onLineTestTimer().fire();
    ASSERT_TRUE(cellBecomes(7, VideoStatePlaying));
    savePicture(QStringLiteral("live-view-restored"));

    // Without the keep-layout option nothing is restored.
    quit();
    KOVBasicSetting setting(settingsPath());
    setting.setOptions(setting.options() & ~std::uint64_t(BasicSettingOptionSaveLayout));
    ASSERT_TRUE(setting.archive());
    makeController();
    EXPECT_TRUE(offShow(own(channelIdOf(door))));
    EXPECT_TRUE(offShow(controller->pollingState(tour->uniqueId)));
    for (int viewId = 0; viewId < VideoMonitoringController::kCellCount; ++viewId)
        EXPECT_TRUE(grid().isFreeView(viewId)) << viewId;
}

// The archive is outside input: a cell outside the 64, a state of the wrong kind, bytes that do
// not decode, and two items naming one cell (the later in tree order keeps it).
TEST_F(LiveScreenArchive, DamagedEntriesRestoreAsNotOnShow)
{
    storeAll();
    const int doorId = channelIdOf(door);
    const int yardId = channelIdOf(yard);
    const int hallId = channelIdOf(hall);
    const auto tour = storePolling(QStringLiteral("Tour"), { { doorId, 5 } });
    PollingState foreign;
    foreign.viewId = 4;
    foreign.play = true;
    const auto key = &VideoMonitoringController::ownKey;
    writePreviewMap(QVariantMap {
        { key(doorId), channelState(64, true) },
        { key(yardId), QByteArray("not an archive") },
        { key(hallId), channelState(3, true) },
        { key(channelIdOf(nvr, 0)), channelState(3, true) },
        { key(channelIdOf(nvr, 1)), foreign.archivedData() },
        { key(channelIdOf(nvr, 2)), channelState(-1, true) },
        { key(channelIdOf(nvr, 3)), channelState(-5, false) },
        { key(channelIdOf(nvr, 4)), 12 },
        { VideoMonitoringController::groupKey(tour->uniqueId), channelState(6, true) },
        { QStringLiteral("G999"), foreign.archivedData() },
    });
    makeController();
    EXPECT_TRUE(offShow(own(doorId)));
    EXPECT_TRUE(offShow(own(yardId)));
    EXPECT_TRUE(offShow(own(hallId))) << "the recorder's channel later in the tree keeps cell 3";
    EXPECT_TRUE(onShow(own(channelIdOf(nvr, 0)), 3));
    EXPECT_EQ(grid().channelWithViewId(3)->uniqueId, channelIdOf(nvr, 0));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(offShow(own(channelIdOf(nvr, i)))) << i;
    EXPECT_TRUE(offShow(controller->pollingState(tour->uniqueId)));
    EXPECT_FALSE(controller->preViewMap().contains(QStringLiteral("G999")));
    for (int viewId = 0; viewId < VideoMonitoringController::kCellCount; ++viewId)
        if (viewId != 3) {
            EXPECT_TRUE(grid().isFreeView(viewId)) << viewId;
        }
    controller->stopPreviewAll();
    ASSERT_TRUE(streamsBecome(kRecorder, 0));

    // A value that is no map of archived states is passed over.
    controller.reset();
    for (const QVariant& value :
        { QVariant(QStringLiteral("previewMap")), QVariant(QVariantList { 1, 2 }) }) {
        writePreviewMap(value);
        makeController();
        for (int viewId = 0; viewId < VideoMonitoringController::kCellCount; ++viewId)
            EXPECT_TRUE(grid().isFreeView(viewId)) << viewId;
        controller.reset();
    }
}
