// Recorder playback through the library: the played channels' frames follow
// the recordings' time line, every command moves that time as it says, the
// events arrive, and nothing is delivered after the stop.

#include "tests/sdk/RecorderFixture.h"

using namespace kovtest;

namespace {

// Plays a two-hour span of a simulated recorder and judges the frame stamps and events that the
// library's callbacks put into a PlaybackLog. SetUp logs in and picks the span, start opens a
// playback on that login, and commands then name both the login and the playback handle. Frames
// arrive while the test waits, so next and the other checks poll with a time limit. The callbacks
// hold the log's address, so a playback must be stopped, or its login closed, before the log goes
// out of scope.
class SdkPlaybackTest : public SimulatorFixture {
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // login would run on a broken fixture.
        if (HasFatalFailure())
            return;
        m_login = loginRecorder();
        // Two hours that lie well inside the recordings of the last days.
        m_start = int32_t(nowSeconds() - 5 * 3600);
        // The span runs from five hours ago to three hours ago, well clear of the present.
        m_end = m_start + 2 * 3600;
    }
    void TearDown() override
    {
        // The session is closed while the simulated recorder still exists; the base class takes
        // its turn last.
        TARVEX_NVR_Logout(m_login);
        SimulatorFixture::TearDown();
    }

    TVX_HANDLE start(PlaybackLog& log, int32_t mask)
    {
        // Each bit of the mask stands for a channel, counted from bit 0: 0b101 plays channels 0
        // and 2.
        PlaybackParam p { mask, m_start, m_end, 0 };
        const TVX_HANDLE h
            = TARVEX_NVR_StatPlayback(m_login, &p, PlaybackLog::data, PlaybackLog::event, &log);
        log.handle = h;
        return h;
    }

    // Waits for `n` more frames of the channel and returns them.
    std::vector<PlaybackFrame> next(PlaybackLog& log, size_t n, int channel = 0)
    {
        // The position counts frames of all channels, while since filters by channel, so only
        // frames that arrive after this call are returned.
        const size_t from = log.frameCount();
        EXPECT_TRUE(eventually([&] { return log.since(from, channel).size() >= n; }));
        auto frames = log.since(from, channel);
        // The minimum only ever shortens the list: after a time-out, a plain resize to n would add
        // empty frames that look real.
        frames.resize(std::min(frames.size(), n));
        return frames;
    }

    TVX_HANDLE m_login = -1;
    int32_t m_start = 0;
    int32_t m_end = 0;
};

TEST_F(SdkPlaybackTest, FramesOfThePlayedChannelsFollowTheRecordingTime)
{
    PlaybackLog log;
    const TVX_HANDLE h = start(log, 0b101);
    ASSERT_GE(h, 1);
    ASSERT_TRUE(eventually([&] { return log.since(0, 0).size() >= 10 && log.since(0, 2).size() >= 10; }));
    for (const auto& f : log.since(0)) {
        EXPECT_TRUE(f.channel == 0 || f.channel == 2) << f.channel;
        EXPECT_EQ(f.type, NET_FRAME_VIDEO);
        // The span includes its start and excludes its end.
        EXPECT_GE(f.stamp, double(m_start));
        EXPECT_LT(f.stamp, double(m_end));
    }
    // Normal speed: one frame of recording time (1/25 s) after the other.
    const auto frames = next(log, 6);
    // Six frames give five gaps. If the wait failed and the list is empty, the loop simply does
    // not run.
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_NEAR(frames[i].stamp - frames[i - 1].stamp, 0.04, 1e-6);
    EXPECT_EQ(log.handle, h);
    EXPECT_TRUE(TARVEX_NVR_StopPlayback(m_login, h));
}

TEST_F(SdkPlaybackTest, SpeedAndDirectionCommandsMoveThroughTime)
{
    PlaybackLog log;
    const TVX_HANDLE h = start(log, 0b1);
    ASSERT_GE(h, 1);
    // Waiting for frames first makes sure that the playback runs at normal speed before the
    // commands change it.
    next(log, 3);

    // Fast: key frames only, whole seconds apart, forward.
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_FAST, 8));
    auto fast = next(log, 6);
    // Five of the six frames remain, which gives four gaps to compare.
    fast.erase(fast.begin()); // may still be one of normal speed
    for (size_t i = 1; i < fast.size(); ++i)
        EXPECT_NEAR(fast[i].stamp - fast[i - 1].stamp, 1.0, 1e-6);

    // Slow: every frame, forward.
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_SLOW, 2));
    // The gap in recording time is the same 0.04 s as at normal speed, because slow motion still
    // delivers every frame.
    auto slow = next(log, 6);
    slow.erase(slow.begin());
    for (size_t i = 1; i < slow.size(); ++i)
        EXPECT_NEAR(slow[i].stamp - slow[i - 1].stamp, 0.04, 1e-6);

    // Backward: key frames, going back in time.
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_BACKWARD, 4));
    auto back = next(log, 6);
    back.erase(back.begin());
    for (size_t i = 1; i < back.size(); ++i)
        EXPECT_NEAR(back[i].stamp - back[i - 1].stamp, -1.0, 1e-6);

    // FAST 1 is normal speed forward again.
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_FAST, 1));
    auto normal = next(log, 6);
    normal.erase(normal.begin());
    for (size_t i = 1; i < normal.size(); ++i)
        EXPECT_NEAR(normal[i].stamp - normal[i - 1].stamp, 0.04, 1e-6);
    TARVEX_NVR_StopPlayback(m_login, h);
}

TEST_F(SdkPlaybackTest, SeekReportsFilledAndPlaysFromTheTarget)
{
    PlaybackLog log;
    const TVX_HANDLE h = start(log, 0b11);
    ASSERT_GE(h, 1);
    next(log, 2);
    // 3617 seconds into a span of 7200, far from both ends.
    const int32_t target = m_start + 3600 + 17;
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_SEEK, target));
    // One seek gives exactly one event, although two channels are playing.
    ASSERT_TRUE(eventually([&] { return log.eventCount(NVR_PB_EVENT_FILLED) == 1; }));
    // Taken only after the event, so frames from before the jump cannot be mistaken for the first
    // ones at the target.
    const size_t from = log.frameCount();
    ASSERT_TRUE(eventually([&] { return log.since(from, 1).size() >= 3; }));
    const auto after = log.since(from, 1);
    EXPECT_GE(after.front().stamp, double(target));
    // The two seconds allow for frames that passed between the event and the count above.
    EXPECT_LT(after.front().stamp, double(target) + 2.0);
    // A target outside the played span is refused.
    EXPECT_FALSE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_SEEK, m_end + 100));
    TARVEX_NVR_StopPlayback(m_login, h);
}

TEST_F(SdkPlaybackTest, PauseHoldsTheFramesAndResumeReportsThem)
{
    PlaybackLog log;
    const TVX_HANDLE h = start(log, 0b1);
    ASSERT_GE(h, 1);
    next(log, 2);
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_PAUSE, 0));
    // The reply comes after any frame sent before the pause.
    const auto held = log.since(0, 0);
    // At 25 frames a second, 300 ms would bring about seven more frames if the pause did not hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(log.since(0, 0).size(), held.size());
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_RESUME, 0));
    ASSERT_TRUE(eventually([&] { return log.eventCount(NVR_PB_EVENT_RESUMED) == 1; }));
    const auto more = next(log, 2);
    // front below is undefined on an empty list, so this has to be fatal.
    ASSERT_FALSE(more.empty());
    // Playing on from where it stopped (the key frame of that second).
    EXPECT_GE(more.front().stamp, held.back().stamp - 1.0);
    EXPECT_LT(more.front().stamp, held.back().stamp + 1.0);
    TARVEX_NVR_StopPlayback(m_login, h);
}

TEST_F(SdkPlaybackTest, TheEndIsReportedAndASeekBackResumes)
{
    PlaybackLog log;
    const TVX_HANDLE h = start(log, 0b1);
    ASSERT_GE(h, 1);
    // Starting two seconds before the end lets the playback reach it quickly.
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_SEEK, m_end - 2));
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_FAST, 16));
    ASSERT_TRUE(eventually([&] { return log.eventCount(NVR_PB_EVENT_END) == 1; }));
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_SEEK, m_start + 60));
    // No resume command was sent: after the end, the seek alone sets the playback going again.
    ASSERT_TRUE(eventually([&] { return log.eventCount(NVR_PB_EVENT_RESUMED) == 1; }));
    // One for each of the two seeks. The log's counts add up over the whole test, which is also
    // why the next end is the second.
    EXPECT_EQ(log.eventCount(NVR_PB_EVENT_FILLED), 2u);
    // Going backward from the start ends it as well.
    ASSERT_TRUE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_BACKWARD, 32));
    ASSERT_TRUE(eventually([&] { return log.eventCount(NVR_PB_EVENT_END) == 2; }));
    TARVEX_NVR_StopPlayback(m_login, h);
}

TEST_F(SdkPlaybackTest, NoCallbackAfterStopAndOnePlaybackPerLogin)
{
    PlaybackLog log;
    const TVX_HANDLE h = start(log, 0b111);
    ASSERT_GE(h, 1);
    PlaybackLog second;
    // The first playback is still running on this login, so another one is refused.
    EXPECT_LT(start(second, 0b1), 0);
    next(log, 3);
    ASSERT_TRUE(TARVEX_NVR_StopPlayback(m_login, h));
    // Set only once the stop has returned: earlier, frames that were still allowed would count as
    // late ones.
    log.closed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(log.afterClose.load(), 0);
    EXPECT_FALSE(TARVEX_NVR_StopPlayback(m_login, h));
    EXPECT_FALSE(TARVEX_NVR_SendPlaybackCmd(m_login, h, NVR_PB_CMD_PAUSE, 0));
    // The recorder may drop its side a little after the library's call returns, hence the wait.
    EXPECT_TRUE(eventually([&] { return device(kRecorder).playbackCount() == 0; }));
    // The login plays again after the stop.
    PlaybackLog again;
    const TVX_HANDLE h2 = start(again, 0b1);
    EXPECT_GE(h2, 1);
    // A fresh number keeps the old handle from steering the new playback.
    EXPECT_NE(h2, h);
    TARVEX_NVR_StopPlayback(m_login, h2);
}

TEST_F(SdkPlaybackTest, RefusedRequestsAndCommands)
{
    PlaybackLog log;
    // Each row has one fault. The bit 31 mask also selects the valid channel 0, so it is the high
    // bit that gets it refused. Channel 9 is beyond the recorder's eight, while channel 6 exists
    // but is unbound.
    const struct {
        const char* what;
        PlaybackParam param;
    } refused[] = {
        { "no channel", { 0, m_start, m_end, 0 } },
        { "bit 31", { int32_t(0x80000001u), m_start, m_end, 0 } },
        { "a channel the recorder does not have", { 1 << 9, m_start, m_end, 0 } },
        { "an empty span", { 1, m_end, m_start, 0 } },
        { "a span without recordings", { 1, 1000000, 1003600, 0 } },
        { "an unbound channel only", { 1 << 6, m_start, m_end, 0 } },
    };
    for (const auto& c : refused) {
        EXPECT_LT(TARVEX_NVR_StatPlayback(m_login, &c.param, PlaybackLog::data, PlaybackLog::event, &log), 0)
            << c.what;
    }
    // A valid request, so that the null request, the missing data callback and the unknown login
    // are each the only fault in the calls below.
    PlaybackParam p { 1, m_start, m_end, 0 };
    EXPECT_LT(TARVEX_NVR_StatPlayback(m_login, nullptr, PlaybackLog::data, nullptr, &log), 0);
    EXPECT_LT(TARVEX_NVR_StatPlayback(m_login, &p, nullptr, nullptr, &log), 0);
    EXPECT_LT(TARVEX_NVR_StatPlayback(m_login + 1000, &p, PlaybackLog::data, nullptr, &log), 0);

    // A live playback is needed here; otherwise the handle, not the command, would be the reason
    // for the refusals.
    const TVX_HANDLE h = start(log, 0b1);
    ASSERT_GE(h, 1);
    // 9 and -1 are no commands at all; the others are real commands with a value outside their
    // range.
    const struct {
        int command;
        int value;
    } badCommands[] = { { 9, 0 }, { -1, 0 }, { NVR_PB_CMD_FAST, 0 }, { NVR_PB_CMD_SLOW, -2 },
        { NVR_PB_CMD_BACKWARD, 1000 }, { NVR_PB_CMD_SEEK, -5 } };
    for (const auto& c : badCommands)
        EXPECT_FALSE(TARVEX_NVR_SendPlaybackCmd(m_login, h, c.command, c.value))
            << c.command << " " << c.value;
    EXPECT_FALSE(TARVEX_NVR_SendPlaybackCmd(m_login, h + 1000, NVR_PB_CMD_PAUSE, 0));
    EXPECT_FALSE(TARVEX_NVR_StopPlayback(m_login, h + 1000));
    // A playback ends with its login, silently.
    TARVEX_NVR_Logout(m_login);
    // As in the stop test, the log is closed only after the call that ends the playback has
    // returned.
    log.closed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(log.afterClose.load(), 0);
    // TearDown logs out whatever m_login holds, so it gets a live session again.
    m_login = loginRecorder();
}

} // namespace
