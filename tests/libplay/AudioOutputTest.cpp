// Audio through the dummy SDL driver: the output plays each chunk to the end,
// a listening port plays PCM and AAC, and the AAC decoder reports the PCM
// length of what it decoded.

#include "libplay/AVPlay.h"
#include "libplay/CAVDShow.h"
#include "libplay/CFaaddec.h"
#include "libplay/CPlayAudio.h"
#include "tests/libplay/fixtures/MediaClips.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

std::vector<uint8_t> tone(size_t bytes)
{
    std::vector<uint8_t> pcm(bytes);
    // Repeatable, mostly non-zero bytes from 0 to 127: byte 10 is 130 & 0x7F, which is 2.
    for (size_t i = 0; i < bytes; ++i)
        pcm[i] = uint8_t((i * 13) & 0x7F);
    return pcm;
}

class AudioOutput : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test plays without the audio subsystem.
    // SDL counts these calls, so each init needs its own quit.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
};

TEST_F(AudioOutput, PlayReturnsOnceTheDeviceTookTheWholeChunk)
{
    CPlayAudio out;
    ASSERT_TRUE(out.Start(1, 8000, 16, 480));
    EXPECT_FALSE(out.Start(1, 8000, 16, 480)) << "already open";
    const auto pcm = tone(960);
    // The counter belongs to the class and keeps what earlier tests played, so only the difference
    // counts. BytesPlayed() is asked of this one output.
    const uint64_t before = CPlayAudio::BytesConsumed();
    out.Play(pcm.data(), long(pcm.size()));
    // Checked with no wait in between: Play() has to block until the device has taken all 960
    // bytes.
    EXPECT_EQ(CPlayAudio::BytesConsumed() - before, 960u);
    EXPECT_EQ(out.BytesPlayed(), 960u);
    out.Stop();
    EXPECT_FALSE(out.IsStart());
    out.Play(pcm.data(), long(pcm.size()));
    EXPECT_EQ(CPlayAudio::BytesConsumed() - before, 960u) << "a closed output drops the chunk";
}

TEST_F(AudioOutput, AnImpossibleFormatDoesNotOpen)
{
    CPlayAudio out;
    // Each call puts a zero into one argument of the format that opens in the test above, so the
    // refusal can only come from that argument.
    EXPECT_FALSE(out.Start(0, 8000, 16, 480));
    EXPECT_FALSE(out.Start(1, 0, 16, 480));
    EXPECT_FALSE(out.IsStart());
}

TEST(CFaaddec, ReportsSixteenBitBytesOverAllChannels)
{
    struct Case {
        int channels;
        long bytes; // 1024 samples per channel, 2 bytes each
    };
    for (const Case c : { Case { 1, 2048 }, Case { 2, 4096 } }) {
        SCOPED_TRACE(c.channels);
        const auto frames = mediaclips::makeAacFrames(12, 8000, c.channels);
        ASSERT_EQ(frames.size(), 12u);
        // One decoder takes all frames of a case in order, since AAC decoding carries state from
        // frame to frame. Each case gets a new one.
        CFaaddec aac;
        aac.setOutputChannels(c.channels);
        std::vector<uint8_t> out(CFaaddec::kOutputBytes);
        int decoded = 0;
        for (const auto& f : frames) {
            const long n = aac.decoder(f.data(), long(f.size()), out.data());
            // A frame may give no PCM while the decoder gets going. Up to two of the twelve may do
            // so, but a frame that gives output must give the full length.
            if (n > 0) {
                EXPECT_EQ(n, c.bytes);
                ++decoded;
            }
        }
        EXPECT_GE(decoded, 10);
        EXPECT_EQ(aac.sampleRate(), 8000u) << "no implicit up-sampling: the output's rate stays right";
    }
}

TEST(CFaaddec, RefusesShortAndBrokenChunks)
{
    CFaaddec aac;
    std::vector<uint8_t> out(CFaaddec::kOutputBytes);
    const uint8_t four[4] = { 0xFF, 0xF1, 0x6C, 0x40 };
    EXPECT_EQ(aac.decoder(four, 4, out.data()), -1);
    // Far longer than the four bytes above, so here the content has to cause the refusal, not the
    // length.
    std::vector<uint8_t> noise(300, 0x33);
    EXPECT_EQ(aac.decoder(noise.data(), long(noise.size()), out.data()), -1);
}

class ListeningPort : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AVPLAY_Init()); }
    void TearDown() override { AVPLAY_Cleanup(); }
};

TEST_F(ListeningPort, PcmOnANeverStartedPortIsHeard)
{
    ASSERT_TRUE(AVPLAY_Listen(SD_PLAYBACK_AUDIO_PORT, true));
    const auto pcm = tone(960);
    const uint64_t before = CPlayAudio::BytesConsumed();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(AVPLAY_InputAudioData(SD_PLAYBACK_AUDIO_PORT, pcm.data(), pcm.size(), 0));
    // Input returns before the device has taken the bytes, so the test waits for the counter to
    // reach 4 * 960 = 3840.
    EXPECT_TRUE(kovtest::waitUntil([&] { return CPlayAudio::BytesConsumed() - before == 4 * 960; }, 10s))
        << CPlayAudio::BytesConsumed() - before;
    ASSERT_TRUE(AVPLAY_Listen(SD_PLAYBACK_AUDIO_PORT, false));
    // Not listening any more: chunks are dropped.
    AVPLAY_InputAudioData(SD_PLAYBACK_AUDIO_PORT, pcm.data(), pcm.size(), 0);
    EXPECT_EQ(CPlayAudio::BytesConsumed() - before, 4u * 960u);
}

// Drives a CAVDShow directly, without the port table, so it needs no AVPLAY_Init().
TEST(ListeningPortCodec, AacIsDecodedAndOtherCodecsDropped)
{
    struct Case {
        long codec;
        uint64_t bytesPerChunk;
    };
    const auto frames = mediaclips::makeAacFrames(6, 8000, 1);
    ASSERT_EQ(frames.size(), 6u);
    for (const Case c : { Case { 1, 2048 }, Case { 2, 0 } }) {
        SCOPED_TRACE(c.codec);
        CAVDShow port;
        ASSERT_TRUE(port.setAudio(c.codec, 1, 8000, 16, 1024));
        ASSERT_TRUE(port.listen(true));
        ASSERT_TRUE(port.IsListening());
        for (const auto& f : frames)
            ASSERT_TRUE(port.DoAudioData(f.data(), f.size(), 0));
        // Waits for chunks, not bytes: with codec 2 no byte is ever played, so only the chunk
        // count shows that the port has dealt with all six.
        ASSERT_TRUE(kovtest::waitUntil([&] { return port.AudioChunksTaken() == frames.size(); }, 10s));
        // faad2 may hold back the first frame; every later one plays 2048 bytes.
        EXPECT_GE(port.AudioBytesPlayed(), (frames.size() - 1) * c.bytesPerChunk);
        // For codec 1 the bounds are 5 * 2048 = 10240 and 6 * 2048 = 12288. For codec 2 both are
        // 0, so a single played byte fails the case.
        EXPECT_LE(port.AudioBytesPlayed(), frames.size() * c.bytesPerChunk);
        // Ends listening while the port still exists; it is destroyed at the end of each pass.
        ASSERT_TRUE(port.listen(false));
    }
}

} // namespace
