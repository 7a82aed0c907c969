// Pacing of a port's video loop, run against a fake clock: pictures follow
// the arrival rhythm, a backlog is caught up within the allowed depth, and
// the depth follows how bursty arrivals are.

#include "libplay/CAVGQueue.h"
#include "libplay/CVideoPacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Sleeps in whole milliseconds, as SDL_Delay does.
struct FakeClock {
    double now = 0;
    double sleep(double seconds)
    {
        if (seconds < 1e-6)
            return 0;
        const double slept = std::floor(seconds * 1000.0) / 1000.0;
        now += slept;
        return slept;
    }
};

constexpr double kFrame = 0.040;
constexpr double kDecode = 0.002;

// Runs the video loop's schedule for frames arriving at `arrivals` (seconds,
// also their stamps, as in real-time play) and answers when each was shown.
std::vector<double> showTimes(const std::vector<double>& arrivals, bool realtime = true)
{
    FakeClock clock;
    CVideoPacer pacer([&clock] { return clock.now; });
    std::vector<double> shown;
    size_t next = 0;
    while (next < arrivals.size()) {
        size_t waiting = 0;
        while (next + waiting < arrivals.size() && arrivals[next + waiting] <= clock.now)
            ++waiting;
        if (waiting == 0) {
            clock.sleep(0.01);
            pacer.Idle();
            continue;
        }
        for (size_t i = 0; i < waiting; ++i) {
            const double interval = pacer.Interval();
            const double ts = arrivals[next++];
            clock.now += kDecode;
            shown.push_back(clock.now);
            pacer.Slept(clock.sleep(pacer.FrameDone(ts, interval, kDecode, waiting, realtime)));
        }
    }
    return shown;
}

TEST(VideoPacer, SteadyArrivalsAreShownAtTheirRhythm)
{
    std::vector<double> arrivals;
    for (int i = 0; i < 300; ++i)
        arrivals.push_back(0.5 + i * kFrame);
    const auto shown = showTimes(arrivals);
    ASSERT_EQ(shown.size(), arrivals.size());
    double sum = 0;
    for (size_t i = 200; i < shown.size(); ++i) {
        const double gap = shown[i] - shown[i - 1];
        sum += gap;
        EXPECT_NEAR(gap, kFrame, 0.012) << "picture " << i;
        EXPECT_LT(shown[i] - arrivals[i], kFrame) << "picture " << i << " shown late";
    }
    EXPECT_NEAR(sum / 100.0, kFrame, 0.002);
}

// A loop that fell behind finds 20 frames stamped 40 ms apart waiting.
struct BacklogCase {
    const char* name;
    bool realtime;
    bool autoDepth;
    double expectIntervals;
};

void PrintTo(const BacklogCase& c, std::ostream* os) { *os << c.name; }

class VideoPacerBacklog : public ::testing::TestWithParam<BacklogCase> { };

TEST_P(VideoPacerBacklog, BatchTakesAllowedDepthIntervals)
{
    const BacklogCase& c = GetParam();
    FakeClock clock;
    CVideoPacer pacer([&clock] { return clock.now; });
    pacer.SetAutoDepth(c.autoDepth);
    double ts = 1.0;
    for (int i = 0; i < 100; ++i, ts += kFrame) {
        const double interval = pacer.Interval();
        pacer.Slept(clock.sleep(pacer.FrameDone(ts, interval, kDecode, 1, c.realtime)));
        pacer.Idle();
    }
    ASSERT_NEAR(pacer.Interval(), kFrame, 1e-9);
    const double begin = clock.now;
    for (int i = 0; i < 20; ++i, ts += kFrame) {
        const double interval = pacer.Interval();
        clock.now += kDecode;
        pacer.Slept(clock.sleep(pacer.FrameDone(ts, interval, kDecode, 20, c.realtime)));
    }
    EXPECT_NEAR((clock.now - begin) / kFrame, c.expectIntervals, 0.6);
}

INSTANTIATE_TEST_SUITE_P(Pacing, VideoPacerBacklog,
    ::testing::Values(BacklogCase { "RealtimeCatchesUpWithinDepth7", true, false, 7.0 },
        BacklogCase { "TimestampPlayShowsEveryInterval", false, false, 20.0 }),
    [](const ::testing::TestParamInfo<BacklogCase>& info) { return std::string(info.param.name); });

TEST(VideoPacer, AllowedDepthFollowsBurstiness)
{
    FakeClock clock;
    CVideoPacer pacer([&clock] { return clock.now; });
    auto play = [&](const std::vector<double>& gaps, int repeats, double& ts) {
        for (int r = 0; r < repeats; ++r) {
            for (double gap : gaps) {
                ts += gap;
                clock.now = ts;
                pacer.FrameDone(ts, pacer.Interval(), 0, 1, true);
            }
        }
    };
    double ts = 1.0;
    play({ kFrame }, 800, ts); // 32 s of even arrivals: ten 2 s windows
    EXPECT_EQ(pacer.AllowedDepth(), 2) << "peak / average + 1 for an even stream";
    // Every tenth frame comes 400 ms late: the depth grows with the peaks.
    std::vector<double> bursty(9, kFrame);
    bursty.push_back(0.4);
    play(bursty, 80, ts);
    EXPECT_GE(pacer.AllowedDepth(), 5);
}

TEST(CAVGQueue, AveragesTheLastN)
{
    CAVGQueue q(3);
    EXPECT_DOUBLE_EQ(q.GetAVGQ(), 0.0);
    q.En_Queue(1);
    q.En_Queue(2);
    EXPECT_DOUBLE_EQ(q.GetAVGQ(), 1.5);
    q.En_Queue(3);
    q.En_Queue(10);
    EXPECT_DOUBLE_EQ(q.GetAVGQ(), 5.0) << "(2 + 3 + 10) / 3";
    q.SetQueueCount(0);
    EXPECT_DOUBLE_EQ(q.GetAVGQ(), 5.0) << "a window of 0 is ignored";
    q.Release();
    q.En_Queue(4);
    EXPECT_DOUBLE_EQ(q.GetAVGQ(), 0.0) << "no slots after Release";
}

} // namespace
