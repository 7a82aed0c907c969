// Processor time per decoded frame through the playback ports (1, 16 and 64
// at once, fed as fast as they take frames) against a bare libavcodec loop
// over the same frames with the same decoder settings, in one run.

#include "bench/libplay/BareDecode.h"
#include "bench/libplay/BenchSupport.h"
#include "libplay/AVPlay.h"
#include "libplay/CVideoDecode.h"
#include "platform/ffmpeg/FFmpegPtr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace benchsupport;

namespace {

constexpr int kFramesPerPort = 600;
// Frames a feeder lets wait in a port before it waits itself.
constexpr int kInFlight = 6;

const CameraClip& clip()
{
    static const CameraClip c = cameraClip();
    return c;
}

double bareCpuPerFrame(int streams)
{
    return benchsupport::bareCpuPerFrame(clip().frames, streams, kFramesPerPort);
}

struct PortCount {
    std::atomic<long> decoded { 0 };
};

void onDecode(int, void* user) { ++static_cast<PortCount*>(user)->decoded; }

double engineCpuPerFrame(int ports)
{
    std::vector<PortCount> counts(static_cast<size_t>(ports));
    for (int p = 0; p < ports; ++p)
        AVPLAY_Play(p, nullptr, nullptr, &onDecode, &counts[size_t(p)]);
    const double cpu0 = processCpu();
    // One feeder for every port, as the gateway's delivery thread would be:
    // each port gets its next frame as soon as fewer than kInFlight wait.
    std::vector<int> fed(static_cast<size_t>(ports), 0);
    for (bool done = false; !done;) {
        done = true;
        bool progress = false;
        for (int p = 0; p < ports; ++p) {
            PortCount& c = counts[size_t(p)];
            int& i = fed[size_t(p)];
            if (c.decoded.load() < kFramesPerPort)
                done = false;
            while (i < kFramesPerPort && i - c.decoded.load() < kInFlight) {
                const auto& f = clip().frames[size_t(i) % clip().frames.size()];
                // Time stamp 0 throughout: no pacing, the port decodes as fast as it can.
                AVPLAY_InputVideoData(p, f.data(), f.size(), 0);
                ++i;
                progress = true;
            }
        }
        if (!progress && !done)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double cpu = processCpu() - cpu0;
    long total = 0;
    for (auto& c : counts)
        total += c.decoded.load();
    for (int p = 0; p < ports; ++p)
        AVPLAY_Stop(p);
    return cpu / double(total);
}

} // namespace

int main()
{
    if (clip().frames.empty()) {
        std::fprintf(stderr, "no H.264 encoder\n");
        return 1;
    }
    AVPLAY_Init();
    for (int ports : { 1, 16, 64 }) {
        // Two rounds each, the better one counted: other work on the machine
        // only ever adds time.
        double bare = 1e9, engine = 1e9;
        for (int round = 0; round < 2; ++round) {
            bare = std::min(bare, bareCpuPerFrame(ports));
            engine = std::min(engine, engineCpuPerFrame(ports));
        }
        std::printf("decode%d_bare_cpu_ms_per_frame: %.4f\n", ports, bare * 1000.0);
        std::printf("decode%d_engine_cpu_ms_per_frame: %.4f\n", ports, engine * 1000.0);
        std::printf("decode%d_cpu_ratio: %.3f\n", ports, engine / bare);
    }
    AVPLAY_Cleanup();
    return 0;
}
