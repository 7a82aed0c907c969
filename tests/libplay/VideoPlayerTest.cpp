// The local-file player: channels in step by time stamp, speeds, pause, single
// step, seek, stop and the notifications, over recordings made with the
// system's own writer.

#include "tests/libplay/VideoPlayerFixture.h"

#include "libplay/player/VideoFrameType.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace playertest;
using namespace std::chrono_literals;

namespace {

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { player.addObserver(&observer); }
    void TearDown() override
    {
        stopWithin();
        player.removeObserver(&observer);
    }

    QDateTime at(int ms) const { return base.addMSecs(ms); }

    // stop() must return: a hang would leave the test stuck, so it is bounded.
    void stopWithin()
    {
        auto done = std::async(std::launch::async, [this] { player.stop(); });
        ASSERT_EQ(done.wait_for(20s), std::future_status::ready) << "stop did not return";
    }

    bool waitForCount(const char* name, int expected, std::chrono::milliseconds timeout = 10s)
    {
        return kovtest::waitUntil([&] { return counter.count(name) >= expected; }, timeout);
    }

    // Plays at speed 8 so that a few seconds of recording take well under a second.
    void playFast()
    {
        ASSERT_TRUE(player.play());
        player.fast();
        player.fast();
        player.fast();
    }

    QDateTime base = QDateTime(QDate(2026, 4, 2), QTime(9, 0, 0), Qt::LocalTime);
    RecordingFactory factory;
    VideoPlayer player;
    RecordingObserver observer;
    NotificationCounter counter { &player };
};

std::vector<double> stampsOf(const std::vector<Delivered>& frames, int channelId)
{
    std::vector<double> out;
    for (const Delivered& d : frames)
        if (d.channelId == channelId)
            out.push_back(d.timeStamp);
    return out;
}

} // namespace

TEST_F(VideoPlayerTest, PlayNeedsChannelsAndRunsOnce)
{
    EXPECT_FALSE(player.play());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.addChannelWithId(-1, { factory.write(1, { at(0) }) }));
    EXPECT_FALSE(player.addChannelWithId(1, { VideoFileInfo { at(0), at(1), QString() } }));
    EXPECT_FALSE(player.play());

    ASSERT_TRUE(player.addChannelWithId(1, { factory.write(1, { at(0), 50 }) }));
    ASSERT_TRUE(player.play());
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(player.play());
    stopWithin();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(counter.count(kVideoPlayerDidStopNotification), 1);
    EXPECT_TRUE(player.playerRunArgcs().empty());
    EXPECT_FALSE(player.play()); // channels must be registered again
    stopWithin(); // not playing: nothing, no second notification
    EXPECT_EQ(counter.count(kVideoPlayerDidStopNotification), 1);
}

TEST_F(VideoPlayerTest, OneChannelDeliversEveryFrameOfItsFilesInOrder)
{
    std::vector<WrittenFrame> written;
    const VideoFileInfo second = factory.write(3, { at(2000), 20, 10, true }, &written);
    std::vector<WrittenFrame> first;
    const VideoFileInfo firstFile = factory.write(3, { at(0), 20, 10, true }, &first);
    written.insert(written.begin(), first.begin(), first.end());
    // Registered out of order: the player sorts by begin.
    ASSERT_TRUE(player.addChannelWithId(3, { second, firstFile }));
    ASSERT_TRUE(player.play()); // speed 1: every frame
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 1));

    const std::vector<Delivered> frames = observer.frames();
    ASSERT_EQ(frames.size(), written.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].channelId, 3);
        EXPECT_EQ(frames[i].type, written[i].kind == FrameKind::Audio ? FILE_FRAME_AUDIO : FILE_FRAME_VIDEO)
            << i;
        EXPECT_NEAR(frames[i].timeStamp, seconds(written[i].moment), 1e-6) << i;
    }
    EXPECT_EQ(player.progressDate(), written.back().moment);
    const auto states = player.playerRunArgcs();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_TRUE(states.front().endFiles);
    EXPECT_EQ(counter.count(kVideoPlayerWillPlayNotification), 1);

    stopWithin();
    EXPECT_EQ(counter.count(kVideoPlayerAllFileAreCompletedNotification), 1);
    EXPECT_EQ(counter.count(kVideoPlayerDidStopNotification), 1);
}

TEST_F(VideoPlayerTest, ChannelsLeaveInTimeStampOrder)
{
    // Four channels whose recordings start at different moments; the second channel 1 s later.
    const int starts[] = { 0, 1000, 300, 650 };
    for (int ch = 0; ch < 4; ++ch)
        ASSERT_TRUE(player.addChannelWithId(10 + ch, { factory.write(10 + ch, { at(starts[ch]), 25 }) }));
    ASSERT_TRUE(player.play()); // speed 1: every frame
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 4));

    const std::vector<Delivered> video = observer.video();
    ASSERT_EQ(video.size(), 4u * (25 + 3 * 2));
    for (std::size_t i = 1; i < video.size(); ++i)
        EXPECT_LE(video[i - 1].timeStamp, video[i].timeStamp) << "frame " << i;
    for (int ch = 0; ch < 4; ++ch) {
        const auto stamps = stampsOf(video, 10 + ch);
        ASSERT_FALSE(stamps.empty());
        EXPECT_NEAR(stamps.front(), seconds(at(starts[ch])), 1e-6);
        EXPECT_NEAR(stamps.back(), seconds(at(starts[ch] + 24 * 40)), 1e-6);
    }
    EXPECT_EQ(counter.count(kVideoPlayerWillPlayNotification), 4);
}

TEST_F(VideoPlayerTest, SpeedStepsBetweenAnEighthAndEight)
{
    ASSERT_TRUE(player.addChannelWithId(1, { factory.write(1, { at(0), 500 }) }));
    const int initial = counter.count(kVideoPlayerSpeedDidChangeNotification);
    EXPECT_EQ(initial, 0); // the counter was made after the player announced its first speed
    ASSERT_TRUE(player.play());
    EXPECT_EQ(player.speed(), 1.0);
    const double faster[] = { 2, 4, 8, 8 };
    for (double expected : faster) {
        player.fast();
        EXPECT_EQ(player.speed(), expected);
    }
    EXPECT_EQ(counter.count(kVideoPlayerSpeedDidChangeNotification), 3);
    const double slower[] = { 4, 2, 1, 0.5, 0.25, 0.125, 0.125 };
    for (double expected : slower) {
        player.slow();
        EXPECT_EQ(player.speed(), expected);
    }
    EXPECT_EQ(counter.count(kVideoPlayerSpeedDidChangeNotification), 9);
    // A slow player still delivers frames.
    EXPECT_TRUE(kovtest::waitUntil([&] { return observer.count() > 3; }));
    player.setSpeed(1.0);
    EXPECT_EQ(counter.count(kVideoPlayerSpeedDidChangeNotification), 10);
    player.setSpeed(1.0);
    EXPECT_EQ(counter.count(kVideoPlayerSpeedDidChangeNotification), 10);
}

TEST_F(VideoPlayerTest, FastPlayShowsOnlyParameterSetsAndISlices)
{
    ASSERT_TRUE(player.addChannelWithId(1, { factory.write(1, { at(0), 60, 10, true }) }));
    playFast();
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 1));
    int audio = 0;
    int video = 0;
    for (const Delivered& d : observer.frames()) {
        if (d.type == FILE_FRAME_AUDIO) {
            ++audio;
            continue;
        }
        ++video;
        // The first group may leave before the speed has reached 8.
        if (d.timeStamp >= seconds(at(400))) {
            EXPECT_LE(video_frame_type(d.data.constData(), std::size_t(d.data.size())), VIDEO_FRAME_I);
        }
    }
    EXPECT_GE(video, 6 * 3);
    EXPECT_LT(video, 6 * 3 + 9 + 1);
    EXPECT_EQ(audio, 60);
}

TEST_F(VideoPlayerTest, PauseWaitsForEveryChannelThenResumeGoesOn)
{
    for (int ch = 0; ch < 3; ++ch)
        ASSERT_TRUE(player.addChannelWithId(ch, { factory.write(ch, { at(0), 400 }) }));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(kovtest::waitUntil([&] { return observer.count() >= 6; }));
    player.pause();
    EXPECT_TRUE(player.isPausing());
    ASSERT_TRUE(waitForCount(kVideoPlayerWillPauseNotification, 1));
    EXPECT_TRUE(player.existPausingChannel());
    const std::size_t paused = observer.count();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(observer.count(), paused);
    EXPECT_EQ(counter.count(kVideoPlayerWillPauseNotification), 1);

    player.resume();
    EXPECT_FALSE(player.isPausing());
    ASSERT_TRUE(waitForCount(kVideoPlayerDidResumeNotification, 1));
    EXPECT_TRUE(kovtest::waitUntil([&] { return observer.count() > paused + 3; }));
    EXPECT_EQ(counter.count(kVideoPlayerDidResumeNotification), 1);
    EXPECT_EQ(counter.count(kVideoPlayerWillPauseNotification), 1);
}

TEST_F(VideoPlayerTest, APauseWhileAChannelIsOutOfFilesIsAnnouncedOnceTheOthersPause)
{
    ASSERT_TRUE(player.addChannelWithId(1, { factory.write(1, { at(0), 10 }) }));
    ASSERT_TRUE(player.addChannelWithId(2, { factory.write(2, { at(0), 400 }) }));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 1));

    // Channel 1 waits at its end and never pauses: channel 2 paused is the whole player paused.
    player.pause();
    ASSERT_TRUE(waitForCount(kVideoPlayerWillPauseNotification, 1));
    EXPECT_TRUE(player.existPausingChannel());
    player.resume();
    ASSERT_TRUE(waitForCount(kVideoPlayerDidResumeNotification, 1));
    EXPECT_TRUE(kovtest::waitUntil([&] { return stampsOf(observer.video(), 2).size() > 15; }));
    EXPECT_EQ(counter.count(kVideoPlayerWillPauseNotification), 1);
}

TEST_F(VideoPlayerTest, NextFrameDeliversTheStepAndPausesAgain)
{
    ASSERT_TRUE(player.addChannelWithId(4, { factory.write(4, { at(0), 400 }) }));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(kovtest::waitUntil([&] { return observer.count() >= 3; }));
    player.pause();
    ASSERT_TRUE(waitForCount(kVideoPlayerWillPauseNotification, 1));
    const std::size_t before = observer.count();

    player.nextFrame();
    ASSERT_TRUE(waitForCount(kVideoPlayerWillPauseNotification, 2));
    EXPECT_EQ(observer.count(), before + 2); // the frame it woke for, and the one the step let through
    EXPECT_TRUE(player.isPausing());
    EXPECT_EQ(counter.count(kVideoPlayerDidResumeNotification), 1);

    const auto video = observer.video();
    for (std::size_t i = 1; i < video.size(); ++i)
        EXPECT_LE(video[i - 1].timeStamp, video[i].timeStamp);
}

TEST_F(VideoPlayerTest, SeekForwardSkipsEndedFilesAndStartsAtTheDate)
{
    std::vector<WrittenFrame> firstFrames;
    std::vector<WrittenFrame> secondFrames;
    const VideoFileInfo first = factory.write(2, { at(0), 400 }, &firstFrames);
    const VideoFileInfo second = factory.write(2, { at(20000), 50 }, &secondFrames);
    ASSERT_TRUE(player.addChannelWithId(2, { first, second }));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(kovtest::waitUntil([&] { return observer.count() >= 3; }));

    const QDateTime target = at(20000 + 25 * 40 + 10); // just after picture 25 of the second file
    player.setSeekDate(target);
    EXPECT_EQ(player.seekDate(), target);
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 1));

    const auto video = observer.video();
    std::size_t firstAfterSeek = 0;
    while (firstAfterSeek < video.size() && video[firstAfterSeek].timeStamp < seconds(at(20000)))
        ++firstAfterSeek;
    ASSERT_LT(firstAfterSeek, video.size());
    // The first frame at or after the date: picture 26, which heads no group.
    EXPECT_NEAR(video[firstAfterSeek].timeStamp, seconds(at(20000 + 26 * 40)), 1e-6);
    EXPECT_NEAR(video.back().timeStamp, seconds(at(20000 + 49 * 40)), 1e-6);
    for (std::size_t i = firstAfterSeek; i < video.size(); ++i)
        EXPECT_GE(video[i].timeStamp, seconds(target)) << i;
}

TEST_F(VideoPlayerTest, BackwardSeekWithSeveralChannelsRestartsEveryOne)
{
    for (int ch = 0; ch < 3; ++ch)
        ASSERT_TRUE(player.addChannelWithId(ch, { factory.write(ch, { at(ch * 100), 60 }) }));
    playFast();
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 3));
    const std::size_t firstRun = observer.count();

    // Every channel has ended and waits; a seek back to the start plays all of them again.
    player.setSeekDate(at(0));
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 6));
    const auto frames = observer.frames();
    ASSERT_GT(frames.size(), firstRun);
    for (std::size_t i = firstRun + 1; i < frames.size(); ++i)
        EXPECT_LE(frames[i - 1].timeStamp, frames[i].timeStamp) << i;

    // And a backward seek in the middle of playing, while channels wait for each other.
    player.slow();
    player.slow();
    player.slow();
    player.slow(); // speed 1/2
    player.setSeekDate(at(0));
    ASSERT_TRUE(kovtest::waitUntil([&] { return observer.count() >= frames.size() + 20; }));
    player.setSeekDate(at(500));
    ASSERT_TRUE(kovtest::waitUntil([&] { return observer.count() >= frames.size() + 60; }));
}

TEST_F(VideoPlayerTest, AForwardSeekDeliversNoFrameFromBeforeIt)
{
    // Channel 1's first frame lies 5 s after channel 0's: it waits with that frame
    // read while channel 0 plays. A seek past it must not let the frame out after
    // channel 0 has restarted at the date, where it would be the lowest stamp.
    ASSERT_TRUE(player.addChannelWithId(0, { factory.write(0, { at(0), 400 }) }));
    ASSERT_TRUE(player.addChannelWithId(1, { factory.write(1, { at(5000), 400 }) }));
    ASSERT_TRUE(player.play()); // speed 1: channel 0 needs 5 s to reach channel 1
    ASSERT_TRUE(kovtest::waitUntil([&] { return observer.count() >= 3; }));
    ASSERT_TRUE(stampsOf(observer.video(), 1).empty());

    const QDateTime target = at(6000);
    player.setSeekDate(target);
    ASSERT_TRUE(kovtest::waitUntil([&] {
        const auto video = observer.video();
        return stampsOf(video, 1).size() >= 5 && stampsOf(video, 0).size() >= 5 + 3;
    }));
    for (double stamp : stampsOf(observer.video(), 1))
        EXPECT_GE(stamp, seconds(target));
    // Channel 0 goes on from the date without stepping back.
    const auto own = stampsOf(observer.video(), 0);
    const auto restart
        = std::find_if(own.begin(), own.end(), [&](double stamp) { return stamp >= seconds(target); });
    ASSERT_NE(restart, own.end());
    for (auto it = restart; it != own.end(); ++it)
        EXPECT_GE(*it, seconds(target));
}

TEST_F(VideoPlayerTest, AGapOfMoreThan100SecondsIsNotWaitedFor)
{
    ASSERT_TRUE(player.addChannelWithId(1, { factory.write(1, { at(0), 30, 10, false, 9, 200 }) }));
    ASSERT_TRUE(player.play()); // speed 1: waiting out the gap would take 200 s
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 1, 15s));
    const auto video = observer.video();
    EXPECT_NEAR(video.back().timeStamp, seconds(at(29 * 40 + 200000)), 1e-6);
}

TEST_F(VideoPlayerTest, BrokenFilesEndTheirChannelWithItsNotification)
{
    const VideoFileInfo good = factory.write(1, { at(0), 30 });
    QFile goodFile(good.filePath);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    QByteArray hostile = bytes;
    for (int i = 0; i < 4; ++i)
        hostile[29094 + 55 + 5 + i] = char(0x7F); // the fourth block claims a length of about 2 GiB
    const QString truncated = factory.writeRaw(QStringLiteral("truncated.kov"), bytes.left(29094 + 300));
    const QString bad = factory.writeRaw(QStringLiteral("hostile.kov"), hostile);
    const QString garbage = factory.writeRaw(QStringLiteral("garbage.kov"), QByteArray(50000, '\xff'));
    const QString missing = factory.root() + QStringLiteral("/missing.kov");

    ASSERT_TRUE(player.addChannelWithId(1,
        { { at(0), at(1), truncated }, { at(1), at(2), bad }, { at(2), at(3), garbage },
            { at(3), at(4), missing } }));
    ASSERT_TRUE(player.addChannelWithId(2, { good }));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 2));
    EXPECT_EQ(stampsOf(observer.video(), 2).size(), std::size_t(30 + 3 * 2));
}

TEST_F(VideoPlayerTest, StopReturnsFromEveryState)
{
    enum class State { Playing, Paused, Finished, WaitingForAnotherChannel, Stepping };
    for (State state : { State::Playing, State::Paused, State::Finished, State::WaitingForAnotherChannel,
             State::Stepping }) {
        VideoPlayer p;
        RecordingObserver o;
        NotificationCounter n(&p);
        p.addObserver(&o);
        ASSERT_TRUE(
            p.addChannelWithId(1, { factory.write(1, { at(0), state == State::Finished ? 10 : 400 }) }));
        if (state == State::WaitingForAnotherChannel) {
            // Channel 2's frames lie a minute later: it waits in step for channel 1 all along.
            ASSERT_TRUE(p.addChannelWithId(2, { factory.write(2, { at(60000), 400 }) }));
        }
        ASSERT_TRUE(p.play());
        switch (state) {
        case State::Playing:
            ASSERT_TRUE(kovtest::waitUntil([&] { return o.count() >= 2; }));
            break;
        case State::Paused:
            p.pause();
            ASSERT_TRUE(kovtest::waitUntil([&] { return n.count(kVideoPlayerWillPauseNotification) == 1; }));
            break;
        case State::Finished:
            p.fast();
            p.fast();
            p.fast();
            ASSERT_TRUE(kovtest::waitUntil(
                [&] { return n.count(kVideoPlayerAllFileAreCompletedNotification) == 1; }));
            break;
        case State::WaitingForAnotherChannel:
            ASSERT_TRUE(kovtest::waitUntil([&] { return o.count() >= 2; }));
            break;
        case State::Stepping:
            p.pause();
            p.nextFrame();
            break;
        }
        const int completedBefore = n.count(kVideoPlayerAllFileAreCompletedNotification);
        auto done = std::async(std::launch::async, [&] { p.stop(); });
        ASSERT_EQ(done.wait_for(20s), std::future_status::ready) << int(state);
        EXPECT_EQ(n.count(kVideoPlayerDidStopNotification), 1) << int(state);
        EXPECT_EQ(n.count(kVideoPlayerAllFileAreCompletedNotification), completedBefore) << int(state);
        EXPECT_FALSE(p.isPlaying());
        p.removeObserver(&o);
    }
}

TEST_F(VideoPlayerTest, AFinishedChannelWakesOnlyForSeekOrStop)
{
    ASSERT_TRUE(player.addChannelWithId(1, { factory.write(1, { at(0), 12 }) }));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 1));
    const std::size_t played = observer.count();

    // Broadcasts of every other kind leave it waiting at the end of its files.
    player.pause();
    player.resume();
    player.fast();
    player.slow();
    player.nextFrame();
    player.resume();
    EXPECT_FALSE(kovtest::waitUntil([&] { return observer.count() != played; }, 300ms));
    EXPECT_EQ(counter.count(kVideoPlayerAllFileAreCompletedNotification), 1);
    EXPECT_TRUE(player.playerRunArgcs().front().endFiles);

    player.setSeekDate(at(200));
    ASSERT_TRUE(waitForCount(kVideoPlayerAllFileAreCompletedNotification, 2));
    const auto frames = observer.frames();
    ASSERT_GT(frames.size(), played);
    EXPECT_NEAR(frames[played].timeStamp, seconds(at(200)), 1e-6);
}

TEST_F(VideoPlayerTest, StopFromAnObserverLetsThePlayerGoAwaySafely)
{
    // An observer that stops the player from inside a delivery, and lingers in
    // the call afterwards, so that its playing thread is still inside the
    // player when the player is released.
    struct StoppingObserver : VideoPlayerProtocol {
        void videoPlayer(VideoPlayer* p, const void*, unsigned long, int, double, int) override
        {
            if (stopped.exchange(true))
                return;
            p->stop();
            returned = true;
            std::this_thread::sleep_for(100ms);
        }
        std::atomic<bool> stopped { false };
        std::atomic<bool> returned { false };
    };
    StoppingObserver stopping;
    auto p = std::make_unique<VideoPlayer>();
    p->addObserver(&stopping);
    ASSERT_TRUE(p->addChannelWithId(1, { factory.write(1, { at(0), 100 }) }));
    ASSERT_TRUE(p->addChannelWithId(2, { factory.write(2, { at(20), 100 }) }));
    ASSERT_TRUE(p->play());
    ASSERT_TRUE(kovtest::waitUntil([&] { return stopping.returned.load(); }));
    EXPECT_FALSE(p->isPlaying());
    // Released while the stopping thread is still in its observer call: the
    // release waits for it instead of leaving it to run in a freed player.
    p.reset();
}

TEST_F(VideoPlayerTest, ASeekWhilePausedDeliversNothingFromTheOldPosition)
{
    ASSERT_TRUE(player.addChannelWithId(1, { factory.write(1, { at(0), 400 }) }));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(kovtest::waitUntil([&] { return observer.count() >= 3; }));
    player.pause();
    ASSERT_TRUE(waitForCount(kVideoPlayerWillPauseNotification, 1));
    const std::size_t paused = observer.count();

    player.setSeekDate(at(10000));
    // The channel plays the frame at the date and pauses again.
    ASSERT_TRUE(waitForCount(kVideoPlayerWillPauseNotification, 2));
    const auto frames = observer.frames();
    ASSERT_GT(frames.size(), paused);
    EXPECT_NEAR(frames[paused].timeStamp, seconds(at(10000)), 1e-6);
}

TEST_F(VideoPlayerTest, ASeekOrStepWhilePausedIsAnnouncedOnceForAllChannels)
{
    // Two channels paused: a seek or a step plays for a moment and pauses again,
    // which is one resume and one pause for the player, not one of each a channel.
    ASSERT_TRUE(player.addChannelWithId(1, { factory.write(1, { at(0), 400 }) }));
    ASSERT_TRUE(player.addChannelWithId(2, { factory.write(2, { at(20), 400 }) }));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(kovtest::waitUntil([&] { return observer.count() >= 6; }));
    player.pause();
    ASSERT_TRUE(waitForCount(kVideoPlayerWillPauseNotification, 1));

    const std::function<void()> actions[]
        = { [&] { player.setSeekDate(at(8000)); }, [&] { player.nextFrame(); } };
    int round = 1;
    for (const auto& action : actions) {
        action();
        ++round;
        ASSERT_TRUE(waitForCount(kVideoPlayerDidResumeNotification, round - 1)) << round;
        ASSERT_TRUE(waitForCount(kVideoPlayerWillPauseNotification, round)) << round;
        EXPECT_TRUE(player.existPausingChannel());
    }
    // A resume announced after them shows that no pause was announced again in between.
    player.resume();
    ASSERT_TRUE(waitForCount(kVideoPlayerDidResumeNotification, round));
    EXPECT_EQ(counter.count(kVideoPlayerWillPauseNotification), round);
    EXPECT_EQ(counter.count(kVideoPlayerDidResumeNotification), round);
}

TEST_F(VideoPlayerTest, PauseEndsTheWaitForAFrameThatIsLongDue)
{
    // Ten pictures, then a minute later a new group: its SPS leaves as soon as
    // it is read, and the channel waits a minute until it is due. A pause must
    // not wait with it.
    ASSERT_TRUE(player.addChannelWithId(1, { factory.write(1, { at(0), 20, 10, false, 9, 60 }) }));
    ASSERT_TRUE(player.play());
    // SPS, PPS, ten pictures, and the SPS behind the gap.
    ASSERT_TRUE(kovtest::waitUntil([&] { return observer.video().size() >= 13; }));
    player.pause();
    ASSERT_TRUE(waitForCount(kVideoPlayerWillPauseNotification, 1));
    EXPECT_EQ(observer.video().size(), 13u); // nothing more came early
}
