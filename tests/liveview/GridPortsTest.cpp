// The grid's ports over simulated devices: one port per channel and stream
// type, shared by the cells and render objects that show it, kept for a polling
// group on screen, and frames reaching only the port of their own key.

#include "tests/liveview/LiveViewSimulatorFixture.h"

#include "liveview/LiveViewNotifications.h"
#include "liveview/PlayInfoNode.h"

#include "devsim/media/VideoClip.h"

#include "core/widgets/YRButton.h"

#include <QCoreApplication>

#include <set>
#include <thread>

using namespace lvtest;

namespace {

class GridPorts : public LiveViewSimulatorFixture {
protected:
    static QString key(const std::shared_ptr<CDevice>& device, int streamType, int channel = 0)
    {
        return PlayInfoNode::keyFor(channelOf(device, channel)->uniqueId, streamType);
    }
    static QStringList keys(MultyVideoViewsManager& grid)
    {
        QStringList k = grid.playInfoPorts().keys();
        k.sort();
        return k;
    }
};

// A settings editor drawing from a grid's port: it records the picture sizes it is asked to draw.
class TestRender : public VideoViewProtocol {
public:
    explicit TestRender(int channelId)
        : channelId(channelId)
    {
    }
    void setPort(int p) override { boundPort = p; }
    int port() const override { return boundPort; }
    void render() override
    {
        ++renders;
        void* data = nullptr;
        int pitch = 0, w = 0, h = 0;
        if (AVPLAY_DecodeLock(boundPort)) {
            if (AVPLAY_GetDecodedData(boundPort, &data, &pitch, &w, &h))
                sizes.insert({ w, h });
            AVPLAY_DecodeUnLock(boundPort);
        }
    }
    void clear() override { }
    int curChannelId() const override { return channelId; }
    int streamType() const override { return type; }
    void setStreamType(int t) override { type = t; }
    bool isListen() const override { return false; }

    int channelId;
    int boundPort = AVPLAY_NO_PORT;
    int type = 1;
    int renders = 0;
    std::set<std::pair<int, int>> sizes;
};

void registerRender(VideoViewProtocol* render, bool attach)
{
    using namespace LiveViewNotifications;
    NotificationCenter::defaultCenter().post(kRegistedRender, nullptr,
        { { kRegistOrUnrigist, attach }, { kRenderObj, QVariant::fromValue<VideoViewProtocol*>(render) } });
}

} // namespace

// The door camera streams in both types; the grid shows it only in the main stream, so every picture
// drawn from that port is a main-stream picture.
TEST_F(GridPorts, FramesReachOnlyThePortOfTheirChannelAndStreamType)
{
    MultyVideoViewsManager& grid = liveGridOnGateway(4);
    ASSERT_TRUE(play(grid, 0, door));
    ASSERT_TRUE(play(grid, 1, yard));
    ASSERT_TRUE(openStream(door, 0, NET_STREAM_SUB));
    EXPECT_EQ(keys(grid), (QStringList { key(door, 0), key(yard, 0) }));
    TestRender editor(channelOf(door)->uniqueId);
    registerRender(&editor, true);
    ASSERT_EQ(editor.port(), grid.cell(0)->port());
    ASSERT_TRUE(kovtest::waitUntil([&] { return editor.renders >= 40; }, std::chrono::seconds(20)));
    EXPECT_EQ(editor.sizes, (std::set<std::pair<int, int>> { { 1280, 720 } }));
    EXPECT_NE(grid.cell(0)->port(), grid.cell(1)->port());
    EXPECT_GE(clipIndexOfPort(grid.cell(1)->port()), 0) << "the yard's own pictures";
    EXPECT_EQ(grid.queryPortWithChannelId(channelOf(door)->uniqueId, NET_STREAM_SUB), AVPLAY_NO_PORT);
    registerRender(&editor, false);
}

TEST_F(GridPorts, CellsShowingOneChannelInOneStreamShareAPort)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    const auto group = pollingGroup(30, { channelOf(door)->uniqueId });
    grid.setViewGroupChannel(0, nullptr, channelOf(door));
    grid.setViewGroupChannel(1, group, nullptr);
    grid.setViewGroupChannel(1, group, channelOf(door));
    EXPECT_EQ(grid.cell(0)->port(), grid.cell(1)->port());
    EXPECT_EQ(grid.viewsOnKey(key(door, 0)).size(), 2u);
    const int shared = grid.cell(0)->port();
    grid.setViewGroupChannel(0, nullptr, nullptr);
    EXPECT_EQ(grid.playInfoPorts().value(key(door, 0)), shared) << "still shown by the group's cell";
    EXPECT_EQ(grid.cell(0)->port(), AVPLAY_NO_PORT);

    // The same channel in the other stream type is another port: at page size 6 only the big cell
    // takes the main stream.
    grid.setPageSize(6);
    grid.setViewGroupChannel(0, nullptr, channelOf(door));
    EXPECT_EQ(grid.streamTypeOfViewId(1), 1);
    EXPECT_EQ(keys(grid), (QStringList { key(door, 0), key(door, 1) }));
    EXPECT_NE(grid.cell(0)->port(), grid.cell(1)->port());
}

TEST_F(GridPorts, MovingKeepsThePortWithinAStreamTypeAndChangesItAcross)
{
    MultyVideoViewsManager& grid = liveGrid(6);
    grid.setViewGroupChannel(2, nullptr, channelOf(door));
    const int sub = grid.cell(2)->port();
    grid.setViewGroupChannel(3, nullptr, channelOf(door));
    EXPECT_EQ(grid.cell(3)->port(), sub);
    EXPECT_EQ(grid.cell(2)->port(), AVPLAY_NO_PORT);
    grid.setViewGroupChannel(0, nullptr, channelOf(door)); // the big cell: the main stream
    EXPECT_EQ(keys(grid), QStringList { key(door, 0) });
    EXPECT_NE(grid.cell(0)->port(), AVPLAY_NO_PORT);
}

// A polling group on screen keeps the ports of all its channels while it steps; they stop when it leaves.
TEST_F(GridPorts, PollingGroupsKeepTheirChannelsPorts)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    const auto group = pollingGroup(31, { channelOf(door)->uniqueId, channelOf(yard)->uniqueId });
    grid.setViewGroupChannel(1, group, nullptr);
    EXPECT_TRUE(keys(grid).isEmpty()) << "no step yet";
    grid.setViewGroupChannel(1, group, channelOf(door));
    grid.setViewGroupChannel(1, group, channelOf(yard));
    EXPECT_EQ(keys(grid), (QStringList { key(door, 0), key(yard, 0) }));
    EXPECT_TRUE(grid.viewsOnKey(key(door, 0)).empty());
    EXPECT_TRUE(grid.existGroupRetainStream(key(door, 0)));
    EXPECT_FALSE(grid.existGroupRetainStream(key(door, 1)));
    grid.setViewGroupChannel(1, group, channelOf(door));
    EXPECT_EQ(grid.cell(1)->port(), grid.playInfoPorts().value(key(door, 0))) << "the kept port at once";
    grid.setViewGroupChannel(1, nullptr, nullptr);
    EXPECT_TRUE(keys(grid).isEmpty());
}

TEST_F(GridPorts, RenderObjectsAttachToARunningPortOnly)
{
    MultyVideoViewsManager& grid = liveGrid(6);
    grid.setViewGroupChannel(0, nullptr, channelOf(door)); // main
    const auto group = pollingGroup(32, { channelOf(door)->uniqueId });
    grid.setViewGroupChannel(1, group, nullptr);
    grid.setViewGroupChannel(1, group, channelOf(door)); // sub
    TestRender editor(channelOf(door)->uniqueId);
    registerRender(&editor, true);
    EXPECT_EQ(editor.port(), grid.cell(0)->port()) << "the main stream first";
    EXPECT_EQ(editor.streamType(), 0);
    EXPECT_EQ(grid.viewsOnKey(key(door, 0)).size(), 2u);

    TestRender nowhere(channelOf(hall)->uniqueId);
    registerRender(&nowhere, true);
    EXPECT_EQ(nowhere.port(), AVPLAY_NO_PORT) << "a render object starts no port";
    NotificationCenter::defaultCenter().post(LiveViewNotifications::kRegistedRender, nullptr,
        { { LiveViewNotifications::kRegistOrUnrigist, true } }); // no object: ignored

    // Only the editor is left on the main port once the cell goes; the port lasts until an update finds
    // it empty after the editor's detach.
    grid.setViewGroupChannel(0, nullptr, nullptr);
    EXPECT_TRUE(grid.playInfoPorts().contains(key(door, 0)));
    registerRender(&editor, false);
    EXPECT_EQ(editor.port(), AVPLAY_NO_PORT);
    EXPECT_TRUE(grid.playInfoPorts().contains(key(door, 0))) << "until the next update";
    grid.setViewGroupChannel(2, nullptr, channelOf(yard));
    EXPECT_FALSE(grid.playInfoPorts().contains(key(door, 0)));
}

// An editor that goes away without detaching is dropped, not called.
TEST_F(GridPorts, ARenderObjectGoneWithoutDetachingIsDropped)
{
    MultyVideoViewsManager& grid = liveGridOnGateway(4);
    ASSERT_TRUE(play(grid, 0, door));
    {
        auto editor = std::make_unique<TestRender>(channelOf(door)->uniqueId);
        registerRender(editor.get(), true);
        ASSERT_TRUE(kovtest::waitUntil([&] { return editor->renders > 0; }, std::chrono::seconds(20)));
    }
    // Pictures keep coming and reach only the cell.
    const auto left = grid.viewsOnKey(key(door, 0));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front(), grid.cell(0));
    grid.cell(0)->tile().pictureTaken(true);
    EXPECT_TRUE(
        kovtest::waitUntil([&] { return grid.cell(0)->tile().wantsPicture(); }, std::chrono::seconds(5)));
}

TEST_F(GridPorts, StopAcceptAllEmptiesEveryCellAndTheNextPlacingTakesTheLowestPort)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    grid.setViewGroupChannel(0, nullptr, channelOf(door));
    grid.setViewGroupChannel(1, nullptr, channelOf(yard));
    grid.setViewState(0, VideoStatePlaying);
    EXPECT_EQ(grid.cell(0)->port(), 0);
    EXPECT_EQ(grid.cell(1)->port(), 1);
    grid.stopAcceptAll();
    for (int id = 0; id < 2; ++id) {
        EXPECT_TRUE(grid.isFreeView(id));
        EXPECT_EQ(grid.cell(id)->port(), AVPLAY_NO_PORT);
        EXPECT_EQ(grid.stateOfView(id), VideoStateNoVideo);
    }
    EXPECT_TRUE(keys(grid).isEmpty());
    ASSERT_TRUE(kovtest::waitUntil([] { return AVPLAY_FreePort() == 0; })) << "stopped off the main thread";
    grid.setViewGroupChannel(3, nullptr, channelOf(yard));
    EXPECT_EQ(grid.cell(3)->port(), 0);
}

// Without a free port a cell is unbound rather than left on its old port, which shows another channel;
// the port kept for the SD-card sound is never taken for video.
TEST_F(GridPorts, NoFreePortLeavesTheCellUnboundAndTheSoundPortIsNeverTaken)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    grid.setViewGroupChannel(0, nullptr, channelOf(yard));
    ASSERT_EQ(grid.cell(0)->port(), 0);
    // Every port but the sound port and the one above it goes to someone else.
    std::vector<int> taken;
    for (int port = 1; port < AVPLAY_MAX_PORT; ++port) {
        if (port == SD_PLAYBACK_AUDIO_PORT || port == SD_PLAYBACK_AUDIO_PORT + 1)
            continue;
        ASSERT_TRUE(AVPLAY_Play(port, nullptr, nullptr, nullptr, nullptr)) << port;
        taken.push_back(port);
    }
    ASSERT_EQ(AVPLAY_FreePort(), SD_PLAYBACK_AUDIO_PORT);
    grid.setViewGroupChannel(1, nullptr, channelOf(door));
    EXPECT_EQ(grid.cell(1)->port(), SD_PLAYBACK_AUDIO_PORT + 1) << "past the sound port";

    // Now only the sound port is free: the hall gets none, and its cell leaves the yard's port.
    grid.setViewGroupChannel(0, nullptr, channelOf(hall));
    EXPECT_EQ(grid.cell(0)->port(), AVPLAY_NO_PORT);
    EXPECT_EQ(keys(grid), QStringList { key(door, 0) });
    EXPECT_TRUE(kovtest::waitUntil([] { return AVPLAY_FreePort() == 0; })) << "the yard's port was stopped";
    for (int port : taken)
        AVPLAY_Stop(port);
}

// The media engine lets one port be heard; the listen buttons follow it.
TEST_F(GridPorts, ListenButtonsFollowTheOnePortThatIsHeard)
{
    MultyVideoViewsManager& grid = liveGridOnGateway(4);
    ASSERT_TRUE(play(grid, 0, door));
    ASSERT_TRUE(play(grid, 1, yard));
    grid.cell(0)->listenButton()->click();
    EXPECT_TRUE(grid.cell(0)->isListen());
    grid.cell(1)->listenButton()->click();
    EXPECT_TRUE(grid.cell(1)->isListen());
    EXPECT_FALSE(grid.cell(0)->isListen()) << "the engine stopped the other port";

    // Moving the listening channel keeps it heard on its new cell.
    grid.setViewGroupChannel(2, nullptr, channelOf(yard));
    grid.setViewState(2, VideoStatePlaying);
    EXPECT_TRUE(grid.cell(2)->isListen());

    // A report from another thread reaches the cells only on the main thread.
    const int port = grid.cell(2)->port();
    std::thread([&grid, port] { MultyVideoViewsManager::audioStateChange(port, 0, &grid); }).join();
    EXPECT_TRUE(grid.cell(2)->isListen()) << "not touched off the main thread";
    EXPECT_TRUE(kovtest::waitUntil([&] { return !grid.cell(2)->isListen(); }));
}

// The playback grids' frame sources: the local-file player (always stream 0) and recorder playback.
TEST_F(GridPorts, PlayerFramesReachThePortOfTheirChannel)
{
    const auto clip = kov::devsim::VideoClip::subStream();
    ASSERT_TRUE(clip);
    MultyVideoViewsManager& grid = makeGrid(4, VideoViewTypePlayback, 4);
    grid.setViewGroupChannel(0, nullptr, channelOf(door));
    grid.setViewGroupChannel(1, nullptr, channelOf(yard));
    const int port = grid.cell(0)->port();
    for (size_t i = 0; i < 30; ++i) {
        const auto& unit = clip->units[i].data;
        grid.videoPlayer(nullptr, unit.data(), unit.size(), 1, 0.0, channelOf(door)->uniqueId); // video
        grid.videoPlayer(
            nullptr, unit.data(), unit.size(), 7, 0.0, channelOf(yard)->uniqueId); // no such type
    }
    EXPECT_TRUE(kovtest::waitUntil([&] { return pictureSizeOfPort(port) == QSize(640, 360); }));
    EXPECT_FALSE(pictureSizeOfPort(grid.cell(1)->port()).isValid()) << "frames of another type are dropped";
    // Recorder playback frames come with stream type 0 through the gateway's route.
    for (size_t i = 0; i < 30; ++i) {
        auto unit = clip->units[i].data;
        grid.didRecivedData(
            unit.data(), int(unit.size()), NET_FRAME_VIDEO, 0.0, channelOf(yard)->uniqueId, 0);
    }
    EXPECT_TRUE(
        kovtest::waitUntil([&] { return pictureSizeOfPort(grid.cell(1)->port()) == QSize(640, 360); }));
}

// The frame clock's period: the display's rate for fast or unknown streams, slower while every stream
// shown comes slower (each picture still drawn with jitter to spare), and never a long wait for slow ones.
TEST(GridFrameClock, PeriodFollowsTheFastestStreamWithinTheDisplayAndTheLongestWait)
{
    constexpr std::int64_t ms = 1'000'000;
    const struct {
        int display;
        std::int64_t fastest;
        int period;
    } cases[] = {
        { 16, 0, 16 }, // pace unknown
        { 16, 40 * ms, 25 }, // 25 pictures a second
        { 16, 33 * ms, 20 }, // 30 a second
        { 16, 20 * ms, 16 }, // 50 a second: the display's rate
        { 16, 200 * ms, MultyVideoViewsManager::kFrameClockMaxMs }, // 5 a second: the longest wait
        { 33, 40 * ms, 33 }, // a 30 Hz display is never outrun
        { 40, 200 * ms, 40 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MultyVideoViewsManager::frameClockIntervalMs(c.display, c.fastest), c.period)
            << c.display << " ms display, " << c.fastest / ms << " ms pictures";
}
