// The SD-card playback stream's pacing over a scripted camera that has every
// picture ready at once (so only the stream's own waits set the pace), on the
// real monotonic clock:
//   sd_pacing_error_ms_p99: how far each picture of a 25-frames-a-second file
//     comes from its due time (start + n x 40 ms), 99th percentile (goal 10);
//   sd_requests_per_s_at_end: picture requests a second once the file has no
//     more pictures (goal 110 or less: the stream waits 10 ms after each miss);
//   sd_seek_to_picture_ms: from a seek to the first picture counted from the
//     seek's frame (goal 100).

#include "playback/SdPlaybackStream.h"
#include "playback/SdPlaybackStreamCB.h"

#include "gateway/TarvexApi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kFrames = 250;
constexpr int kMs = 10000;
constexpr int kWidth = 64;
constexpr int kHeight = 36;

std::atomic<bool> g_picturesLeft { true };
std::atomic<long> g_pictureRequests { 0 };
std::atomic<bool> g_startWaiting { false };

TVX_BOOL scripted(TVX_HANDLE, int code, void* param)
{
    static thread_local std::vector<char> picture;
    auto* block = static_cast<NetConfigParam*>(param);
    switch (code) {
    case NET_CFG_SD_PLAY:
        g_startWaiting = true;
        return TVX_TRUE;
    case NET_CFG_SD_MESSAGE: {
        if (!g_startWaiting.exchange(false))
            return TVX_FALSE;
        auto* message = static_cast<SdPlayMessage*>(block->slot[0]);
        message->code = SD_PLAY_MSG_START_RESULT;
        const StartPlayResultMsg result { 0, kWidth, kHeight, kFrames, kMs, {} };
        std::memcpy(message->payload, &result, sizeof result);
        return TVX_TRUE;
    }
    case NET_CFG_SD_VIDEO_FRAME:
        ++g_pictureRequests;
        if (!g_picturesLeft.load())
            return TVX_FALSE;
        picture.assign(SD_PLAY_FRAME_DATA_OFFSET + kWidth * kHeight * 3 / 2, 0);
        reinterpret_cast<SdPlayFrame*>(picture.data())->length = kWidth * kHeight * 3 / 2;
        *static_cast<SdPlayFrame**>(block->slot[0]) = reinterpret_cast<SdPlayFrame*>(picture.data());
        return TVX_TRUE;
    case NET_CFG_SD_AUDIO_FRAME:
        return TVX_FALSE;
    default:
        return TVX_TRUE;
    }
}

class Arrivals final : public SdPlaybackStreamCB {
public:
    void onPlayResult(int) override { }
    void onVideoData(char*, int, int, int) override
    {
        std::lock_guard lock(m_lock);
        m_times.push_back(Clock::now());
    }
    void onAudioData(char*, int) override { }
    std::vector<Clock::time_point> times()
    {
        std::lock_guard lock(m_lock);
        return m_times;
    }
    void clear()
    {
        std::lock_guard lock(m_lock);
        m_times.clear();
    }

private:
    std::mutex m_lock;
    std::vector<Clock::time_point> m_times;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - 1)];
}

} // namespace

int main()
{
    TarvexApi api = TarvexApi::real();
    api.netGetConfig = scripted;
    TarvexApi::ScopedOverride scripted(api);

    Arrivals arrivals;
    SdPlaybackStream stream(1, &arrivals);
    stream.play("/bench.h264");
    while (arrivals.times().size() < 100)
        std::this_thread::sleep_for(5ms);
    const auto times = arrivals.times();
    std::vector<double> errors;
    for (size_t i = 1; i < times.size(); ++i) {
        const double due = double(i) * kMs / kFrames;
        const double at = std::chrono::duration<double, std::milli>(times[i] - times[0]).count();
        errors.push_back(std::fabs(at - due));
    }
    std::printf("sd_pacing_error_ms_p99: %.2f\n", percentile(errors, 0.99));

    // The seek: from the call to the first picture after it.
    arrivals.clear();
    const auto seekAt = Clock::now();
    std::thread seeker([&] { stream.seek(200); });
    while (stream.frameCount() < 201)
        std::this_thread::sleep_for(100us);
    const auto seen = arrivals.times();
    const auto firstAfter = std::find_if(seen.begin(), seen.end(), [&](auto t) { return t >= seekAt; });
    std::printf("sd_seek_to_picture_ms: %.2f\n",
        firstAfter == seen.end() ? -1.0
                                 : std::chrono::duration<double, std::milli>(*firstAfter - seekAt).count());
    seeker.join();

    // At the file's end.
    g_picturesLeft = false;
    std::this_thread::sleep_for(200ms);
    const long before = g_pictureRequests.load();
    const auto from = Clock::now();
    std::this_thread::sleep_for(1s);
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    std::printf("sd_requests_per_s_at_end: %.1f\n", double(g_pictureRequests.load() - before) / seconds);
    stream.stopPlay();
    return 0;
}
