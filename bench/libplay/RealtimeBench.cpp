// Paced real-time play: 64 ports at 25 frames a second each, their frames
// arriving at staggered moments as from 64 cameras. Prints the p99 delay from
// AVPLAY_InputVideoData to the decode callback, and the resident memory each
// started port adds. First the same ports stand idle, started with nothing
// arriving and one of them listened to: the wake-ups a second of their video
// and audio threads, as the kernel counts them (sleeps of the threads' own).

#include "bench/libplay/BenchSupport.h"
#include "libplay/AVPlay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace benchsupport;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPorts = 64;
constexpr double kFps = 25.0;
constexpr int kFrames = 250; // 10 s per port
constexpr int kWarmupFrames = 25; // the first second is not counted
constexpr auto kIdleSettle = std::chrono::milliseconds(200); // the threads reach their first wait
constexpr double kIdleSeconds = 2.0;

struct PortTimes {
    std::vector<Clock::time_point> fed = std::vector<Clock::time_point>(kFrames);
    std::atomic<int> fedCount { 0 };
    std::atomic<int> decoded { 0 };
    std::mutex mutex;
    std::vector<double> delaysMs;
};

void onDecode(int, void* user)
{
    auto* t = static_cast<PortTimes*>(user);
    const int k = t->decoded++;
    if (k >= t->fedCount.load() || k >= kFrames)
        return;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t->fed[size_t(k)]).count();
    if (k >= kWarmupFrames) {
        std::lock_guard lock(t->mutex);
        t->delaysMs.push_back(ms);
    }
}

} // namespace

int main()
{
    const auto clip = cameraClip();
    if (clip.frames.empty()) {
        std::fprintf(stderr, "no H.264 encoder\n");
        return 1;
    }
    AVPLAY_Init();
    std::vector<PortTimes> times(kPorts);
    const double rssBefore = residentMiB();
    for (int p = 0; p < kPorts; ++p) {
        AVPLAY_SetPlayType(p, AVPLAY_PLAYTYPE_REALTIME);
        AVPLAY_Play(p, nullptr, nullptr, &onDecode, &times[size_t(p)]);
    }
    AVPLAY_Listen(0, true);
    std::this_thread::sleep_for(kIdleSettle);
    const ThreadSleeps video0 = threadSleeps("avplay-video");
    const ThreadSleeps audio0 = threadSleeps("avplay-audio");
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
    const ThreadSleeps video1 = threadSleeps("avplay-video");
    const ThreadSleeps audio1 = threadSleeps("avplay-audio");
    AVPLAY_Listen(0, false);
    if (video1.threads != kPorts || audio1.threads != 1) {
        std::fprintf(stderr, "found %ld video and %ld audio threads\n", video1.threads, audio1.threads);
        return 1;
    }
    const double idleWakeups
        = double(video1.sleeps - video0.sleeps + audio1.sleeps - audio0.sleeps) / kIdleSeconds;
    // One feeder, frames due at staggered phases: port p at (k + p / 64) / 25 s.
    const auto begin = Clock::now() + std::chrono::milliseconds(100);
    const auto period = std::chrono::duration<double>(1.0 / kFps);
    for (int k = 0; k < kFrames; ++k) {
        for (int p = 0; p < kPorts; ++p) {
            const auto due
                = begin + std::chrono::duration_cast<Clock::duration>(period * (k + double(p) / kPorts));
            std::this_thread::sleep_until(due);
            PortTimes& t = times[size_t(p)];
            const auto& f = clip.frames[size_t(k) % clip.frames.size()];
            t.fed[size_t(k)] = Clock::now();
            t.fedCount = k + 1;
            AVPLAY_InputVideoData(p, f.data(), f.size(), 0);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double rssAfter = residentMiB();
    std::vector<double> all;
    long decoded = 0;
    for (auto& t : times) {
        std::lock_guard lock(t.mutex);
        all.insert(all.end(), t.delaysMs.begin(), t.delaysMs.end());
        decoded += t.decoded.load();
    }
    // Ports still playing, as when the grid closes: a stop must not wait out
    // the pacer's sleep.
    for (int p = 0; p < kPorts; ++p)
        AVPLAY_InputVideoData(p, clip.frames[0].data(), clip.frames[0].size(), 0);
    const double stop0 = wallSeconds();
    for (int p = 0; p < kPorts; ++p)
        AVPLAY_Stop(p);
    const double stopMs = (wallSeconds() - stop0) * 1000.0;
    AVPLAY_Cleanup();
    std::sort(all.begin(), all.end());
    auto pct
        = [&](double q) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(q * all.size()))]; };
    std::printf("idle64_wakeups_per_s: %.1f\n", idleWakeups);
    std::printf("realtime64_latency_p50_ms: %.2f\n", pct(0.50));
    std::printf("realtime64_latency_p99_ms: %.2f\n", pct(0.99));
    std::printf("realtime64_pictures_shown_ratio: %.4f\n", double(decoded) / double(kPorts * kFrames));
    std::printf("port_rss_mib: %.2f\n", (rssAfter - rssBefore) / kPorts);
    std::printf("stop64_ms: %.2f\n", stopMs);
    return 0;
}
