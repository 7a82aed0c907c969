// Live streams and talk-back through the library: the frames decode as H.264
// of the stream's size, audio is PCM, stops are final, and talk-back data
// reaches the camera.

#include "platform/ffmpeg/FFmpegPtr.h"
#include "tests/sdk/SimulatorFixture.h"

using namespace kovtest;

namespace {

// Plays live streams from a simulated camera and recorder, and sends talk-back audio to a camera.
// Frames arrive through a callback whose user pointer is a FrameLog or SelfStopper on the test's
// stack, so a stream must be ended before that object goes out of scope. The tests poll the log
// with eventually until enough has arrived, stop the stream, and then inspect what was kept.
// SelfStopper covers the other path, where the stop or logout is called from inside the callback.
class SdkStreamTest : public SimulatorFixture { };

// Shared between the delivery thread and the test. The vectors and lastHandle need the mutex,
// while the counters and the closed flag are atomic and can be polled without it.
struct FrameLog {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> video;
    std::vector<size_t> audioLengths;
    std::vector<double> stamps;
    std::atomic<int> frames { 0 };
    std::atomic<int> afterClose { 0 };
    std::atomic<bool> closed { false };
    TVX_HANDLE lastHandle = -1;

    static void callback(TVX_HANDLE h, int type, void* data, int length, void* user, double stamp)
    {
        auto* log = static_cast<FrameLog*>(user);
        // Checked before the mutex is taken, so a late callback is counted as soon as it enters.
        if (log->closed)
            ++log->afterClose;
        std::lock_guard lock(log->mutex);
        log->lastHandle = h;
        // Only the first 30 video frames are kept, which limits memory and preserves the start of
        // the stream with its parameter sets. Later frames still add to stamps and frames.
        if (type == NET_FRAME_VIDEO && log->video.size() < 30)
            log->video.emplace_back(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
        else if (type == NET_FRAME_AUDIO)
            log->audioLengths.push_back(size_t(length));
        log->stamps.push_back(stamp);
        ++log->frames;
    }
};

// Decodes access units and returns the size of the first picture.
std::pair<int, int> decodedSize(const std::vector<std::vector<uint8_t>>& units, int& pictures)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContextPtr ctx(avcodec_alloc_context3(codec));
    AVPacketPtr packet(av_packet_alloc());
    AVFramePtr frame(av_frame_alloc());
    std::pair<int, int> size { 0, 0 };
    pictures = 0;
    // If the decoder cannot be set up, the result is 0 x 0 with no pictures, which fails the
    // caller's comparisons.
    if (!ctx || !packet || !frame || avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return size;
    for (const auto& unit : units) {
        // The packet only borrows the bytes, and the unit in the vector remains their owner. The
        // cast is needed because the packet's pointer is not const.
        packet->data = const_cast<uint8_t*>(unit.data());
        packet->size = int(unit.size());
        if (avcodec_send_packet(ctx.get(), packet.get()) < 0)
            continue;
        // One unit can yield no picture or several, so the decoder is emptied after each one until
        // it has nothing more to give.
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            if (pictures++ == 0)
                size = { frame->width, frame->height };
        }
    }
    // The decoder is not flushed at the end. Pictures it still holds back are not counted, so the
    // count can be lower than the number of units.
    return size;
}

// NAL unit types after each 4-byte start code.
std::vector<int> nalTypes(const std::vector<uint8_t>& unit)
{
    std::vector<int> types;
    // The bound leaves room for the byte after the start code, whose low five bits are the type:
    // 0x67 & 0x1f gives 7. A start code of only three bytes is not reported.
    for (size_t i = 0; i + 4 < unit.size(); ++i) {
        if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 0 && unit[i + 3] == 1)
            types.push_back(unit[i + 4] & 0x1f);
    }
    return types;
}

struct StreamCase {
    int type;
    int width;
    int height;
};

TEST_F(SdkStreamTest, CameraStreamsDecodeAtTheirSize)
{
    for (const StreamCase c :
        { StreamCase { NET_STREAM_MAIN, 1280, 720 }, StreamCase { NET_STREAM_SUB, 640, 360 } }) {
        FrameLog log;
        const TVX_HANDLE login = loginCamera(kPtzCamera, "", false);
        RealPlayParam play {};
        play.streamType = uint64_t(c.type);
        const TVX_HANDLE stream = TARVEX_NET_RealPlay(login, &play, FrameLog::callback, &log);
        ASSERT_GE(stream, 1);
        // Thirty is also the most the log keeps, so a higher figure here would never be reached
        // unless the limit in the callback is raised too.
        ASSERT_TRUE(eventually([&] {
            std::lock_guard lock(log.mutex);
            return log.video.size() >= 30 && log.audioLengths.size() >= 3;
        }));
        // The stop comes before the lock, so this thread does not hold the mutex that a callback
        // may be waiting for while it stops the stream.
        ASSERT_TRUE(TARVEX_NET_StopRealPlay(login));
        std::lock_guard lock(log.mutex);
        EXPECT_EQ(log.lastHandle, stream);
        // The stream opens with parameter sets and an IDR, each behind a 4-byte start code.
        const auto first = nalTypes(log.video.front());
        ASSERT_GE(first.size(), 3u);
        // In H.264, type 7 is a sequence parameter set, 8 a picture parameter set and 5 a slice of
        // an IDR picture. A decoder needs the first two before it can decode the third.
        EXPECT_EQ(first[0], 7);
        EXPECT_EQ(first[1], 8);
        EXPECT_NE(std::find(first.begin(), first.end(), 5), first.end());
        int pictures = 0;
        const auto size = decodedSize(log.video, pictures);
        EXPECT_EQ(size.first, c.width);
        EXPECT_EQ(size.second, c.height);
        EXPECT_GE(pictures, 25);
        EXPECT_EQ(log.audioLengths.front(), 640u);
        const double now
            = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        // The stamp is in seconds since the epoch, compared with this machine's clock with a
        // minute's tolerance.
        EXPECT_NEAR(log.stamps.back(), now, 60.0);
        TARVEX_NET_Logout(login);
    }
}

// A second play is refused and does not replace the first. Since a login has one stream, the stop
// takes the login handle, and a repeated stop returns false.
TEST_F(SdkStreamTest, CameraLoginCarriesOneStream)
{
    FrameLog log;
    const TVX_HANDLE login = loginCamera(kPtzCamera, "", false);
    RealPlayParam play {};
    EXPECT_GE(TARVEX_NET_RealPlay(login, &play, FrameLog::callback, &log), 1);
    EXPECT_LT(TARVEX_NET_RealPlay(login, &play, FrameLog::callback, &log), 0);
    play.streamType = 7;
    EXPECT_LT(TARVEX_NET_RealPlay(login, &play, FrameLog::callback, &log), 0);
    EXPECT_TRUE(TARVEX_NET_StopRealPlay(login));
    EXPECT_FALSE(TARVEX_NET_StopRealPlay(login));
    TARVEX_NET_Logout(login);
}

// A recorder login carries several streams, so each stop names the stream's own handle. The gate
// log belongs to the two refused plays and must stay empty.
TEST_F(SdkStreamTest, RecorderStreamsOnlyConnectedChannels)
{
    const TVX_HANDLE login = loginRecorder(false);
    FrameLog hall;
    FrameLog store;
    FrameLog gate;
    RealPlayParam play {};
    play.channel = 0;
    const TVX_HANDLE h0 = TARVEX_NVR_RealPlay(login, &play, FrameLog::callback, &hall);
    play.channel = 2;
    play.streamType = NET_STREAM_SUB;
    const TVX_HANDLE h2 = TARVEX_NVR_RealPlay(login, &play, FrameLog::callback, &store);
    play.channel = 3; // bound but not connected
    EXPECT_LT(TARVEX_NVR_RealPlay(login, &play, FrameLog::callback, &gate), 0);
    play.channel = 8; // beyond the recorder's channels
    EXPECT_LT(TARVEX_NVR_RealPlay(login, &play, FrameLog::callback, &gate), 0);
    ASSERT_GE(h0, 1);
    ASSERT_GE(h2, 1);
    ASSERT_TRUE(eventually([&] { return hall.frames > 5 && store.frames > 5; }));
    EXPECT_TRUE(TARVEX_NVR_StopRealPlay(login, h0));
    EXPECT_FALSE(TARVEX_NVR_StopRealPlay(login, h0));
    // Stopping the first stream must leave the second one running, so the device still counts at
    // least one.
    EXPECT_EQ(device(kRecorder).streamCount() >= 1, true);
    EXPECT_TRUE(TARVEX_NVR_StopRealPlay(login, h2));
    EXPECT_EQ(gate.frames.load(), 0);
    EXPECT_TRUE(eventually([&] { return device(kRecorder).streamCount() == 0; }));
    TARVEX_NVR_Logout(login);
}

TEST_F(SdkStreamTest, NoFrameAfterStopOrLogoutReturns)
{
    FrameLog stopped;
    FrameLog loggedOut;
    const TVX_HANDLE a = loginCamera(kPtzCamera, "", false);
    const TVX_HANDLE b = loginCamera(kPtzCamera, "", false);
    RealPlayParam play {};
    TARVEX_NET_RealPlay(a, &play, FrameLog::callback, &stopped);
    TARVEX_NET_RealPlay(b, &play, FrameLog::callback, &loggedOut);
    ASSERT_TRUE(eventually([&] { return stopped.frames > 3 && loggedOut.frames > 3; }));
    ASSERT_TRUE(TARVEX_NET_StopRealPlay(a));
    // Set only after the stop has returned, so a callback that comes in during the stop is not
    // counted as late.
    stopped.closed = true;
    ASSERT_TRUE(TARVEX_NET_Logout(b));
    loggedOut.closed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(stopped.afterClose.load(), 0);
    EXPECT_EQ(loggedOut.afterClose.load(), 0);
    TARVEX_NET_Logout(a);
}

struct SelfStopper {
    TVX_HANDLE login = -1;
    bool logout = false;
    std::atomic<int> frames { 0 };
    std::atomic<int> stopResult { -1 };
    std::atomic<int> requestResult { -1 };

    static void callback(TVX_HANDLE, int, void*, int, void* user, double)
    {
        auto* s = static_cast<SelfStopper*>(user);
        // Acts on exactly the third frame. Any later frame would still raise the counter, and the
        // test notices that because it expects it to stay at 3.
        if (++s->frames != 3)
            return;
        // A request from the delivery thread cannot be answered there: it fails at once.
        int32_t speed = 0;
        NetConfigParam block {};
        block.slot[0] = &speed;
        s->requestResult = TARVEX_NET_GetConfig(s->login, NET_CFG_PTZ_SPEED, &block);
        // Stored last, because the test waits for this value to change from -1 and then reads
        // requestResult.
        s->stopResult = s->logout ? TARVEX_NET_Logout(s->login) : TARVEX_NET_StopRealPlay(s->login);
    }
};

TEST_F(SdkStreamTest, StreamCanStopFromItsOwnCallback)
{
    for (bool logout : { false, true }) {
        SelfStopper stopper;
        stopper.logout = logout;
        stopper.login = loginCamera(kPtzCamera, "", false);
        RealPlayParam play {};
        // The login handle must be in place before play starts, since the callback uses it from
        // the delivery thread.
        ASSERT_GE(TARVEX_NET_RealPlay(stopper.login, &play, SelfStopper::callback, &stopper), 1);
        ASSERT_TRUE(eventually([&] { return stopper.stopResult.load() != -1; }));
        EXPECT_EQ(stopper.stopResult.load(), TVX_TRUE);
        EXPECT_EQ(stopper.requestResult.load(), TVX_FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(stopper.frames.load(), 3);
        EXPECT_TRUE(eventually([&] { return device(kPtzCamera).streamCount() == 0; }));
        // After a logout from the callback the handle is already gone and a second logout returns
        // false. After a mere stop the login is still open and is closed here.
        EXPECT_EQ(TARVEX_NET_Logout(stopper.login), logout ? TVX_FALSE : TVX_TRUE);
    }
}

TEST_F(SdkStreamTest, StreamComesBackAfterTheCameraReturns)
{
    FrameLog log;
    const TVX_HANDLE login = loginCamera(kPtzCamera, "", false);
    RealPlayParam play {};
    ASSERT_GE(TARVEX_NET_RealPlay(login, &play, FrameLog::callback, &log), 1);
    ASSERT_TRUE(eventually([&] { return log.frames > 3; }));
    device(kPtzCamera).setOnline(false);
    device(kPtzCamera).setOnline(true);
    // The count is taken once the camera is back, and the test makes no new play call, so the
    // further frames must come from the same stream resuming by itself.
    const int before = log.frames;
    ASSERT_TRUE(eventually([&] { return log.frames > before + 10; }));
    TARVEX_NET_Logout(login);
}

TEST_F(SdkStreamTest, TalkBackReachesTheCamera)
{
    const TVX_HANDLE login = loginCamera(kPtzCamera, "", false);
    std::vector<char> pcm(640, 1);
    EXPECT_FALSE(TARVEX_NET_Talk(login, pcm.data(), int(pcm.size()))); // not opened yet
    ASSERT_TRUE(TARVEX_NET_OpenTalk(login));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(TARVEX_NET_Talk(login, pcm.data(), int(pcm.size())));
    EXPECT_FALSE(TARVEX_NET_Talk(login, pcm.data(), 0));
    EXPECT_FALSE(TARVEX_NET_Talk(login, nullptr, 640));
    EXPECT_FALSE(TARVEX_NET_Talk(login, pcm.data(), 1 << 20));
    EXPECT_TRUE(TARVEX_NET_CloseTalk(login));
    EXPECT_FALSE(TARVEX_NET_Talk(login, pcm.data(), int(pcm.size())));
    // Only the three accepted blocks count, 3 x 640 = 1920 bytes. The calls refused before
    // opening, for bad arguments and after closing add nothing.
    EXPECT_EQ(device(kPtzCamera).talkBytes(), 3 * pcm.size());
    TARVEX_NET_Logout(login);

    // A camera without a loudspeaker refuses the talk channel.
    const TVX_HANDLE other = loginCamera(kWifiCamera, "s3cret", false);
    EXPECT_FALSE(TARVEX_NET_OpenTalk(other));
    TARVEX_NET_Logout(other);
}

} // namespace
