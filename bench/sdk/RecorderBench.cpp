// Recorder downloads and playback through the device library against an
// in-process simulated recorder:
//   download_throughput_ratio: bytes per second of downloads through the library,
//     divided by those of a plain loopback TCP copy of the same bytes into a file
//     in the same run (rounds of each taken in turn, the best of each);
//   playback4_latency_p99_ms: the 99th percentile of the time from the simulator
//     sending a playback frame to the library's callback, four channels at once.

#include "TarvexNetSDK.h"
#include "devsim/device/Simulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The least time of these rounds is kept for each side, so a single slow round does not lower a
// speed.
constexpr int kRounds = 8;
constexpr int kFilesPerRound = 2;
constexpr auto kPlaybackMeasure = 6s;
constexpr size_t kCopyChunk = 1024 * 1024; // the size of the library's download pieces

// One recorder with four connected channels, indexes 0 to 3; the mask 0b1111 in the search and the
// playback below covers these four.
kov::devsim::DeviceSet recorderSet()
{
    kov::devsim::DeviceProfile nvr;
    nvr.kind = kov::devsim::DeviceKind::Recorder;
    nvr.name = "bench";
    nvr.modelName = "QR4420XB";
    nvr.mac = "0012BE000001";
    nvr.channelCount = 4;
    for (int c = 0; c < 4; ++c) {
        kov::devsim::ChannelProfile ch;
        ch.index = c;
        ch.enabled = true;
        ch.connected = true;
        ch.name = "CH" + std::to_string(c + 1);
        nvr.channels.push_back(ch);
    }
    kov::devsim::DeviceSet set;
    set.devices.push_back(nvr);
    return set;
}

// Carries the outcome of a download from the library's callback to the waiting code. `ends` only
// grows, so a waiter compares it with the count it read beforehand and has no flag to reset
// between files.
struct DownloadWait {
    std::mutex mutex;
    std::condition_variable changed;
    float last = -1;
    int ends = 0;

    static void onEvent(TVX_HANDLE, NvrEvent* e, void* user)
    {
        // Other event types leave here, because the payload is read below as an
        // NvrDownloadProgress.
        if (e->type != NVR_EVENT_DOWNLOAD_PROGRESS)
            return;
        auto* w = static_cast<DownloadWait*>(user);
        NvrDownloadProgress p;
        std::memcpy(&p, e->payload, sizeof p);
        std::lock_guard lock(w->mutex);
        w->last = p.progress;
        // Both outcomes count as an end: 42.5 only updates `last`, while 100 or a negative value
        // also raises `ends` and wakes the waiter, which then tells success from failure by
        // `last`.
        if (p.progress >= 100.0f || p.progress < 0.0f) {
            ++w->ends;
            w->changed.notify_all();
        }
    }
};

// Seconds to copy `bytes` over a loopback TCP connection into a file.
double loopbackCopySeconds(uint64_t bytes, const std::string& path)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind picks a free one and getsockname writes it back into `sa`,
    // where the sender thread finds it. Listening starts before that thread does, so its connect
    // cannot come too early.
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0
        || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return -1;
    const auto started = Clock::now();
    std::thread sender([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
            std::vector<uint8_t> chunk(kCopyChunk, 0x5a);
            uint64_t sent = 0;
            while (sent < bytes) {
                // The last piece is capped at what is left, and `sent` grows by what send took,
                // which may be less than was asked for.
                const ssize_t n
                    = ::send(fd, chunk.data(), size_t(std::min<uint64_t>(chunk.size(), bytes - sent)), 0);
                if (n <= 0)
                    break;
                sent += uint64_t(n);
            }
        }
        ::close(fd);
    });
    const int peer = ::accept(listener, nullptr, nullptr);
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<uint8_t> buffer(kCopyChunk);
    uint64_t received = 0;
    // The loop ends by byte count, not by the sender closing. A short write breaks out before its
    // bytes are counted, so the total stays below `bytes` and the function returns -1.
    while (peer >= 0 && out >= 0 && received < bytes) {
        const ssize_t n = ::recv(peer, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        if (::write(out, buffer.data(), size_t(n)) != n)
            break;
        received += uint64_t(n);
    }
    // Read before the join and the removal of the file, so neither is timed. There is no fsync:
    // the figure covers handing the data to the system, not its arrival on the disk.
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // The thread uses `bytes` and `sa` by reference, so it has to end before this function
    // returns.
    sender.join();
    ::close(out);
    ::close(peer);
    ::close(listener);
    fs::remove(path);
    return received == bytes ? seconds : -1;
}

// Gives download speed over copy speed, or -1 when a step fails. Files are fetched one after
// another, and each round's copy moves as many bytes as the chosen files hold together.
double downloadRatio(kov::devsim::SimDevice& recorder, const std::string& folder)
{
    LoginParam p {};
    std::strcpy(p.ip, "127.0.0.1");
    std::strcpy(p.userName, "admin");
    p.port = recorder.port();
    p.eventThread = 1;
    const TVX_HANDLE h = TARVEX_NVR_Login(&p);
    if (h < 0)
        return -1;
    DownloadWait wait;
    TARVEX_NVR_SetEventCB(h, DownloadWait::onEvent, &wait);
    const int64_t now = int64_t(std::time(nullptr));
    int count = 0;
    // The largest files of the day: pieces of the scheduled stream, near an hour each.
    if (!TARVEX_NVR_SearchRecordFiles(h, 0b1111, now - 86400, now, NVR_RECTYPE_NORMAL_1, &count)
        || count < kFilesPerRound) {
        TARVEX_NVR_Logout(h);
        return -1;
    }
    std::vector<NvrRecordNode> found(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        TARVEX_NVR_GetRecordNodeInfo(h, i, &found[size_t(i)]);
    std::sort(found.begin(), found.end(),
        [](const NvrRecordNode& a, const NvrRecordNode& b) { return a.size > b.size; });
    // The check of `count` above guarantees that there are this many elements to take.
    const std::vector<NvrRecordNode> nodes(found.begin(), found.begin() + kFilesPerRound);
    uint64_t bytes = 0;
    for (const auto& n : nodes)
        bytes += n.size;
    TARVEX_NVR_SetDownloadPath(h, (folder + "/").c_str());
    // Larger than any real round, so the first round replaces it.
    double best = 1e9;
    double reference = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto started = Clock::now();
        for (const auto& node : nodes) {
            std::unique_lock lock(wait.mutex);
            // Read before the download starts, so an end that arrives before the wait is not lost:
            // with 3 read here and 4 by the time of wait_for, the predicate holds at once. The
            // lock is dropped in between because onEvent needs the same mutex.
            const int ends = wait.ends;
            lock.unlock();
            if (!TARVEX_NVR_DownloadRecord(h, &node, 1))
                return -1;
            lock.lock();
            // An end alone is not enough: a negative last progress fails the run, as does a minute
            // without an end.
            if (!wait.changed.wait_for(lock, 60s, [&] { return wait.ends > ends; }) || wait.last != 100.0f)
                return -1;
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - started).count());
        // Outside the timed part; it empties the folder for the copy and the next round.
        for (const auto& e : fs::directory_iterator(folder))
            fs::remove(e.path());
        // The reference round right after, so both see the same load of the machine.
        const double copy = loopbackCopySeconds(bytes, folder + "/copy.bin");
        if (copy < 0)
            return -1;
        reference = std::min(reference, copy);
    }
    TARVEX_NVR_Logout(h);
    std::printf("download_bytes_per_round: %llu\n", static_cast<unsigned long long>(bytes));
    std::printf("download_mb_per_s: %.1f\n", double(bytes) / best / 1e6);
    std::printf("loopback_copy_mb_per_s: %.1f\n", double(bytes) / reference / 1e6);
    // The byte counts cancel out, so the speed ratio is the inverse ratio of times: a 0.5 s copy
    // against a 0.8 s download gives 0.625.
    return reference / best;
}

// Matches each frame's sending with its arrival by channel and stamp. The stamp is compared
// exactly, so it must come through unchanged. `measuring` is atomic because the main thread sets
// it without the mutex.
struct PlaybackLatency {
    std::mutex mutex;
    std::map<std::pair<int, double>, Clock::time_point> sent;
    std::vector<double> latencies;
    std::atomic<bool> measuring { false };

    static void onFrame(TVX_HANDLE, int channel, int, void*, int, void* user, double stamp)
    {
        auto* l = static_cast<PlaybackLatency*>(user);
        // Taken before the lock, so waiting for the mutex does not count as latency.
        const auto now = Clock::now();
        std::lock_guard lock(l->mutex);
        const auto it = l->sent.find({ channel, stamp });
        if (it == l->sent.end())
            return;
        if (l->measuring)
            l->latencies.push_back(std::chrono::duration<double, std::milli>(now - it->second).count());
        // Frames outside the measured span are erased too, so the map holds only those still under
        // way.
        l->sent.erase(it);
    }
};

double playbackLatencyP99(kov::devsim::SimDevice& recorder)
{
    PlaybackLatency latency;
    // Set before playback starts, so the first frames also have a sending time.
    recorder.setPlaybackFrameHook([&](int channel, double stamp) {
        std::lock_guard lock(latency.mutex);
        latency.sent[{ channel, stamp }] = Clock::now();
    });
    LoginParam p {};
    std::strcpy(p.ip, "127.0.0.1");
    std::strcpy(p.userName, "admin");
    p.port = recorder.port();
    const TVX_HANDLE h = TARVEX_NVR_Login(&p);
    const int32_t now = int32_t(std::time(nullptr));
    // A five-hour span that ended an hour ago, on all four channels.
    PlaybackParam param { 0b1111, now - 6 * 3600, now - 3600, 0 };
    // A failed login also yields -1, so the one check below covers both failures.
    const TVX_HANDLE playback
        = h < 0 ? -1 : TARVEX_NVR_StatPlayback(h, &param, PlaybackLatency::onFrame, nullptr, &latency);
    // Stays -1 when playback does not start or no frame is measured, which main turns into a
    // failing exit code.
    double p99 = -1;
    if (playback >= 0) {
        // Lets playback run for a second first, so its start is left out of the samples.
        std::this_thread::sleep_for(1s);
        latency.measuring = true;
        std::this_thread::sleep_for(kPlaybackMeasure);
        latency.measuring = false;
        TARVEX_NVR_StopPlayback(h, playback);
        std::lock_guard lock(latency.mutex);
        auto& v = latency.latencies;
        if (!v.empty()) {
            std::sort(v.begin(), v.end());
            // The index is rounded down: 250 samples give 247.5 and so element 247, and a single
            // sample gives element 0.
            p99 = v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))];
            std::printf("playback4_frames: %zu\n", v.size());
        }
    }
    // The hook refers to the local `latency`, so it must be gone before this function returns.
    recorder.setPlaybackFrameHook(nullptr);
    if (h >= 0)
        TARVEX_NVR_Logout(h);
    return p99;
}

} // namespace

int main()
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/kov-bench-download-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string folder = pattern;
    kov::devsim::Simulator sim(recorderSet());
    std::string error;
    if (!sim.start(false, error)) {
        std::fprintf(stderr, "bench_sdk_recorder: %s\n", error.c_str());
        return 1;
    }
    TARVEX_NVR_Init();
    const double ratio = downloadRatio(sim.device(0), folder);
    // Runs even when the downloads failed; both figures are still printed, with -1 marking a
    // failure.
    const double p99 = playbackLatencyP99(sim.device(0));
    std::printf("download_throughput_ratio: %.3f\n", ratio);
    std::printf("playback4_latency_p99_ms: %.3f\n", p99);
    TARVEX_NVR_Cleanup();
    sim.stop();
    fs::remove_all(folder);
    return ratio > 0 && p99 >= 0 ? 0 : 1;
}
