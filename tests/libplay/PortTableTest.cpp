// The port table of the media engine: initialisation, port numbers, the
// free-port search, start and stop rules, and exclusive listening with its
// callbacks in order.

#include "libplay/AVPlay.h"
#include "tests/libplay/fixtures/PortEvents.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

using mediaclips::PortEvents;

namespace {

class PortTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AVPLAY_Init()); }
    void TearDown() override { AVPLAY_Cleanup(); }

    // Passes the collector as the last argument, the one handed back to the callbacks. Ports may
    // share a collector, because each entry of the listen log carries the port number next to the
    // on or off flag.
    bool play(int port, PortEvents& events)
    {
        return AVPLAY_Play(port, nullptr, &PortEvents::onListen, &PortEvents::onDecode, &events);
    }

    // Outlive the table's cleanup, which still reports to them.
    PortEvents events;
    PortEvents second;
    // One collector for each port, for the test that starts them all.
    std::vector<PortEvents> many { size_t(AVPLAY_MAX_PORT) };
};

struct PortCall {
    const char* name;
    std::function<bool(int)> call;
};

// Wraps the calls that take a port number into one signature, so a test can loop over them and
// name the one that failed. The other arguments are filled in here, and the port is left to the
// caller.
std::vector<PortCall> everyPortCall()
{
    // Static because the lambdas use it after this function has returned.
    static char byte[8] = { 0, 0, 0, 1, 0x65, 0, 0, 0 };
    return {
        { "Play", [](int p) { return AVPLAY_Play(p, nullptr, nullptr, nullptr, nullptr); } },
        { "Stop", [](int p) { return AVPLAY_Stop(p); } },
        { "Pause", [](int p) { return AVPLAY_Pause(p, true); } },
        { "SetPlayType", [](int p) { return AVPLAY_SetPlayType(p, AVPLAY_PLAYTYPE_REALTIME); } },
        { "InputVideoData", [](int p) { return AVPLAY_InputVideoData(p, byte, sizeof byte, 0); } },
        { "InputAudioData", [](int p) { return AVPLAY_InputAudioData(p, byte, sizeof byte, 0); } },
        { "Listen", [](int p) { return AVPLAY_Listen(p, true); } },
        { "SetAudio", [](int p) { return AVPLAY_SetAudio(p, 0, 1, 8000, 16, 480); } },
        { "DecodeLock", [](int p) { return AVPLAY_DecodeLock(p); } },
        { "DecodeUnLock", [](int p) { return AVPLAY_DecodeUnLock(p); } },
        { "GetDecodedData",
            [](int p) {
                void* d;
                int a, b, c;
                return AVPLAY_GetDecodedData(p, &d, &a, &b, &c);
            } },
        { "GetDecodedPlanes",
            [](int p) {
                const uint8_t* planes[3];
                int pitches[3], w, h;
                return AVPLAY_GetDecodedPlanes(p, planes, pitches, &w, &h);
            } },
        { "GetSnapData",
            [](int p) {
                void* d;
                int a, b, c;
                return AVPLAY_GetSnapData(p, &d, &a, &b, &c);
            } },
    };
}

TEST(PortTableLifecycle, InitOnceCleanupOnce)
{
    EXPECT_EQ(AVPLAY_FreePort(), AVPLAY_NO_PORT) << "before AVPLAY_Init";
    // Port 0 is a valid number once the table exists, so these refusals come from the missing init
    // alone.
    for (const auto& c : everyPortCall())
        EXPECT_FALSE(c.call(0)) << c.name << " before AVPLAY_Init";
    EXPECT_FALSE(AVPLAY_Cleanup());
    ASSERT_TRUE(AVPLAY_Init());
    // The refused init does not count as a second one: a single cleanup below ends the engine, and
    // the next cleanup returns false.
    EXPECT_FALSE(AVPLAY_Init()) << "second init";
    EXPECT_EQ(AVPLAY_FreePort(), 0);
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "the layers draw with OpenGL, not SDL";
    EXPECT_TRUE(AVPLAY_Cleanup());
    EXPECT_FALSE(AVPLAY_Cleanup());
    // The table can be built again after a cleanup.
    ASSERT_TRUE(AVPLAY_Init());
    EXPECT_TRUE(AVPLAY_Stop(299));
    EXPECT_TRUE(AVPLAY_Cleanup());
}

TEST_F(PortTable, PortsOutOfRangeAreRefused)
{
    // Valid ports run from 0 to AVPLAY_MAX_PORT - 1, so the first value is the nearest one past
    // the end. The fixture has built the table, so only the number can cause the refusal.
    for (int port : { AVPLAY_MAX_PORT, AVPLAY_NO_PORT, -300, 1 << 30 }) {
        for (const auto& c : everyPortCall())
            EXPECT_FALSE(c.call(port)) << c.name << " with port " << port;
    }
}

TEST_F(PortTable, FreePortIsTheLowestNotStarted)
{
    ASSERT_TRUE(play(0, events));
    ASSERT_TRUE(play(1, events));
    EXPECT_EQ(AVPLAY_FreePort(), 2);
    // Port 1 stays started, so getting 0 next shows that the search begins at the bottom again and
    // does not go on from the last port handed out.
    EXPECT_TRUE(AVPLAY_Stop(0));
    EXPECT_EQ(AVPLAY_FreePort(), 0);
    // Listening alone does not take a port.
    AVPLAY_Listen(0, true);
    EXPECT_EQ(AVPLAY_FreePort(), 0);
}

TEST_F(PortTable, EveryPortStartedLeavesNoFreePort)
{
    for (int port = 0; port < AVPLAY_MAX_PORT; ++port)
        ASSERT_TRUE(play(port, many[size_t(port)])) << port;
    EXPECT_EQ(AVPLAY_FreePort(), AVPLAY_NO_PORT);
    // With all other ports started, the one stopped here is the only possible answer.
    AVPLAY_Stop(SD_PLAYBACK_AUDIO_PORT);
    EXPECT_EQ(AVPLAY_FreePort(), SD_PLAYBACK_AUDIO_PORT) << "port 290 is handed out like any other";
}

TEST_F(PortTable, PlayOnAStartedPortKeepsItsCallbacks)
{
    ASSERT_TRUE(play(4, events));
    EXPECT_FALSE(play(4, second));
    // Listening triggers a callback, which shows whose collector is registered: the first one gets
    // port 4 switched on, the refused one gets nothing.
    AVPLAY_Listen(4, true);
    EXPECT_EQ(events.listenLog(), (std::vector<std::pair<int, int>> { { 4, 1 } }));
    EXPECT_TRUE(second.listenLog().empty());
}

TEST_F(PortTable, StopOfANeverStartedPortIsFine)
{
    EXPECT_TRUE(AVPLAY_Stop(17));
    EXPECT_TRUE(AVPLAY_Stop(17));
    EXPECT_EQ(AVPLAY_FreePort(), 0);
}

TEST_F(PortTable, InputAcceptsDataAndRefusesEmptyOrOversized)
{
    unsigned char frame[64] = { 0, 0, 0, 1, 0x65 };
    // True means that the arguments were accepted, not that anything is decoded: a port that is
    // not started drops the frame and still returns true.
    EXPECT_TRUE(AVPLAY_InputVideoData(3, frame, sizeof frame, 0)) << "dropped, port not started";
    EXPECT_FALSE(AVPLAY_InputVideoData(3, nullptr, sizeof frame, 0));
    EXPECT_FALSE(AVPLAY_InputVideoData(3, frame, 0, 0));
    // One byte over the limit, so the same buffer serves both sides of it: passed with
    // AVPLAY_MAX_AUDIO_CHUNK it is accepted, passed with its full size it is refused.
    std::vector<unsigned char> chunk(AVPLAY_MAX_AUDIO_CHUNK + 1);
    EXPECT_TRUE(AVPLAY_InputAudioData(3, chunk.data(), AVPLAY_MAX_AUDIO_CHUNK, 0))
        << "dropped, not listening";
    EXPECT_FALSE(AVPLAY_InputAudioData(3, chunk.data(), chunk.size(), 0))
        << "a chunk larger than the audio thread's buffer would block the audio ring";
    EXPECT_FALSE(AVPLAY_InputAudioData(3, nullptr, 10, 0));
    EXPECT_FALSE(AVPLAY_InputAudioData(3, chunk.data(), 0, 0));
}

TEST_F(PortTable, NoPictureBeforeTheFirstDecode)
{
    ASSERT_TRUE(play(0, events));
    void* data = nullptr;
    int pitch = 0, width = 0, height = 0;
    // Lock and unlock frame the reads of the picture. Both must succeed on a started port that has
    // no picture yet; only the getters report that it is missing.
    ASSERT_TRUE(AVPLAY_DecodeLock(0));
    EXPECT_FALSE(AVPLAY_GetDecodedData(0, &data, &pitch, &width, &height));
    EXPECT_FALSE(AVPLAY_GetSnapData(0, &data, &pitch, &width, &height));
    ASSERT_TRUE(AVPLAY_DecodeUnLock(0));
}

TEST_F(PortTable, ListeningIsExclusiveWithCallbacksInOrder)
{
    ASSERT_TRUE(play(3, events));
    ASSERT_TRUE(play(5, events));
    ASSERT_TRUE(AVPLAY_Listen(3, true));
    ASSERT_TRUE(AVPLAY_Listen(5, true));
    ASSERT_TRUE(AVPLAY_Listen(5, true)) << "again on the port that listens";
    ASSERT_TRUE(AVPLAY_Listen(5, false));
    ASSERT_TRUE(AVPLAY_Listen(5, false)) << "off twice reports once";
    // Switching to port 5 first reports 3 off, then 5 on. Listening again on 5 restarts it, which
    // logs 5 off and 5 on. The first switch-off gives the last entry and the second adds none.
    const std::vector<std::pair<int, int>> expected
        = { { 3, 1 }, { 3, 0 }, { 5, 1 }, { 5, 0 }, { 5, 1 }, { 5, 0 } };
    EXPECT_EQ(events.listenLog(), expected);
}

TEST_F(PortTable, StopSwitchesListeningOffStartedOrNot)
{
    ASSERT_TRUE(play(7, events));
    ASSERT_TRUE(AVPLAY_Listen(7, true));
    ASSERT_TRUE(AVPLAY_Stop(7));
    // Stopped now (callbacks kept): listening on again, then a stop of the
    // port that is not started still ends it.
    ASSERT_TRUE(AVPLAY_Listen(7, true));
    ASSERT_TRUE(AVPLAY_Stop(7));
    // Each stop adds an off entry. The second pair arrives without another Play, through the
    // callbacks registered at the start.
    const std::vector<std::pair<int, int>> expected = { { 7, 1 }, { 7, 0 }, { 7, 1 }, { 7, 0 } };
    EXPECT_EQ(events.listenLog(), expected);
}

// Calls init and cleanup itself, so it does not use the fixture, whose own init would make the
// first one here fail.
TEST(PortTableLifecycle, CleanupEndsTheAudioOfAListeningPortThatNeverStarted)
{
    ASSERT_TRUE(AVPLAY_Init());
    ASSERT_TRUE(AVPLAY_Listen(SD_PLAYBACK_AUDIO_PORT, true));
    std::vector<unsigned char> pcm(960, 0);
    // Cleanup follows without waiting for these chunks, so it may meet an audio thread that is
    // still playing.
    for (int i = 0; i < 4; ++i)
        AVPLAY_InputAudioData(SD_PLAYBACK_AUDIO_PORT, pcm.data(), pcm.size(), 0);
    // An audio thread left behind would run on the destroyed port.
    EXPECT_TRUE(AVPLAY_Cleanup());
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
    // The same port must be able to listen again in a new table, so nothing of the first round may
    // still hold the audio output.
    ASSERT_TRUE(AVPLAY_Init());
    EXPECT_TRUE(AVPLAY_Listen(SD_PLAYBACK_AUDIO_PORT, true));
    EXPECT_TRUE(AVPLAY_Cleanup());
}

} // namespace
