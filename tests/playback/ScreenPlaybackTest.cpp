// Recorder playback on the screen over simulated recorders: starts, refused
// starts, pictures, cursors and seeks, speeds, events, the tab and the screen's
// release.

#include "tests/playback/ScreenOverSimulator.h"

#include "playback/NvrPlaybackSpeed.h"

#include "core/widgets/YRButton.h"
#include "liveview/VideoState.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

using pbtest::text;
using Record = kov::devsim::PlaybackCommandRecord;

namespace {

class ScreenPlayback : public pbtest::ScreenOverSimulator {
protected:
    // Ticks the channels, searches the day and plays; true when it plays.
    bool playChannels(NvrVideoPBViewController& s, const std::vector<int>& channelIds, const QDate& day)
    {
        for (int id : channelIds)
            pbtest::tick(s, id);
        if (!pbtest::search(s, day))
            return false;
        return pbtest::play(s);
    }
    // A click in the time area of a group's first row, at a fraction of the day.
    static void clickCursor(NvrVideoPBViewController& s, int firstRow, double fraction)
    {
        TimeTableView* line = s.timeTableView();
        const double area = line->width() - 165;
        widgettest::click(line, QPointF(133 + fraction * area, 30 + 32 * firstRow + 16));
    }
    static bool cellsFree(NvrVideoPBViewController& s)
    {
        for (int v = 0; v < NvrVideoPBViewController::kCellCount; ++v) {
            if (!s.multyVideoViewsManager().isFreeView(v))
                return false;
        }
        return true;
    }
};

// Two recorders, the first without recordings: entry i belongs to group i for the cursor, the seek and the
// stop.
TEST_F(ScreenPlayback, TwoRecordersTheFirstWithoutRecordings)
{
    own(kQuiet).setRecordsHidden(true);
    const auto quiet = storeOnline(QStringLiteral("Quiet"), own(kQuiet), 4, 0x3u);
    const auto nvr = storeNvr();
    NvrVideoPBViewController& s = makeScreen();
    ASSERT_TRUE(playChannels(s, { channel(quiet, 0), channel(nvr, 1) }, yesterday()));
    ASSERT_EQ(s.ttvGroupInfos().size(), 2u);
    EXPECT_FALSE(s.ttvGroupInfos()[0].playing);
    EXPECT_TRUE(s.ttvGroupInfos()[1].playing);
    EXPECT_EQ(s.ttvGroupInfos()[1].device->uniqueId, nvr->uniqueId);
    EXPECT_TRUE(env->takeMessages().isEmpty());
    EXPECT_EQ(own(kQuiet).playbackCount(), 0);
    EXPECT_EQ(device(kRecorder).playbackCount(), 1);
    EXPECT_TRUE(s.isTtvTimerActive());
    EXPECT_EQ(s.ratioTF()->text(), QStringLiteral(">>1x"));

    // One channel plays: a page of one cell, which shows the recorder's pictures.
    MultyVideoViewsManager& grid = s.multyVideoViewsManager();
    EXPECT_EQ(grid.pageSize(), 1);
    const int cell = s.olvChannelStates().value(QString::number(channel(nvr, 1))).viewId;
    ASSERT_EQ(cell, 0);
    EXPECT_EQ(grid.stateOfView(cell), VideoStatePlaying);
    ASSERT_TRUE(kovtest::waitUntil([&] { return !pictureOfPort(grid.cell(cell)->port()).isEmpty(); }));

    // The cursor of group 1 follows the pictures; group 0 stays.
    ASSERT_TRUE(kovtest::waitUntil([&] { return s.timeTableView()->positionOfGroup(1) > 0; }));
    EXPECT_LT(s.timeTableView()->positionOfGroup(1), 0.01);
    EXPECT_EQ(s.timeTableView()->positionOfGroup(0), 0.0);
    widgettest::saveArtifact(s.view()->grab().toImage(), QStringLiteral("nvr_playback_playing"));

    // A click in group 1 seeks its recorder; the cursor waits for "filled", then follows the new place.
    clickCursor(s, 1, 0.5);
    EXPECT_TRUE(s.ttvGroupInfos()[1].filling);
    const auto commands = commandsOf(device(kRecorder), 1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (Record { NVR_PB_CMD_SEEK, int(s.st() + 43200) }));
    ASSERT_TRUE(kovtest::waitUntil([&] { return !s.ttvGroupInfos()[1].filling; }));
    ASSERT_TRUE(kovtest::waitUntil([&] {
        const double p = s.timeTableView()->positionOfGroup(1);
        return p >= 0.5 && p < 0.51;
    }));
    // A click in group 0 only moves its cursor.
    clickCursor(s, 0, 0.25);
    EXPECT_EQ(s.timeTableView()->positionOfGroup(0), 0.25);
    EXPECT_TRUE(own(kQuiet).playbackCommands().empty());

    s.playbackControls(NvrVideoPBViewController::TagStop);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(s.isTtvTimerActive());
    EXPECT_TRUE(cellsFree(s));
    EXPECT_EQ(s.olvChannelStates().value(QString::number(channel(nvr, 1))).viewId, -1);
    EXPECT_TRUE(kovtest::eventually([&] { return device(kRecorder).playbackCount() == 0; }));
    EXPECT_EQ(grid.pageSize(), 1); // the page size stays
}

// A start the gateway or the recorder refuses frees its cells and shows the time-out message; with no
// start at all the screen stays idle.
TEST_F(ScreenPlayback, RefusedStarts)
{
    const auto nvr = storeNvr();
    const auto wide = storeOnline(QStringLiteral("Wide"), own(kWide), 32, (1u << 31) | 1u);
    // The offline recorder last: it stays so.
    const struct {
        const char* what;
        std::vector<int> channels;
        std::function<void()> before; // after the search, before play
        bool plays;
        int pageSize;
    } cases[] = {
        { "channel index 31: a mask the gateway refuses", { channel(wide, 31) }, {}, false, 4 },
        { "one of two refused", { channel(nvr, 2), channel(wide, 31) }, {}, true, 1 },
        { "an offline recorder", { channel(nvr, 0) },
            [&] {
                device(kRecorder).setOnline(false);
                kovtest::eventually([&] { return device(kRecorder).connectionCount() == 0; });
            },
            false, 4 },
    };
    for (const auto& c : cases) {
        NvrVideoPBViewController& s = makeScreen();
        for (int id : c.channels)
            pbtest::tick(s, id);
        ASSERT_TRUE(pbtest::search(s, yesterday())) << c.what;
        ASSERT_FALSE(s.ttvContents().empty()) << c.what;
        for (const auto& group : s.ttvContents())
            ASSERT_FALSE(group.rows.at(0).fileInfos.empty()) << c.what;
        if (c.before)
            c.before();
        env->takeMessages();
        EXPECT_EQ(pbtest::play(s), c.plays) << c.what;
        EXPECT_EQ(env->takeMessages(), QStringList { text("KOV_TimeOut") }) << c.what;
        EXPECT_EQ(s.multyVideoViewsManager().pageSize(), c.pageSize) << c.what;
        // Only the played channel keeps a cell; no cell is left playing without a picture.
        int used = 0;
        for (int v = 0; v < NvrVideoPBViewController::kCellCount; ++v)
            used += s.multyVideoViewsManager().isFreeView(v) ? 0 : 1;
        EXPECT_EQ(used, c.plays ? 1 : 0) << c.what;
        EXPECT_EQ(own(kWide).playbackCount(), 0) << c.what;
        if (c.plays) {
            EXPECT_FALSE(s.ttvGroupInfos().back().playing) << c.what;
            s.performStop();
        } else {
            EXPECT_FALSE(s.isTtvTimerActive()) << c.what;
            // Idle: a search is taken again.
            EXPECT_TRUE(pbtest::search(s, yesterday())) << c.what;
            EXPECT_TRUE(env->takeMessages().isEmpty()) << c.what;
        }
        screen.reset();
    }
}

// The speed buttons step the factor and send its command: checked at the recorder.
TEST_F(ScreenPlayback, SpeedsAtTheRecorder)
{
    using B = NvrVideoPBViewController::ControlTag;
    const auto nvr = storeNvr();
    NvrVideoPBViewController& s = makeScreen();
    ASSERT_TRUE(playChannels(s, { channel(nvr, 0) }, yesterday()));
    const struct {
        std::vector<int> presses;
        float ratio;
        Record last;
        const char* label;
    } cases[] = {
        { { B::TagFast }, 4, { NVR_PB_CMD_FAST, 4 }, ">>4x" },
        { { B::TagFast, B::TagFast }, 8, { NVR_PB_CMD_FAST, 8 }, ">>8x" },
        { { B::TagFast, B::TagFast, B::TagFast, B::TagFast }, 32, { NVR_PB_CMD_FAST, 32 }, ">>32x" },
        { { B::TagFast, B::TagFast, B::TagFast, B::TagFast, B::TagFast }, 1, { NVR_PB_CMD_FAST, 1 }, ">>1x" },
        { { B::TagFast, B::TagSlow }, 1, { NVR_PB_CMD_FAST, 1 }, ">>1x" },
        { { B::TagFast, B::TagFast, B::TagSlow }, 4, { NVR_PB_CMD_FAST, 4 }, ">>4x" },
        { { B::TagSlow }, 0.5, { NVR_PB_CMD_SLOW, 2 }, ">>1/2x" },
        { { B::TagSlow, B::TagSlow, B::TagSlow, B::TagSlow, B::TagSlow }, 1.0f / 32, { NVR_PB_CMD_SLOW, 32 },
            ">>1/32x" },
        { { B::TagSlow, B::TagSlow, B::TagSlow, B::TagSlow, B::TagSlow, B::TagSlow }, 1,
            { NVR_PB_CMD_SLOW, 1 }, ">>1x" },
        { { B::TagSlow, B::TagFast }, 1, { NVR_PB_CMD_SLOW, 1 }, ">>1x" },
        { { B::TagBackward }, -4, { NVR_PB_CMD_BACKWARD, 4 }, "<<4x" },
        { { B::TagBackward, B::TagBackward, B::TagBackward, B::TagBackward }, -32,
            { NVR_PB_CMD_BACKWARD, 32 }, "<<32x" },
        { { B::TagBackward, B::TagBackward, B::TagBackward, B::TagBackward, B::TagBackward }, -1,
            { NVR_PB_CMD_BACKWARD, 1 }, "<<1x" },
        { { B::TagBackward, B::TagFast }, 4, { NVR_PB_CMD_FAST, 4 }, ">>4x" },
        { { B::TagBackward, B::TagSlow }, 0.5, { NVR_PB_CMD_SLOW, 2 }, ">>1/2x" },
        { { B::TagSlow, B::TagBackward }, -4, { NVR_PB_CMD_BACKWARD, 4 }, "<<4x" },
    };
    for (const auto& c : cases) {
        // Each case from a new start, at normal speed.
        s.performStop();
        ASSERT_TRUE(pbtest::play(s));
        EXPECT_EQ(s.ratio(), 1.0f);
        const size_t before = device(kRecorder).playbackCommands().size();
        for (int tag : c.presses)
            s.controlButton(tag)->click();
        const auto commands = commandsOf(device(kRecorder), before + c.presses.size());
        ASSERT_EQ(commands.size(), before + c.presses.size()) << c.label;
        EXPECT_EQ(commands.back(), c.last) << c.label;
        EXPECT_EQ(s.ratio(), c.ratio) << c.label;
        EXPECT_EQ(s.ratioTF()->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(NvrPlaybackSpeed::label(c.ratio), QString::fromLatin1(c.label));
    }

    // Pause and resume; a stop while paused starts the next play unpaused.
    s.performStop();
    ASSERT_TRUE(pbtest::play(s));
    const size_t before = device(kRecorder).playbackCommands().size();
    s.playButton()->click();
    EXPECT_TRUE(s.isPausing());
    s.playButton()->click();
    EXPECT_FALSE(s.isPausing());
    s.playButton()->click();
    s.performStop();
    ASSERT_TRUE(pbtest::play(s));
    EXPECT_FALSE(s.isPausing());
    s.playButton()->click();
    const auto commands = commandsOf(device(kRecorder), before + 4);
    ASSERT_EQ(commands.size(), before + 4);
    EXPECT_EQ(std::vector<Record>(commands.begin() + long(before), commands.end()),
        (std::vector<Record> { { NVR_PB_CMD_PAUSE, 0 }, { NVR_PB_CMD_RESUME, 0 }, { NVR_PB_CMD_PAUSE, 0 },
            { NVR_PB_CMD_PAUSE, 0 } }));
    // Not playing: the speed buttons send nothing.
    s.performStop();
    s.controlButton(B::TagFast)->click();
    EXPECT_EQ(commandsOf(device(kRecorder), before + 4).size(), before + 4);
}

// Playback notices of two playing recorders: every recorder at its end stops playback, data flowing again
// keeps it going, "filled" releases the cursor after a seek.
TEST_F(ScreenPlayback, PlaybackEvents)
{
    const auto nvr = storeNvr();
    const auto quiet = storeOnline(QStringLiteral("Quiet"), own(kQuiet), 4, 0x3u);
    const int a = nvr->uniqueId; // group 0
    const int b = quiet->uniqueId; // group 1
    NvrVideoPBViewController& s = makeScreen();
    ASSERT_TRUE(playChannels(s, { channel(nvr, 0), channel(quiet, 0) }, yesterday()));
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> events; // (device, event)
        bool playing;
    } cases[] = {
        { "one end", { { a, NVR_PB_EVENT_END } }, true },
        { "both ends", { { a, NVR_PB_EVENT_END }, { b, NVR_PB_EVENT_END } }, false },
        { "resumed before the other end",
            { { a, NVR_PB_EVENT_END }, { a, NVR_PB_EVENT_RESUMED }, { b, NVR_PB_EVENT_END } }, true },
        { "resumed, then the end again",
            { { a, NVR_PB_EVENT_END }, { a, NVR_PB_EVENT_RESUMED }, { b, NVR_PB_EVENT_END },
                { a, NVR_PB_EVENT_END } },
            false },
        { "another device and another event",
            { { a, NVR_PB_EVENT_END }, { b + 100, NVR_PB_EVENT_END }, { b, 7 } }, true },
    };
    for (const auto& c : cases) {
        if (!s.isPlaying()) {
            ASSERT_TRUE(pbtest::play(s)) << c.what;
        }
        ASSERT_EQ(s.ttvGroupInfos().size(), 2u);
        for (const auto& [deviceId, event] : c.events)
            center->nvrReceivedPBEvent(event, deviceId);
        QCoreApplication::processEvents();
        ASSERT_TRUE(kovtest::waitUntil([&] { return s.isPlaying() == c.playing; })) << c.what;
        if (!c.playing) {
            EXPECT_TRUE(kovtest::eventually([&] {
                return device(kRecorder).playbackCount() == 0 && own(kQuiet).playbackCount() == 0;
            })) << c.what;
        } else {
            s.performStop();
        }
    }

    // "filled" of the seeking recorder only; its own comes late.
    ASSERT_TRUE(pbtest::play(s));
    s.setFillingTimeout(std::chrono::minutes(5));
    own(kQuiet).setDelay(kov::wire::Operation::PlaybackCommand, std::chrono::milliseconds(2000));
    clickCursor(s, 1, 0.3);
    ASSERT_TRUE(s.ttvGroupInfos()[1].filling);
    center->nvrReceivedPBEvent(NVR_PB_EVENT_FILLED, a);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.ttvGroupInfos()[1].filling);
    ASSERT_TRUE(kovtest::waitUntil([&] { return !s.ttvGroupInfos()[1].filling; }, std::chrono::seconds(10)));
    EXPECT_FALSE(s.ttvGroupInfos()[0].filling);
    own(kQuiet).setDelay(kov::wire::Operation::PlaybackCommand, std::chrono::milliseconds(0));
}

// A seek the recorder refuses sends no "filled": after the wait the cursor follows the pictures again.
TEST_F(ScreenPlayback, ARefusedSeekReleasesTheCursorAfterTheWait)
{
    const auto nvr = storeNvr();
    NvrVideoPBViewController& s = makeScreen();
    // Today's recordings end now: 23:59 is beyond them.
    ASSERT_TRUE(playChannels(s, { channel(nvr, 0) }, QDate::currentDate()));
    ASSERT_TRUE(kovtest::waitUntil([&] { return s.timeTableView()->positionOfGroup(0) > 0; }));
    const double playing = s.timeTableView()->positionOfGroup(0);
    clickCursor(s, 0, 0.999);
    EXPECT_TRUE(s.ttvGroupInfos()[0].filling);
    const auto commands = commandsOf(device(kRecorder), 1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, NVR_PB_CMD_SEEK);
    s.updateTimeTableUIAction();
    EXPECT_NEAR(s.timeTableView()->positionOfGroup(0), 0.999, 1e-6); // where it was clicked while filling
    ASSERT_TRUE(kovtest::waitUntil([&] { return !s.ttvGroupInfos()[0].filling; }));
    ASSERT_TRUE(kovtest::waitUntil([&] { return s.timeTableView()->positionOfGroup(0) < 0.99; }));
    EXPECT_GE(s.timeTableView()->positionOfGroup(0), playing);
}

// While it plays (or downloads), the tab is kept, and search and download are refused.
TEST_F(ScreenPlayback, TheTabIsKeptWhilePlayingOrDownloading)
{
    const auto nvr = storeNvr();
    NvrVideoPBViewController& s = makeScreen();
    bool stop = true;
    s.willTab(nullptr, &stop);
    EXPECT_FALSE(stop);
    s.normalVideo()->setChecked(false); // alarm files only: short ones
    ASSERT_TRUE(playChannels(s, { channel(nvr, 0) }, yesterday()));
    env->takeMessages();
    s.willTab(nullptr, &stop);
    EXPECT_TRUE(stop);
    s.findVideos();
    s.downloadAction();
    EXPECT_FALSE(s.isSearching());
    EXPECT_FALSE(s.hasDownloadMVC());
    // One message at a time: the next ones come once the shown one was answered.
    EXPECT_EQ(env->takeMessages(), QStringList { text("VideoPlayback_Stop_Playback") });
    s.findVideos();
    EXPECT_EQ(env->takeMessages(), QStringList { text("VideoPlayback_Stop_Playback") });
    s.performStop();

    // A slow download run: the tab is kept, and the download button only brings the window forward.
    device(kRecorder).setDownloadRate(20000);
    s.downloadAction();
    ASSERT_TRUE(s.hasDownloadMVC());
    RecordFileDownloadWindowController& window = s.downloadMVC();
    EXPECT_TRUE(window.isVisible());
    const int files = int(window.recordFilesInfo().size());
    ASSERT_GT(files, 1);
    window.tableviewCellAction(0);
    env->dialogs().choices.push_back(env->folder());
    window.download();
    ASSERT_TRUE(window.isDownload());
    s.willTab(nullptr, &stop);
    EXPECT_TRUE(stop);
    EXPECT_EQ(env->takeMessages(), QStringList { text("RecordFileDownload_Downloading") });
    s.normalVideo()->setChecked(true); // more files now
    ASSERT_TRUE(pbtest::search(s, yesterday()));
    s.downloadAction();
    EXPECT_EQ(window.recordFilesInfo().size(), files);
    window.download(); // cancel
    ASSERT_TRUE(kovtest::waitUntil([&] { return !window.isWorkerRunning(); }));
    s.willTab(nullptr, &stop);
    EXPECT_FALSE(stop);
    s.downloadAction();
    EXPECT_GT(window.recordFilesInfo().size(), files);
}

// The screen goes with its tab at any time: during a search, during a start, while it plays.
TEST_F(ScreenPlayback, DroppedWithItsTab)
{
    const auto nvr = storeNvr();
    const struct {
        const char* what;
        std::function<void(NvrVideoPBViewController&)> act;
    } cases[] = {
        { "during a search",
            [&](NvrVideoPBViewController& s) {
                device(kRecorder).setDelay(
                    kov::wire::Operation::SearchRecords, std::chrono::milliseconds(300));
                pbtest::tick(s, channel(nvr, 0));
                s.findVideos();
                ASSERT_TRUE(s.isSearching());
            } },
        { "during a start",
            [&](NvrVideoPBViewController& s) {
                pbtest::tick(s, channel(nvr, 0));
                ASSERT_TRUE(pbtest::search(s, yesterday()));
                device(kRecorder).setDelay(
                    kov::wire::Operation::StartPlayback, std::chrono::milliseconds(300));
                s.performPlay();
                ASSERT_TRUE(s.isStarting());
            } },
        { "while it plays",
            [&](NvrVideoPBViewController& s) {
                pbtest::tick(s, channel(nvr, 0));
                ASSERT_TRUE(pbtest::search(s, yesterday()));
                ASSERT_TRUE(pbtest::play(s));
                ASSERT_TRUE(kovtest::waitUntil([&] { return s.timeTableView()->positionOfGroup(0) > 0; }));
            } },
    };
    for (const auto& c : cases) {
        device(kRecorder).setDelay(kov::wire::Operation::SearchRecords, std::chrono::milliseconds(0));
        device(kRecorder).setDelay(kov::wire::Operation::StartPlayback, std::chrono::milliseconds(0));
        c.act(makeScreen());
        // Without uninit, as at quit.
        screen.reset();
        ASSERT_TRUE(kovtest::waitUntil([] { return NvrVideoPBViewController::pendingWork() == 0; }))
            << c.what;
        EXPECT_TRUE(kovtest::eventually([&] { return device(kRecorder).playbackCount() == 0; })) << c.what;
        EXPECT_TRUE(env->takeMessages().isEmpty()) << c.what;
        // The recorder still answers the gateway.
        EXPECT_TRUE(center->startPlaybackVideoFromDevice(
            nvr.get(), 1, uint32_t(std::time(nullptr) - 7200), uint32_t(std::time(nullptr) - 3600)))
            << c.what;
        center->stopPlaybackVideoFromDevice(nvr.get());
        gwtest::drain(*center, nvr->uniqueId);
    }
}

} // namespace
