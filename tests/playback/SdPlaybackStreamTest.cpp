// The SD-card playback stream over a scripted camera and a virtual clock: which
// operation is taken in which state and what goes to the camera, the pacing of
// the pictures after a resume and a seek, pictures of the wrong size, sound only
// while listening, a stop before the start result, and the bounds on what the
// camera hands back.

#include "tests/playback/SdStreamScript.h"

#include <gtest/gtest.h>

using namespace pbtest;

namespace {

// Starting situations for the table test. StartRefused is a play() that returned -1 because the
// camera failed NET_CFG_SD_PLAY, which leaves the stream in the playing state without a thread.
enum class From { Stopped, Playing, Paused, StartRefused };
enum class Op { Play, Pause, Resume, Stop, Listen, StopListen };

// One row of the table: the operation's return value, the camera commands it caused and the state
// it left. The set-up's own commands are not part of `sent`.
struct StateCase {
    From from;
    Op op;
    int result;
    std::vector<int> sent;
    int state; // afterwards
};

// The stream holds a pointer to the callback and uses the script's clock, so it is declared last:
// members are destroyed in reverse order, and the stream goes while both still exist.
class SdPlaybackStreamTest : public ::testing::Test {
protected:
    SdStreamScript script;
    RecordingStreamCB callback;
    std::unique_ptr<SdPlaybackStream> stream;

    // Assigning builds the new stream before the old one is destroyed, so tests that run a thread
    // per case reset the stream first to keep two from overlapping on one script.
    void make(int64_t handle = SdStreamScript::kHandle)
    {
        stream = std::make_unique<SdPlaybackStream>(handle, &callback, script.clock());
    }
    // Changes the script under its lock, because the stream's thread may be reading it at the same
    // moment. Several fields set in one call are seen together.
    void set(const std::function<void(SdStreamScript&)>& change)
    {
        std::lock_guard guard(script.lock);
        change(script);
    }
    // Until the pacing thread has taken a pause in (no picture request over several steps).
    void waitForPausedSteps()
    {
        // More than three further sleeps let a step that was already under way when pause()
        // returned come to its end.
        const int before = script.sleeps.load();
        ASSERT_TRUE(waitUntil([&] { return script.sleeps.load() > before + 3; }));
        // Zeroed only now, so that the next wait counts sleeps made after this point. A picture
        // request in between keeps the count from getting past three.
        script.sleepsSincePictureRequest = 0;
        ASSERT_TRUE(waitUntil([&] { return script.sleepsSincePictureRequest.load() > 3; }));
    }
    // Turns clock readings into offsets from the first picture, so 7000, 7040, 7080 becomes 0, 40,
    // 80 and the expected values do not depend on when the test got there. Without pictures the
    // loop never calls front() and the result is empty.
    std::vector<int64_t> pictureTimesFromFirst()
    {
        std::lock_guard guard(script.lock);
        std::vector<int64_t> times;
        for (int64_t t : script.pictureTimes)
            times.push_back(t - script.pictureTimes.front());
        return times;
    }
};

int run(SdPlaybackStream& s, Op op)
{
    switch (op) {
    case Op::Play:
        return s.play("/mnt/sd/a.h264");
    case Op::Pause:
        return s.pause();
    case Op::Resume:
        return s.resume();
    case Op::Stop:
        return s.stopPlay();
    case Op::Listen:
        return s.listen();
    case Op::StopListen:
        return s.stopListen();
    }
    // Differs from the 0 and -1 that the table expects, so an Op without a case above fails its
    // row.
    return -2;
}

TEST_F(SdPlaybackStreamTest, OperationsByStateAndTheCodesTheySend)
{
    // In each row with -1 nothing is sent and the state stays as it was. An empty `sent` alone
    // does not mean refusal: listening while playing succeeds without a command to the camera.
    const std::vector<StateCase> cases = {
        { From::Stopped, Op::Play, 0, { NET_CFG_SD_PLAY }, SdPlayStatePlaying },
        { From::Stopped, Op::Pause, -1, {}, SdPlayStateStopped },
        { From::Stopped, Op::Resume, -1, {}, SdPlayStateStopped },
        { From::Stopped, Op::Stop, -1, {}, SdPlayStateStopped },
        { From::Stopped, Op::Listen, -1, {}, SdPlayStateStopped },
        { From::Playing, Op::Play, -1, {}, SdPlayStatePlaying },
        { From::Playing, Op::Pause, 0, { NET_CFG_SD_PAUSE }, SdPlayStatePaused },
        { From::Playing, Op::Resume, -1, {}, SdPlayStatePlaying },
        { From::Playing, Op::Stop, 0, { NET_CFG_SD_STOP }, SdPlayStateStopped },
        { From::Playing, Op::Listen, 0, {}, SdPlayStatePlaying },
        { From::Playing, Op::StopListen, -1, {}, SdPlayStatePlaying },
        { From::Paused, Op::Play, -1, {}, SdPlayStatePaused },
        { From::Paused, Op::Pause, -1, {}, SdPlayStatePaused },
        { From::Paused, Op::Resume, 0, { NET_CFG_SD_RESUME }, SdPlayStatePlaying },
        { From::Paused, Op::Stop, 0, { NET_CFG_SD_STOP }, SdPlayStateStopped },
        { From::Paused, Op::Listen, -1, {}, SdPlayStatePaused },
        // A refused start stays "playing" without a thread until a stop.
        { From::StartRefused, Op::Play, -1, {}, SdPlayStatePlaying },
        { From::StartRefused, Op::Stop, 0, { NET_CFG_SD_STOP }, SdPlayStateStopped },
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << int(c.from) << " op " << int(c.op));
        set([](SdStreamScript& s) {
            s.startMessage = false; // the thread waits for the start result all along
            s.failing.clear();
        });
        make();
        // The failure is lifted again after the set-up, so the operation under test meets a camera
        // that accepts commands.
        if (c.from == From::StartRefused) {
            set([](SdStreamScript& s) { s.failing = { NET_CFG_SD_PLAY }; });
            ASSERT_EQ(stream->play("x"), -1);
            EXPECT_FALSE(stream->hasThread());
            set([](SdStreamScript& s) { s.failing.clear(); });
        } else if (c.from != From::Stopped) {
            ASSERT_EQ(stream->play("x"), 0);
            if (c.from == From::Paused) {
                ASSERT_EQ(stream->pause(), 0);
            }
        }
        // Drops the commands of the set-up. Otherwise a resume from Paused would show play, pause
        // and resume instead of resume alone.
        script.clearLog();
        EXPECT_EQ(run(*stream, c.op), c.result);
        EXPECT_EQ(script.commandsSeen(), c.sent);
        EXPECT_EQ(stream->state(), c.state);
        // Ends this case's stream before the next round changes the script it runs on.
        stream.reset();
    }
}

// The stop is what frees the stream: a second play() straight after the refused one would return
// -1, since the state is still playing.
TEST_F(SdPlaybackStreamTest, AfterARefusedStartAStopMakesPlayPossibleAgain)
{
    make();
    set([](SdStreamScript& s) { s.failing = { NET_CFG_SD_PLAY }; });
    EXPECT_EQ(stream->play("x"), -1);
    EXPECT_EQ(stream->stopPlay(), 0);
    set([](SdStreamScript& s) { s.failing.clear(); });
    EXPECT_EQ(stream->play("x"), 0);
    EXPECT_TRUE(stream->hasThread());
    // The start result is reported from the stream's thread after play() has returned, so it has
    // to be waited for.
    ASSERT_TRUE(waitUntil([&] { return callback.results.load() == 1; }));
    EXPECT_EQ(callback.lastResult.load(), 0);
}

TEST_F(SdPlaybackStreamTest, AHandleOfNoneSendsNothing)
{
    // Zero and a negative handle are both refused before a command goes out, and the state stays
    // stopped.
    for (int64_t handle : { int64_t(0), int64_t(-3) }) {
        make(handle);
        script.clearLog();
        EXPECT_EQ(stream->play("x"), -1);
        EXPECT_EQ(stream->state(), SdPlayStateStopped);
        EXPECT_TRUE(script.commandsSeen().empty());
    }
}

TEST_F(SdPlaybackStreamTest, AResumeCountsTheFileRateFromTheResume)
{
    // 250 frames in 10000 ms: 40 ms a frame.
    set([](SdStreamScript& s) { s.picturesOffered = 100; });
    make();
    ASSERT_EQ(stream->play("x"), 0);
    ASSERT_TRUE(waitUntil([&] { return stream->frameCount() == 100; }));
    ASSERT_EQ(stream->pause(), 0);
    // The new pictures may be offered only when the thread has taken in the pause, or they could
    // be fetched at the old pace before the resume.
    waitForPausedSteps();
    script.clearLog();
    set([](SdStreamScript& s) { s.picturesOffered = 3; });
    ASSERT_EQ(stream->resume(), 0);
    ASSERT_TRUE(waitUntil([&] { return stream->frameCount() == 103; }));
    // The first picture comes as the new zero point and the others 40 ms apart. Time spent paused
    // is not caught up by a burst of pictures.
    EXPECT_EQ(pictureTimesFromFirst(), (std::vector<int64_t> { 0, 40, 80 }));
    // 100 before the pause and 3 after it.
    EXPECT_EQ(callback.pictures.load(), 103);
}

TEST_F(SdPlaybackStreamTest, ASeekSendsItsPositionAndCountsOnFromIt)
{
    set([](SdStreamScript& s) { s.picturesOffered = 10; });
    make();
    ASSERT_EQ(stream->play("x"), 0);
    ASSERT_TRUE(waitUntil([&] { return stream->frameCount() == 10; }));
    // Paused, so that the pictures come only once the seek is made.
    ASSERT_EQ(stream->pause(), 0);
    waitForPausedSteps();
    // The camera gets milliseconds, not frames: 125 of 250 frames in a 10000 ms file is 125 *
    // 10000 / 250 = 5000.
    EXPECT_EQ(stream->seek(125), 0);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard guard(script.lock);
        return !script.seekMs.empty();
    }));
    // The count jumps from 10 to the target frame at the seek itself, before another picture
    // arrives, so three more pictures make 128.
    EXPECT_EQ(stream->frameCount(), 125u);
    {
        std::lock_guard guard(script.lock);
        script.pictureTimes.clear();
        script.picturesOffered = 3;
    }
    ASSERT_EQ(stream->resume(), 0);
    ASSERT_TRUE(waitUntil([&] { return stream->frameCount() == 128; }));
    {
        std::lock_guard guard(script.lock);
        EXPECT_EQ(script.seekMs, (std::vector<uint32_t> { 5000 }));
    }
    EXPECT_EQ(pictureTimesFromFirst(), (std::vector<int64_t> { 0, 40, 80 }));
}

// A frame's position is worked out from the total number of frames; with a total of 0 there is
// none to send, and playback has to go on regardless.
TEST_F(SdPlaybackStreamTest, ASeekInAFileWithoutFramesIsDropped)
{
    set([](SdStreamScript& s) {
        s.startResult.totalFrames = 0;
        s.picturesOffered = -1;
    });
    make();
    ASSERT_EQ(stream->play("x"), 0);
    ASSERT_TRUE(waitUntil([&] { return stream->frameCount() > 2; }));
    stream->seek(5);
    // Three more frames after the seek give the thread steps enough to have sent a position, so
    // the empty list below means it was dropped and not merely late.
    const uint32_t after = stream->frameCount();
    ASSERT_TRUE(waitUntil([&] { return stream->frameCount() > after + 3; }));
    EXPECT_EQ(stream->stopPlay(), 0);
    std::lock_guard guard(script.lock);
    EXPECT_TRUE(script.seekMs.empty());
}

// A picture takes width * height * 3 / 2 bytes, so 16 x 8 needs 192. The odd width (180) and the
// too wide picture (8194 * 3) have the length that fits their size, so it is the dimensions that
// get them refused.
TEST_F(SdPlaybackStreamTest, OnlyPicturesOfTheAnnouncedSizeArePassedOn)
{
    struct Case {
        const char* what;
        StartPlayResultMsg start;
        int length;
        bool passed;
    };
    const std::vector<Case> cases = {
        { "right size", { 0, 16, 8, 250, 10000, {} }, 192, true },
        { "one byte short", { 0, 16, 8, 250, 10000, {} }, 191, false },
        { "empty", { 0, 16, 8, 250, 10000, {} }, 0, false },
        { "odd width", { 0, 15, 8, 250, 10000, {} }, 180, false },
        { "zero height", { 0, 16, 0, 250, 10000, {} }, 0, false },
        { "too wide", { 0, 8194, 2, 250, 10000, {} }, 8194 * 3, false },
        { "negative frames", { 0, 16, 8, -1, 10000, {} }, 192, false },
        { "negative length", { 0, 16, 8, 250, -5, {} }, 192, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The callback is shared by all cases, so its count starts again for each.
        callback.pictures = 0;
        set([&](SdStreamScript& s) {
            s.startResult = c.start;
            s.pictureLength = c.length;
            s.picturesOffered = 3;
        });
        make();
        ASSERT_EQ(stream->play("x"), 0);
        // Refused pictures still count as frames, which lets this wait end in the cases where
        // nothing is passed on.
        ASSERT_TRUE(waitUntil([&] { return stream->frameCount() == 3; }));
        EXPECT_EQ(callback.pictures.load(), c.passed ? 3 : 0);
        stream.reset();
    }
}

TEST_F(SdPlaybackStreamTest, SoundGoesOnlyWhileListeningAndBoundedPerStep)
{
    set([](SdStreamScript& s) {
        s.picturesOffered = 1;
        s.audioLengths = { 10, 10, 10 };
    });
    make();
    ASSERT_EQ(stream->play("x"), 0);
    ASSERT_TRUE(waitUntil([&] { return stream->frameCount() == 1; }));
    // One audio frame a step is fetched and dropped while not listening.
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard guard(script.lock);
        return script.audioLengths.empty();
    }));
    EXPECT_EQ(callback.audioFrames.load(), 0);

    ASSERT_EQ(stream->listen(), 0);
    std::vector<int> lengths(40, 20);
    lengths[3] = 0; // skipped
    lengths[5] = -4; // skipped
    // Read before the frames are offered, so that no wait between the steps that fetch them is
    // missed.
    const int sleepsBefore = script.sleeps.load();
    set([&](SdStreamScript& s) { s.audioLengths = lengths; });
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard guard(script.lock);
        return script.audioLengths.empty();
    }));
    // 16 frames a step at most: 40 frames take three steps (two waits between them at least).
    EXPECT_GE(script.sleeps.load() - sleepsBefore, 2);
    // 40 frames less the two with lengths 0 and -4. Those two are skipped without ending the
    // fetching of the frames behind them.
    EXPECT_EQ(callback.audioFrames.load(), 38);
    EXPECT_EQ(stream->stopPlay(), 0);
    // Stopping ends listening too, without a stopListen().
    EXPECT_FALSE(stream->isListening());
}

TEST_F(SdPlaybackStreamTest, AStopBeforeTheStartResultReportsNothing)
{
    set([](SdStreamScript& s) { s.startMessage = false; });
    make();
    ASSERT_EQ(stream->play("x"), 0);
    ASSERT_TRUE(waitUntil([&] { return script.sleeps.load() > 2; })); // asking every 50 ms
    // The thread is gone when stopPlay() returns, so no result can arrive after the check below.
    EXPECT_EQ(stream->stopPlay(), 0);
    EXPECT_FALSE(stream->hasThread());
    EXPECT_EQ(callback.results.load(), 0);
    std::lock_guard guard(script.lock);
    EXPECT_EQ(script.sleepLengths.front(), SdPlaybackStream::kMessageWaitMs);
}

TEST_F(SdPlaybackStreamTest, AStepWithoutAPictureWaitsInsteadOfAskingAgainAtOnce)
{
    set([](SdStreamScript& s) { s.picturesOffered = 0; });
    make();
    ASSERT_EQ(stream->play("x"), 0);
    ASSERT_TRUE(waitUntil([&] { return script.pictureRequests > 20; }));
    EXPECT_EQ(stream->stopPlay(), 0);
    std::lock_guard guard(script.lock);
    // Each failed request is followed by a 10 ms wait.
    EXPECT_GE(script.sleeps.load(), script.pictureRequests - 1);
    // The start result is there at the first asking, so no wait for messages is mixed in with the
    // idle ones.
    for (int64_t ms : script.sleepLengths)
        EXPECT_EQ(ms, SdPlaybackStream::kIdleWaitMs);
}

} // namespace
