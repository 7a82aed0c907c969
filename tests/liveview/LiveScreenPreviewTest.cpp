// What plays where on the live-view tab, over simulated devices: the streams a
// channel state holds per stream type (starts held pending by the devices, made
// to fail, cancelled, moved between cells), the states the cells show, polling
// groups with their dwell times, previewing the whole tree and page polling.
// After every stop the devices' stream counts come back to 0: no stream is left
// with the gateway (no recording runs here).

#include "tests/liveview/LiveScreenFixture.h"

#include "core/settings/KOVBasicSetting.h"

#include <climits>

using namespace lvtest;
using namespace std::chrono_literals;

namespace {

class LiveScreenPreview : public LiveScreenFixture {
protected:
    // Every device stored, the tab made at 4 cells a page (each cell the main stream), all online.
    void SetUpScreen(int pageSize = 4)
    {
        storeAll();
        makeController();
        grid().setPageSize(pageSize);
        ASSERT_TRUE(deviceOnline(door));
        ASSERT_TRUE(deviceOnline(yard));
        ASSERT_TRUE(deviceOnline(hall));
        ASSERT_TRUE(deviceOnline(nvr));
        doorId = channelIdOf(door);
    }
    std::shared_ptr<Channel> doorChannel() { return treeChannel(doorId); }

    int doorId = -1;
};

} // namespace

// Stopped while its start is pending: the cell empties at once; the start, when it completes, is
// undone: a stream it opened goes straight back, a failure changes nothing more.
TEST_F(LiveScreenPreview, AStopWhileTheStartIsPendingUndoesTheStartWhenItCompletes)
{
    SetUpScreen();
    holdStarts(kDoor, 300ms);
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "the start fails" : "the start succeeds");
        failStarts(kDoor, fails);
        controller->performBeginPreview(doorChannel(), 0);
        const auto state = own(doorId);
        EXPECT_EQ(cellState(0), VideoStateConnecting);
        EXPECT_EQ(state->connectings(), 1);
        controller->performStopPreview(doorChannel());
        EXPECT_TRUE(grid().isFreeView(0));
        EXPECT_EQ(cellState(0), VideoStateNoVideo);
        EXPECT_EQ(state->cancelCtn.cnt[0], 1);
        EXPECT_EQ(state->connectings(), 0);
        EXPECT_FALSE(state->isPlay());
        ASSERT_TRUE(settled(state));
        EXPECT_TRUE(streamsBecome(kDoor, 0));
        EXPECT_EQ(state->connected, 0);
        EXPECT_FALSE(state->isAutoPlay()) << "a cancelled failure is not retried";
        EXPECT_EQ(cellState(0), VideoStateNoVideo);
    }
}

// A start pending for one stream type serves every cell the channel moves to meanwhile: the gateway
// is asked once, and the one stop gives its one reference back. A start cancelled and begun anew
// leaves the newer one pending when the cancelled one completes.
TEST_F(LiveScreenPreview, OnePendingStartPerStreamTypeServesTheCellTheChannelMovedTo)
{
    SetUpScreen();
    holdStarts(kDoor, 600ms);
    controller->performBeginPreview(doorChannel(), 0);
    controller->performPreviewViewId(doorChannel(), 1);
    const auto state = own(doorId);
    EXPECT_EQ(state->pendingStarts(0), 1);
    EXPECT_TRUE(grid().isFreeView(0));
    EXPECT_EQ(cellState(1), VideoStateConnecting);
    ASSERT_TRUE(cellBecomes(1, VideoStatePlaying));
    EXPECT_EQ(sim(kDoor).streamCount(), 1);
    controller->performStopPreview(doorChannel());
    EXPECT_TRUE(streamsBecome(kDoor, 0));

    // Begun, stopped and begun again while the first start is pending: the newer start plays.
    controller->performBeginPreview(doorChannel(), 2);
    controller->performStopPreview(doorChannel());
    controller->performBeginPreview(doorChannel(), 2);
    EXPECT_EQ(state->pendingStarts(0), 2);
    EXPECT_EQ(state->cancelCtn.cnt[0], 1);
    ASSERT_TRUE(cellBecomes(2, VideoStatePlaying));
    ASSERT_TRUE(settled(state));
    EXPECT_TRUE(streamsBecome(kDoor, 1));
    controller->performStopPreview(doorChannel());
    EXPECT_TRUE(streamsBecome(kDoor, 0));
}

// The bookkeeping of one stream type, completion by completion: the cancelled starts are the oldest
// ones, so the completion of a cancelled start leaves a newer start pending.
TEST(ChannelStateTest, CancelledStartsAreTheOldestAndLeaveNewerOnesPending)
{
    using Completion = ChannelState::Completion;
    ChannelState state;
    state.startRequested(0);
    EXPECT_TRUE(state.stop().empty());
    state.startRequested(0);
    EXPECT_TRUE(state.isConnecting(0));
    EXPECT_EQ(state.completeStart(0, true), Completion::Cancelled);
    EXPECT_TRUE(state.isConnecting(0)) << "the newer start is still pending";
    EXPECT_EQ(state.connectings(), 1);
    EXPECT_EQ(state.completeStart(0, true), Completion::Opened);
    EXPECT_FALSE(state.isConnecting(0));
    EXPECT_EQ(state.connected, 1);
    // Main held and sub pending: a stop gives back the main stream and cancels the sub start.
    state.startRequested(1);
    EXPECT_EQ(state.stop(), std::vector<int> { 0 });
    EXPECT_EQ(state.connected, 0);
    EXPECT_EQ(state.cancelCtn.cnt[1], 1);
    EXPECT_EQ(state.completeStart(1, false), Completion::Cancelled);
    EXPECT_FALSE(state.isAutoPlay());
    // A failure that was not cancelled is retried on the next online report.
    state.startRequested(1);
    EXPECT_EQ(state.completeStart(1, false), Completion::Failed);
    EXPECT_TRUE(state.isAutoPlay());
    EXPECT_EQ(state.connectings(), 0);
}

// At 6 cells a page the big cell takes the main stream and the others the sub stream: moved from
// the one to the other, a channel holds both streams until it stops.
TEST_F(LiveScreenPreview, AChannelMovedFromAMainToASubStreamCellHoldsBothUntilItStops)
{
    SetUpScreen(6);
    ASSERT_EQ(grid().streamTypeOfViewId(0), NET_STREAM_MAIN);
    ASSERT_EQ(grid().streamTypeOfViewId(1), NET_STREAM_SUB);
    controller->performBeginPreview(doorChannel(), 0);
    ASSERT_TRUE(cellBecomes(0, VideoStatePlaying));
    controller->performPreviewViewId(doorChannel(), 1);
    ASSERT_TRUE(cellBecomes(1, VideoStatePlaying));
    const auto state = own(doorId);
    EXPECT_EQ(state->connected, 0b11);
    EXPECT_TRUE(streamsBecome(kDoor, 2));
    EXPECT_EQ(cellState(0), VideoStateNoVideo);
    // Back on the main-stream cell: the main stream is open, nothing is asked for.
    controller->performPreviewViewId(doorChannel(), 0);
    EXPECT_EQ(cellState(0), VideoStatePlaying);
    EXPECT_EQ(state->pendingStarts(0), 0);
    controller->performStopPreview(doorChannel());
    EXPECT_EQ(state->connected, 0);
    EXPECT_TRUE(streamsBecome(kDoor, 0));
}

// A failed start stays on its cell as failed and is tried again on the channel's next online
// report; beginning it again meanwhile does nothing, as it is still meant to be on show.
TEST_F(LiveScreenPreview, AFailedStartIsRetriedOnTheNextOnlineReport)
{
    SetUpScreen();
    failStarts(kDoor, true);
    controller->performBeginPreview(doorChannel(), 0);
    ASSERT_TRUE(cellBecomes(0, VideoStateConnectFailed));
    const auto state = own(doorId);
    EXPECT_TRUE(state->isAutoPlay());
    EXPECT_TRUE(state->isPlay());
    controller->performBeginPreview(doorChannel(), 1);
    EXPECT_TRUE(grid().isFreeView(1));
    EXPECT_EQ(state->pendingStarts(0), 0);
    failStarts(kDoor, false);
    reportConnection(door->uniqueId, 0, true);
    ASSERT_TRUE(cellBecomes(0, VideoStatePlaying));
    EXPECT_FALSE(state->isAutoPlay());
    EXPECT_EQ(sim(kDoor).streamCount(), 1);
    // A report for an open stream asks for nothing.
    reportConnection(door->uniqueId, 0, true);
    drainMainQueue();
    EXPECT_EQ(state->pendingStarts(0), 0);
    // With three more on show: the picture of the tab as the operator sees it.
    controller->performBeginPreview(treeChannel(channelIdOf(yard)), 1);
    controller->performBeginPreview(treeChannel(channelIdOf(nvr, 0)), 2);
    controller->performBeginPreview(treeChannel(channelIdOf(nvr, 5)), 3);
    for (int viewId = 0; viewId < 4; ++viewId)
        ASSERT_TRUE(cellHasPicture(viewId)) << viewId;
    grid().view()->setNeedsDisplay();
    drainMainQueue();
    savePicture(QStringLiteral("live-view-four-playing"));
    controller->stopPreviewAll();
    for (size_t index : { kDoor, kYard, kRecorder })
        EXPECT_TRUE(streamsBecome(index, 0));
}

// Entries of 10, 20 and 30 minutes follow each other on one cell, each for its own dwell, while
// every member streams; an entry whose channel left the tree is passed over without dwell; with
// every entry's channel gone the group keeps its cell without stepping. Stopping it gives back
// every member stream and leaves a member's own preview playing. The dwells outlast any run of the
// test, so only fire() steps the group, never the waits for the streams.
TEST_F(LiveScreenPreview, APollingGroupStepsThroughItsEntriesEachForItsDwell)
{
    storeAll();
    const auto tour = storePolling(QStringLiteral("Tour"),
        { { channelIdOf(door), 600 }, { channelIdOf(yard), 1200 }, { channelIdOf(hall), 1800 } });
    makeController();
    grid().setPageSize(4);
    for (const auto& device : { door, yard, hall })
        ASSERT_TRUE(deviceOnline(device));
    const auto group = treeGroup(tour->uniqueId);
    ASSERT_TRUE(group);
    // The door plays by itself on cell 1 as well. The door's stream count says nothing of this
    // start: the device counts the stream before the start completes, and the members share it.
    controller->performBeginPreview(treeChannel(channelIdOf(door)), 1);
    ASSERT_TRUE(cellBecomes(1, VideoStatePlaying));
    controller->doubleClick(group);
    const auto polling = controller->pollingState(tour->uniqueId);
    ASSERT_EQ(polling->viewId, 0);
    const struct {
        std::shared_ptr<CDevice> shown;
        std::chrono::milliseconds dwell;
    } steps[] = { { door, 10min }, { yard, 20min }, { hall, 30min }, { door, 10min } };
    for (const auto& step : steps) {
        ASSERT_TRUE(polling->timer);
        EXPECT_EQ(grid().channelWithViewId(0)->uniqueId, channelIdOf(step.shown));
        EXPECT_EQ(polling->timer->interval(), step.dwell);
        polling->timer->fire();
    }
    for (size_t device : { kDoor, kYard, kHall })
        EXPECT_TRUE(streamsBecome(device, 1));
    ASSERT_TRUE(cellBecomes(0, VideoStatePlaying));
    EXPECT_EQ(grid().objOfView(0), group);

    // The yard's device is removed: its entry is passed over from the next step on.
    ASSERT_EQ(grid().channelWithViewId(0)->uniqueId, channelIdOf(yard));
    controller->removeDevice(VideoMonitoringController::findDevice(yard->uniqueId, root()));
    EXPECT_TRUE(streamsBecome(kYard, 0));
    polling->timer->fire();
    EXPECT_EQ(grid().channelWithViewId(0)->uniqueId, channelIdOf(hall));
    EXPECT_EQ(polling->timer->interval(), 30min);
    polling->timer->fire();
    EXPECT_EQ(grid().channelWithViewId(0)->uniqueId, channelIdOf(door));
    EXPECT_EQ(polling->timer->interval(), 10min);

    // Stopped from the tree: the members' streams go back, the door's own preview stays.
    controller->performStop(treeGroup(tour->uniqueId));
    EXPECT_TRUE(grid().isFreeView(0));
    EXPECT_FALSE(polling->isPlay());
    EXPECT_EQ(polling->viewId, -1);
    EXPECT_FALSE(polling->timer);
    EXPECT_TRUE(streamsBecome(kHall, 0));
    EXPECT_EQ(cellState(1), VideoStatePlaying);
    EXPECT_TRUE(own(channelIdOf(door))->isPlay());
    EXPECT_TRUE(streamsBecome(kDoor, 1)) << "the own preview's stream";
    EXPECT_EQ(member(tour->uniqueId, channelIdOf(door))->connected, 0);
    controller->stopPreviewAll();
    EXPECT_TRUE(streamsBecome(kDoor, 0));
}

TEST_F(LiveScreenPreview, APollingGroupWhoseChannelsAreAllGoneKeepsItsCellWithoutStepping)
{
    storeAll();
    const auto tour
        = storePolling(QStringLiteral("Tour"), { { channelIdOf(door), 5 }, { channelIdOf(yard), 0 } });
    makeController();
    grid().setPageSize(4);
    ASSERT_TRUE(deviceOnline(door));
    ASSERT_TRUE(deviceOnline(yard));
    controller->performBeginPolling(treeGroup(tour->uniqueId), 2);
    const auto polling = controller->pollingState(tour->uniqueId);
    ASSERT_TRUE(polling->timer);
    polling->timer->fire();
    // A dwell of 0 s counts as 1 s: no chain of zero-second timers.
    EXPECT_EQ(polling->timer->interval(), 1s);
    // A second begin of a running group does nothing.
    controller->performBeginPolling(treeGroup(tour->uniqueId), 3);
    EXPECT_TRUE(grid().isFreeView(3));
    for (const auto& device : { door, yard })
        controller->removeDevice(VideoMonitoringController::findDevice(device->uniqueId, root()));
    polling->timer->fire();
    EXPECT_FALSE(polling->timer);
    EXPECT_TRUE(polling->isPlay());
    EXPECT_EQ(polling->viewId, 2);
    EXPECT_FALSE(grid().isFreeView(2));
    EXPECT_TRUE(streamsBecome(kDoor, 0));
    EXPECT_TRUE(streamsBecome(kYard, 0));
    // A group without entries is not started.
    const auto empty = storePolling(QStringLiteral("Empty"), {});
    controller->refetch();
    EXPECT_FALSE(controller->performBeginPreviewGroup(treeGroup(empty->uniqueId), -1));
    EXPECT_FALSE(controller->pollingState(empty->uniqueId)->isPlay());
}

// More online channels than free cells: every free cell is filled in tree order, offline channels
// are passed over, the rest stays off the grid; stopping all gives every stream back.
TEST_F(LiveScreenPreview, PreviewAllFillsTheFreeCellsInTreeOrder)
{
    SetUpScreen(64);
    // Cells 0 to 58 are taken by something else: 5 stay free.
    const auto other = std::make_shared<Group>(999, QStringLiteral("other"), GroupTypePolling, QString());
    for (int viewId = 0; viewId < 59; ++viewId) {
        auto copy = other->copy();
        copy->uniqueId = 1000 + viewId;
        grid().setViewGroupChannel(viewId, copy, nullptr);
    }
    sim(kYard).setOnline(false);
    controller->onLineTestTimer().fire();
    ASSERT_TRUE(kovtest::waitUntil([&] { return !own(channelIdOf(yard))->isOnline(); }, kOfflineNoticed));
    controller->previewAll();
    const std::vector<int> expected { channelIdOf(door), channelIdOf(hall), channelIdOf(nvr, 0),
        channelIdOf(nvr, 1), channelIdOf(nvr, 2) };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(own(expected[i])->viewId, 59 + int(i));
    EXPECT_FALSE(own(channelIdOf(yard))->isPlay());
    EXPECT_FALSE(own(channelIdOf(nvr, 3))->isPlay());
    EXPECT_EQ(grid().freeViewId(), -1);
    for (int viewId = 59; viewId < 64; ++viewId)
        EXPECT_TRUE(cellBecomes(viewId, VideoStatePlaying)) << viewId;
    EXPECT_TRUE(streamsBecome(kRecorder, 3));
    controller->stopPreviewAll();
    for (int viewId = 59; viewId < 64; ++viewId)
        EXPECT_TRUE(grid().isFreeView(viewId));
    EXPECT_TRUE(streamsBecome(kDoor, 0));
    EXPECT_TRUE(streamsBecome(kHall, 0));
    EXPECT_TRUE(streamsBecome(kRecorder, 0));
}

// Page polling turns one page down per POLL_TIME (read afresh; below 1 s it counts as 1 s).
TEST_F(LiveScreenPreview, PagePollingTurnsAPagePerPollTime)
{
    makeController();
    grid().setPageSize(4);
    const struct {
        int pollTime;
        std::chrono::milliseconds interval;
        int startViewId;
    } cases[] = { { 5, 5s, 4 }, { 0, 1s, 8 }, { -3, 1s, 12 },
        { INT_MAX, std::chrono::milliseconds(INT_MAX / 1000 * 1000), 16 } };
    auto first = LiveViewTimer::scheduledTimer(1s, [](LiveViewTimer&) {});
    for (const auto& c : cases) {
        KOVBasicSetting setting(settingsPath());
        setting.setPollTime(c.pollTime);
        ASSERT_TRUE(setting.archive());
        if (controller->pagePollingTimer())
            controller->pagePollingTimer()->fire();
        else
            controller->pagePollingAction(*first);
        EXPECT_EQ(grid().startViewId(), c.startViewId) << c.pollTime;
        ASSERT_TRUE(controller->pagePollingTimer());
        EXPECT_EQ(controller->pagePollingTimer()->interval(), c.interval) << c.pollTime;
    }
}

TEST(LiveViewTimerTest, IntervalsOfWholeSecondsAreAtLeastOneSecondAndFitATimer)
{
    const struct {
        long long seconds;
        long long ms;
    } cases[] = { { 5, 5000 }, { 1, 1000 }, { 0, 1000 }, { -7, 1000 }, { 480, 480000 },
        { INT_MAX, INT_MAX / 1000 * 1000LL }, { LLONG_MAX, INT_MAX / 1000 * 1000LL } };
    for (const auto& c : cases)
        EXPECT_EQ(LiveViewTimer::intervalOfSeconds(c.seconds).count(), c.ms) << c.seconds;
}

// A timer runs its action once, after its interval or when fired; an invalidated one never; it may
// drop the last reference to itself from inside its action.
TEST(LiveViewTimerTest, ATimerFiresOnceAndMayBeReleasedByItsOwnAction)
{
    int runs = 0;
    std::shared_ptr<LiveViewTimer> held;
    held = LiveViewTimer::scheduledTimer(10ms, [&](LiveViewTimer& timer) {
        ++runs;
        EXPECT_FALSE(timer.isValid());
        held.reset();
    });
    ASSERT_TRUE(kovtest::waitUntil([&] { return runs == 1; }));
    EXPECT_FALSE(held);
    auto fired = LiveViewTimer::scheduledTimer(1h, [&](LiveViewTimer&) { ++runs; });
    fired->fire();
    fired->fire();
    EXPECT_EQ(runs, 2);
    auto invalid = LiveViewTimer::scheduledTimer(1ms, [&](LiveViewTimer&) { ++runs; });
    invalid->invalidate();
    invalid->fire();
    bool later = false;
    DispatchQueue::main().after(30ms, [&] { later = true; });
    kovtest::waitUntil([&] { return later; });
    EXPECT_EQ(runs, 2);
}
