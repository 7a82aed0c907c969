// H.264 decoding of real clips: the decoder on its own, the picture
// converter, and a port that decodes, waits for a key frame and pauses.

#include "libplay/AVPlay.h"
#include "libplay/CAVDShow.h"
#include "libplay/CSDLDrawYUV.h"
#include "libplay/CVideoDecode.h"
#include "platform/ffmpeg/FFmpegPtr.h"
#include "tests/libplay/fixtures/MediaClips.h"
#include "tests/libplay/fixtures/PortEvents.h"
#include "tests/libplay/fixtures/PortFixture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
}

#include <chrono>
#include <cstdlib>

using namespace mediaclips;
using namespace std::chrono_literals;

namespace {

int pixelNear(int actual, int expected, int tolerance) { return std::abs(actual - expected) <= tolerance; }

TEST(MediaClip, IsAnnexBWithParameterSetsBeforeEachIdr)
{
    const H264Clip& c = clip();
    ASSERT_EQ(c.frames.size(), 20u) << "libx264 encoder missing?";
    for (size_t i = 0; i < c.frames.size(); ++i) {
        const auto& f = c.frames[i];
        ASSERT_GE(f.size(), 6u);
        EXPECT_EQ(f[0] | f[1] | f[2], 0);
        EXPECT_EQ(f[3], 1);
        EXPECT_EQ(c.idr[i], i % 10 == 0) << i;
        if (c.idr[i]) {
            EXPECT_EQ(f[4] & 0x1F, 7) << "SPS first in frame " << i;
        }
    }
}

TEST(CVideoDecode, OpensOnlyKnownTypesOnce)
{
    CVideoDecode decoder;
    EXPECT_FALSE(decoder.StartDecode(0, 1));
    EXPECT_FALSE(decoder.StartDecode(4, 1));
    EXPECT_FALSE(decoder.IsStarted());
    ASSERT_TRUE(decoder.StartDecode(CVideoDecode::kH264, 1));
    EXPECT_FALSE(decoder.StartDecode(CVideoDecode::kH264, 1));
    decoder.StopDecode();
    EXPECT_EQ(decoder.GetPixFmt(), -1);
    AVFrame* picture = nullptr;
    const auto& f = clip().frames.at(0);
    EXPECT_EQ(decoder.Decode(f.data(), int(f.size()), &picture), -1);
    EXPECT_TRUE(decoder.StartDecode(CVideoDecode::kMjpeg, 1)) << "after a stop it opens again";
}

TEST(CVideoDecode, DecodesEveryFrameToAPictureOfTheClipsSize)
{
    const H264Clip& c = clip();
    ASSERT_FALSE(c.frames.empty());
    CVideoDecode decoder;
    ASSERT_TRUE(decoder.StartDecode(CVideoDecode::kH264, 0));
    for (size_t i = 0; i < c.frames.size(); ++i) {
        AVFrame* picture = nullptr;
        const int used = decoder.Decode(c.frames[i].data(), int(c.frames[i].size()), &picture);
        ASSERT_EQ(used, int(c.frames[i].size())) << "frame " << i << ": no delay from threading";
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, 640);
        EXPECT_EQ(picture->height, 360);
        EXPECT_TRUE(pixelNear(picture->data[0][16 * picture->linesize[0] + 16], markerLuma(int(i)), 3)) << i;
    }
    EXPECT_EQ(decoder.GetPixFmt(), AV_PIX_FMT_YUV420P);
    EXPECT_EQ(decoder.ErrorCount(), 0);
}

TEST(CVideoDecode, BrokenInputIsCountedAndNeverOverruns)
{
    const H264Clip& c = clip();
    ASSERT_FALSE(c.frames.empty());
    CVideoDecode decoder;
    ASSERT_TRUE(decoder.StartDecode(CVideoDecode::kH264, 0));
    AVFrame* picture = nullptr;
    const auto& idr = c.frames[0];
    std::vector<uint8_t> oversized(size_t(CVideoDecode::kMaxAccessUnitBytes) + 1, 0);
    oversized[3] = 1;
    oversized[4] = 0x65;
    EXPECT_EQ(decoder.Decode(oversized.data(), int(oversized.size()), &picture), -1);
    EXPECT_EQ(decoder.TotalErrors(), 1);
    // A P slice with no parameter sets seen yet cannot be decoded.
    EXPECT_EQ(decoder.Decode(c.frames[3].data(), int(c.frames[3].size()), &picture), -1);
    EXPECT_EQ(picture, nullptr);
    // Cut short (ending inside a slice) and scrambled units: whatever the
    // decoder makes of them, it reads only what it was given (the sanitizer
    // watches) and it recovers at the next key frame.
    std::vector<uint8_t> scrambled = idr;
    for (size_t i = 40; i < scrambled.size(); i += 7)
        scrambled[i] ^= 0x5A;
    const std::vector<uint8_t> truncated(idr.begin(), idr.begin() + long(idr.size() / 3));
    const std::vector<uint8_t> startCodeOnly = { 0, 0, 0, 1, 0x65, 0x88 };
    for (const std::vector<uint8_t>* broken :
        std::initializer_list<const std::vector<uint8_t>*> { &truncated, &scrambled, &startCodeOnly })
        decoder.Decode(broken->data(), int(broken->size()), &picture);
    EXPECT_GE(decoder.TotalErrors(), 2);
    const auto& nextIdr = c.frames[10];
    ASSERT_GT(decoder.Decode(nextIdr.data(), int(nextIdr.size()), &picture), 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(pixelNear(picture->data[0][16 * picture->linesize[0] + 16], markerLuma(10), 3));
    EXPECT_EQ(decoder.ErrorCount(), 0) << "consecutive errors reset by a good picture";
}

// A picture the converter reads: a frame of w x h in YUV 4:2:0.
AVFramePtr testFrame(int w, int h, uint8_t y)
{
    AVFramePtr f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f.get(), 0);
    for (int row = 0; row < h; ++row)
        std::memset(f->data[0] + row * f->linesize[0], y, size_t(w));
    for (int p = 1; p < 3; ++p)
        for (int row = 0; row < h / 2; ++row)
            std::memset(f->data[p] + row * f->linesize[p], 128, size_t(w / 2));
    return f;
}

TEST(CSDLDrawYUV, ConvertsOnDemandAndFollowsSizeChanges)
{
    CSDLDrawYUV converter;
    EXPECT_EQ(converter.getYUVFrame(), nullptr) << "nothing set up";
    const AVFramePtr big = testFrame(1280, 720, 100);
    ASSERT_TRUE(converter.initYUV(nullptr, 1280, 720, AV_PIX_FMT_YUV420P, nullptr));
    EXPECT_FALSE(converter.initYUV(nullptr, 1280, 720, AV_PIX_FMT_YUV420P, nullptr)) << "already set up";
    EXPECT_EQ(converter.getYUVFrame(), nullptr) << "no picture yet";
    ASSERT_TRUE(converter.render(big.get(), 1280, 720));
    const CSDLPicture* yuv = converter.getYUVFrame();
    ASSERT_NE(yuv, nullptr);
    EXPECT_EQ(yuv->linesize[0], 1280);
    EXPECT_EQ(yuv->data[1] - yuv->data[0], 1280 * 720) << "planes back to back";
    EXPECT_EQ(yuv->data[2] - yuv->data[1], 640 * 360);
    EXPECT_EQ(yuv->data[0][1280 * 360 + 640], 100);

    // A smaller picture: the loop frees the converter and sets it up anew.
    const AVFramePtr small = testFrame(640, 360, 60);
    converter.freeYUV();
    ASSERT_TRUE(converter.initYUV(nullptr, 640, 360, AV_PIX_FMT_YUV420P, nullptr));
    ASSERT_TRUE(converter.render(small.get(), 640, 360));
    yuv = converter.getYUVFrame();
    ASSERT_NE(yuv, nullptr);
    EXPECT_EQ(av_image_get_buffer_size(AV_PIX_FMT_YUV420P, yuv->width, yuv->height, 1), 640 * 360 * 3 / 2);
    const CSDLPicture* rgb = converter.getRGBFrame();
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->linesize[0], 640 * 3);
    // A picture of another size than the converter's is not read.
    ASSERT_TRUE(converter.render(big.get(), 1280, 720));
    EXPECT_EQ(converter.getYUVFrame(), nullptr);
    EXPECT_EQ(converter.getRGBFrame(), nullptr);
}

using PortDecoding = PortFixture;

TEST_F(PortDecoding, ShowsEveryFrameAsAPictureOfTheRightSize)
{
    feed(0, 20);
    ASSERT_TRUE(kovtest::waitUntil([&] { return events.decodes == 20; }, 10s)) << events.decodes;
    EXPECT_EQ(events.firstMarker, markerLuma(0));
    EXPECT_EQ(events.firstWidth, 640);
    EXPECT_EQ(events.firstHeight, 360);
    ASSERT_TRUE(AVPLAY_DecodeLock(kPort));
    void* data = nullptr;
    int pitch = 0, width = 0, height = 0;
    ASSERT_TRUE(AVPLAY_GetDecodedData(kPort, &data, &pitch, &width, &height));
    const auto* yuv = static_cast<const uint8_t*>(data);
    EXPECT_EQ(pitch, 640);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    EXPECT_TRUE(pixelNear(yuv[16 * pitch + 16], markerLuma(19), 3)) << "the last picture";
    EXPECT_TRUE(pixelNear(yuv[90 * pitch + 320], kTopY, 3));
    EXPECT_TRUE(pixelNear(yuv[270 * pitch + 320], kBottomY, 3));
    const uint8_t* u = yuv + pitch * height;
    const uint8_t* v = u + (pitch / 2) * (height / 2);
    EXPECT_TRUE(pixelNear(u[45 * 320 + 160], kTopU, 4));
    EXPECT_TRUE(pixelNear(v[45 * 320 + 160], kTopV, 4));
    EXPECT_TRUE(pixelNear(u[135 * 320 + 160], kBottomU, 4));
    EXPECT_TRUE(pixelNear(v[135 * 320 + 160], kBottomV, 4));
    // The same picture as the decoder's own planes, each read through its own pitch.
    const uint8_t* planes[3] = {};
    int pitches[3] = {};
    ASSERT_TRUE(AVPLAY_GetDecodedPlanes(kPort, planes, pitches, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    EXPECT_GE(pitches[0], 640);
    EXPECT_GE(pitches[1], 320);
    EXPECT_GE(pitches[2], 320);
    EXPECT_TRUE(pixelNear(planes[0][16 * pitches[0] + 16], markerLuma(19), 3));
    EXPECT_TRUE(pixelNear(planes[0][270 * pitches[0] + 320], kBottomY, 3));
    EXPECT_TRUE(pixelNear(planes[1][45 * pitches[1] + 160], kTopU, 4));
    EXPECT_TRUE(pixelNear(planes[2][45 * pitches[2] + 160], kTopV, 4));
    EXPECT_TRUE(pixelNear(planes[1][135 * pitches[1] + 160], kBottomU, 4));
    EXPECT_TRUE(pixelNear(planes[2][135 * pitches[2] + 160], kBottomV, 4));
    ASSERT_TRUE(AVPLAY_GetSnapData(kPort, &data, &pitch, &width, &height));
    EXPECT_EQ(pitch, 640 * 3);
    ASSERT_TRUE(AVPLAY_DecodeUnLock(kPort));

    // After a stop the port hands out no picture.
    ASSERT_TRUE(AVPLAY_Stop(kPort));
    ASSERT_TRUE(AVPLAY_DecodeLock(kPort));
    EXPECT_FALSE(AVPLAY_GetDecodedData(kPort, &data, &pitch, &width, &height));
    EXPECT_FALSE(AVPLAY_GetDecodedPlanes(kPort, planes, pitches, &width, &height));
    ASSERT_TRUE(AVPLAY_DecodeUnLock(kPort));
}

TEST_F(PortDecoding, AStreamJoinedMidGroupWaitsForTheNextKeyFrame)
{
    feed(5, 20); // P slices 5..9, then the IDR at 10
    ASSERT_TRUE(kovtest::waitUntil([&] { return events.decodes == 10; }, 10s)) << events.decodes;
    EXPECT_EQ(events.firstMarker, markerLuma(10)) << "the first picture shown is the key frame's";
}

// Cameras may put an access-unit delimiter in front of the parameter sets:
// the unit still starts decoding, and P slices behind one still wait.
TEST_F(PortDecoding, KeyFramesAreFoundBehindAnAccessUnitDelimiter)
{
    const std::vector<uint8_t> delimiter = { 0, 0, 0, 1, 0x09, 0xF0 };
    for (size_t i = 5; i < 15; ++i) {
        std::vector<uint8_t> unit = delimiter;
        unit.insert(unit.end(), clip().frames[i].begin(), clip().frames[i].end());
        ASSERT_TRUE(AVPLAY_InputVideoData(kPort, unit.data(), unit.size(), 0));
    }
    ASSERT_TRUE(kovtest::waitUntil([&] { return events.decodes == 5; }, 10s)) << events.decodes;
    EXPECT_EQ(events.firstMarker, markerLuma(10));
}

// Starts `port` on `channel` with `events` receiving its decode (and, with `listen`, its
// listening) callbacks.
bool startPort(CAVDShow& port, int channel, PortEvents& events, bool listen = false)
{
    port.SetChannel(channel);
    events.show = &port;
    return port.Start(nullptr, listen ? &PortEvents::onListen : nullptr, &PortEvents::onDecode, &events);
}

TEST(PortPipeline, PausedPortDecodesWithoutShowingAndDropsAudio)
{
    ASSERT_FALSE(clip().frames.empty());
    CAVDShow port;
    PortEvents events;
    ASSERT_TRUE(startPort(port, 8, events, true));
    port.Pause(true);
    for (size_t i = 0; i < 5; ++i)
        port.DoVideoData(clip().frames[i].data(), clip().frames[i].size(), 0);
    ASSERT_TRUE(kovtest::waitUntil([&] { return port.VideoFramesTaken() == 5; }, 10s));
    EXPECT_EQ(events.decodes, 0);
    ASSERT_TRUE(port.listen(true));
    std::vector<uint8_t> pcm(960, 1);
    for (int i = 0; i < 3; ++i)
        port.DoAudioData(pcm.data(), pcm.size(), 0);
    ASSERT_TRUE(kovtest::waitUntil([&] { return port.AudioChunksTaken() == 3; }, 10s));
    EXPECT_EQ(port.AudioBytesPlayed(), 0u);

    port.Pause(false);
    for (size_t i = 5; i < 10; ++i)
        port.DoVideoData(clip().frames[i].data(), clip().frames[i].size(), 0);
    ASSERT_TRUE(kovtest::waitUntil([&] { return events.decodes == 5; }, 10s));
    EXPECT_EQ(events.firstMarker, markerLuma(5)) << "decoding went on while paused: no wait for a key frame";
    EXPECT_EQ(port.DecodeErrors(), 0);
    EXPECT_TRUE(port.Stop());
    EXPECT_FALSE(port.IsListening()) << "the stop ends listening";
    EXPECT_FALSE(port.IsPause()) << "the stop clears the pause";
}

// Hands a port used without the table the clip's frames [from, to).
void feedPort(CAVDShow& port, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        port.DoVideoData(clip().frames[i].data(), clip().frames[i].size(), 0);
}

// Marker luma of the picture the port hands out for drawing, or -1.
int shownMarker(CAVDShow& port)
{
    port.DecodeLock();
    void* data = nullptr;
    int pitch = 0, width = 0, height = 0;
    const int marker = port.GetDecodedData(&data, &pitch, &width, &height)
        ? static_cast<const uint8_t*>(data)[16 * pitch + 16]
        : -1;
    port.DecodeUnlock();
    return marker;
}

// Units that give no picture (parameter sets sent on their own, a unit the
// decoder rejects) and frames decoded while paused leave the shown picture
// as it was: a redraw in between is not black, nor a picture never announced.
TEST(PortPipeline, ShownPictureStaysUntilTheNextOneIsMadeReady)
{
    const H264Clip& c = clip();
    ASSERT_FALSE(c.frames.empty());
    CAVDShow port;
    PortEvents events;
    ASSERT_TRUE(startPort(port, 10, events));
    feedPort(port, 0, 5);
    ASSERT_TRUE(kovtest::waitUntil([&] { return events.decodes == 5; }, 10s));
    ASSERT_TRUE(pixelNear(shownMarker(port), markerLuma(4), 3));

    // The parameter sets of the first key frame, without its slice.
    const std::vector<uint8_t>& key = c.frames[0];
    size_t slice = 0;
    for (size_t i = 4; i + 4 < key.size() && slice == 0; ++i)
        if (key[i] == 0 && key[i + 1] == 0 && key[i + 2] == 1 && (key[i + 3] & 0x1F) == 5)
            slice = key[i - 1] == 0 ? i - 1 : i;
    ASSERT_GT(slice, 6u);
    const std::vector<uint8_t> parameterSets(key.begin(), key.begin() + static_cast<ptrdiff_t>(slice));
    const std::vector<uint8_t> rejected = { 0, 0, 0, 1, 0x41, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    port.DoVideoData(parameterSets.data(), parameterSets.size(), 0);
    port.DoVideoData(rejected.data(), rejected.size(), 0);
    ASSERT_TRUE(kovtest::waitUntil([&] { return port.VideoFramesTaken() == 7; }, 10s));
    EXPECT_EQ(events.decodes, 5);
    EXPECT_TRUE(pixelNear(shownMarker(port), markerLuma(4), 3)) << shownMarker(port);

    port.Pause(true);
    feedPort(port, 10, 15);
    ASSERT_TRUE(kovtest::waitUntil([&] { return port.VideoFramesTaken() == 12; }, 10s));
    EXPECT_EQ(events.decodes, 5);
    EXPECT_TRUE(pixelNear(shownMarker(port), markerLuma(4), 3)) << "paused: " << shownMarker(port);
    port.Pause(false);
    port.DoVideoData(c.frames[15].data(), c.frames[15].size(), 0);
    ASSERT_TRUE(kovtest::waitUntil([&] { return events.decodes == 6; }, 10s));
    EXPECT_TRUE(pixelNear(shownMarker(port), markerLuma(15), 3));
    EXPECT_TRUE(port.Stop());
    EXPECT_EQ(shownMarker(port), -1);
}

// A stop parks the port's video thread and the next start hands it a fresh run: nothing of the
// last run (its queued frames, picture or callbacks) reaches the new one.
TEST(PortPipeline, AStartAfterAStopRunsAfreshOnTheSameThread)
{
    ASSERT_FALSE(clip().frames.empty());
    CAVDShow port;
    PortEvents first;
    ASSERT_TRUE(startPort(port, 11, first));
    feedPort(port, 0, 8);
    ASSERT_TRUE(kovtest::waitUntil([&] { return first.decodes == 8; }, 10s));
    // Stopped with frames still queued.
    feedPort(port, 8, 20);
    ASSERT_TRUE(port.Stop());
    const int firstDecodes = first.decodes;
    EXPECT_EQ(shownMarker(port), -1);

    PortEvents second;
    second.show = &port;
    const uint64_t taken = port.VideoFramesTaken();
    ASSERT_TRUE(port.Start(nullptr, nullptr, &PortEvents::onDecode, &second));
    EXPECT_EQ(shownMarker(port), -1) << "a picture of the last run";
    // Pictures the last run's queue cannot hold (it held 8..19): a frame of it leaking into this
    // run would show as a first picture other than 0 or as more than five frames taken.
    feedPort(port, 0, 5);
    ASSERT_TRUE(kovtest::waitUntil([&] { return port.VideoFramesTaken() >= taken + 5; }, 10s));
    ASSERT_TRUE(kovtest::waitUntil([&] { return second.decodes == 5; }, 10s)) << second.decodes;
    EXPECT_EQ(port.VideoFramesTaken(), taken + 5);
    EXPECT_EQ(second.firstMarker, markerLuma(0));
    EXPECT_TRUE(pixelNear(shownMarker(port), markerLuma(4), 3));
    EXPECT_EQ(first.decodes, firstDecodes) << "the last run's callback was called";
    ASSERT_TRUE(port.Stop());

    // Starts and stops in a row, the stop often before the thread has seen the start.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(port.Start(nullptr, nullptr, &PortEvents::onDecode, &second));
        ASSERT_TRUE(port.Stop());
    }
    EXPECT_EQ(port.VideoThreadsMade(), 1u);
}

// Joining a stream between its key frames: the frames before the next key frame never reach the
// decoder (without their references each would fail).
TEST(PortPipeline, AJoinBetweenKeyFramesDecodesNothingBeforeTheKeyFrame)
{
    ASSERT_GE(clip().frames.size(), 15u);
    CAVDShow port;
    PortEvents events;
    ASSERT_TRUE(startPort(port, 12, events));
    feedPort(port, 5, 15);
    ASSERT_TRUE(kovtest::waitUntil([&] { return port.VideoFramesTaken() >= 10; }, 10s));
    ASSERT_TRUE(kovtest::waitUntil([&] { return events.decodes == 5; }, 10s)) << events.decodes;
    EXPECT_EQ(events.firstMarker, markerLuma(10));
    EXPECT_EQ(port.DecodeErrors(), 0);
    EXPECT_TRUE(port.Stop());
}

TEST(PortPipeline, TinyAndOversizedFramesAreDroppedSafely)
{
    ASSERT_FALSE(clip().frames.empty());
    CAVDShow port;
    PortEvents events;
    ASSERT_TRUE(startPort(port, 9, events));
    const uint8_t tiny[5] = { 0, 0, 0, 1, 0x65 };
    EXPECT_TRUE(port.DoVideoData(tiny, sizeof tiny, 0));
    std::vector<uint8_t> huge(CAVDShow::kVideoRingBytes, 0);
    EXPECT_TRUE(port.DoVideoData(huge.data(), huge.size(), 0)) << "dropped: larger than the ring";
    port.DoVideoData(clip().frames[0].data(), clip().frames[0].size(), 0);
    ASSERT_TRUE(kovtest::waitUntil([&] { return events.decodes == 1; }, 10s));
    EXPECT_EQ(port.VideoFramesTaken(), 2u) << "the tiny frame and the key frame";
    EXPECT_EQ(events.firstMarker, markerLuma(0));
}

} // namespace
