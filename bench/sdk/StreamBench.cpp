// Streams 16 main streams (16 camera logins) and 64 sub streams (two recorders
// of 32 channels) from one kov-devsim process through the device library, and
// prints the frame latency from the simulator's send stamp to the callback and
// the processor time of both processes over the measured wall time.

#include "TarvexNetSDK.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCameras = 16;
constexpr int kRecorders = 2;
constexpr int kRecorderChannels = 32;
constexpr auto kWarmUp = std::chrono::seconds(2);
constexpr auto kMeasure = std::chrono::seconds(6);
constexpr uint16_t kDevicePort = 18000;

// Reads the system clock, not a steady one, because onFrame subtracts a sender's stamp from it and
// both must count seconds from the same epoch. A clock step during the run would show up in the
// latencies.
double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Guards g_latencies: onFrame appends to it and main copies it out at the end.
std::mutex g_mutex;
std::vector<double> g_latencies;
std::atomic<bool> g_measuring { false };

// One callback serves every stream. The flag is tested before the lock, so warm-up frames cost no
// locking and leave no sample. A stamp 0.004 s old is stored as 4.0 ms.
void onFrame(TVX_HANDLE, int type, void*, int, void*, double stamp)
{
    if (type != NET_FRAME_VIDEO || !g_measuring.load(std::memory_order_relaxed))
        return;
    const double latency = (wallSeconds() - stamp) * 1000.0;
    std::lock_guard lock(g_mutex);
    g_latencies.push_back(latency);
}

std::string cameraAddress(int i) { return "127.0.77." + std::to_string(i + 1); }
std::string recorderAddress(int i) { return "127.0.78." + std::to_string(i + 1); }

std::string deviceSet(uint16_t discoveryPort)
{
    std::ostringstream out;
    out << "{ \"discovery\": \"127.0.77.250:" << discoveryPort << "\", \"devices\": [";
    for (int i = 0; i < kCameras; ++i) {
        out << (i ? "," : "") << "{\"kind\":\"camera\",\"name\":\"bench cam " << i << "\",\"address\":\""
            << cameraAddress(i) << "\",\"port\":" << kDevicePort << ",\"capabilities\":{\"audio\":false}}";
    }
    // Each recorder starts with a comma, which is valid JSON only because at least one camera
    // precedes it.
    for (int r = 0; r < kRecorders; ++r) {
        out << ",{\"kind\":\"recorder\",\"name\":\"bench nvr " << r << "\",\"address\":\""
            << recorderAddress(r) << "\",\"port\":" << kDevicePort << ",\"channels\":" << kRecorderChannels
            << ",\"cameras\":[";
        for (int c = 0; c < kRecorderChannels; ++c)
            out << (c ? "," : "") << "{\"channel\":" << c << ",\"name\":\"ch" << c << "\"}";
        out << "]}";
    }
    out << "]}";
    return out.str();
}

// Returns the user plus system time a process has used so far, or 0 when its stat entry can't be
// read, so only the difference of two readings is meaningful.
double processSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name sits in parentheses and may itself contain spaces or parentheses, so
    // parsing starts after the last closing one.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Skips the parenthesis and the blank after it, which makes the state letter the first field;
    // eleven fields later come utime and stime.
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip; // state .. cmajflt
    unsigned long long utime = 0, stime = 0;
    fields >> utime >> stime;
    // The kernel counts in clock ticks: 250 ticks at 100 per second are 2.5 s.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Covers all threads of this process, so the library's own threads are counted, but not the forked
// simulator.
double selfSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

LoginParam loginParam(const std::string& address)
{
    LoginParam p;
    // Zeroing first also ends the address with a null byte, since strncpy below copies at most one
    // byte less than the field holds.
    std::memset(&p, 0, sizeof p);
    std::strncpy(p.ip, address.c_str(), sizeof p.ip - 1);
    p.port = kDevicePort;
    std::strcpy(p.userName, "admin");
    p.uidEmpty = 1;
    return p;
}

// Sorts the caller's vector in place and picks the nearest rank: with 101 samples and q = 0.99, 99
// + 0.5 truncates to index 99. An empty vector gives -1.
double percentile(std::vector<double>& v, double q)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int, char** argv)
{
    std::string self(argv[0]);
    // Keeps the trailing slash. Without a slash in argv[0], rfind's npos plus one wraps to 0, dir
    // is empty and the simulator is looked up relative to the working directory.
    const std::string dir = self.substr(0, self.rfind('/') + 1);
    const std::string devsim = dir + "../bin/kov-devsim";
    // Must be a writable array: mkstemp replaces the X's with the real name, which the child
    // receives later.
    char setPath[] = "/tmp/kov-bench-devices-XXXXXX";
    const int fd = mkstemp(setPath);
    if (fd < 0)
        return 1;
    std::mt19937 rng { uint32_t(getpid()) };
    // Gives a port from 40000 to 59999 that varies with the process id.
    const std::string set = deviceSet(uint16_t(40000 + rng() % 20000));
    if (write(fd, set.data(), set.size()) != ssize_t(set.size()))
        return 1;
    ::close(fd);

    // The device file is complete and closed by now, and the library is not initialised yet, so
    // the child inherits none of its state.
    const pid_t child = fork();
    if (child == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        execl(devsim.c_str(), devsim.c_str(), "--devices", setPath, static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    TARVEX_NET_Init();
    TARVEX_NVR_Init();

    std::vector<TVX_HANDLE> cameras;
    std::vector<TVX_HANDLE> recorders;
    const auto readyBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Retries the first camera until the simulator accepts logins. That handle is kept, which is
    // why the next loop starts at 1. If 30 s pass without success, the run goes on one camera
    // short and ends with exit code 1.
    while (cameras.empty() && std::chrono::steady_clock::now() < readyBy) {
        LoginParam p = loginParam(cameraAddress(0));
        const TVX_HANDLE h = TARVEX_NET_Login(&p);
        if (h >= 0) {
            cameras.push_back(h);
            continue;
        }
        // WNOHANG returns 0 while the child lives, so this matches only once it has exited, for
        // example after a failed exec.
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "bench_sdk_streams: %s did not start\n", devsim.c_str());
            unlink(setPath);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int i = 1; i < kCameras; ++i) {
        LoginParam p = loginParam(cameraAddress(i));
        cameras.push_back(TARVEX_NET_Login(&p));
    }
    for (int r = 0; r < kRecorders; ++r) {
        LoginParam p = loginParam(recorderAddress(r));
        recorders.push_back(TARVEX_NVR_Login(&p));
    }
    int streams = 0;
    for (TVX_HANDLE h : cameras) {
        RealPlayParam play {};
        play.streamType = NET_STREAM_MAIN;
        // The comparison adds 1 for each stream that opened; a full run reaches 16 + 2 * 32 = 80.
        streams += TARVEX_NET_RealPlay(h, &play, onFrame, nullptr) >= 0;
    }
    for (TVX_HANDLE h : recorders) {
        for (int c = 0; c < kRecorderChannels; ++c) {
            RealPlayParam play {};
            play.streamType = NET_STREAM_SUB;
            play.channel = c;
            streams += TARVEX_NVR_RealPlay(h, &play, onFrame, nullptr) >= 0;
        }
    }

    std::this_thread::sleep_for(kWarmUp);
    // Both processor baselines are taken after the warm-up, so login and stream start-up stay out
    // of the figures.
    const double simStart = processSeconds(child);
    const double sdkStart = selfSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    g_measuring = true;
    std::this_thread::sleep_for(kMeasure);
    g_measuring = false;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Processor seconds over measured wall time give cores: 3 s used in a 6 s window is 0.5.
    const double simCores = (processSeconds(child) - simStart) / wall;
    const double sdkCores = (selfSeconds() - sdkStart) / wall;

    // The library closes its sessions while the simulator still runs; only then is the child
    // stopped and reaped.
    TARVEX_NET_Cleanup();
    TARVEX_NVR_Cleanup();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    unlink(setPath);

    std::vector<double> latencies;
    {
        std::lock_guard lock(g_mutex);
        latencies = g_latencies;
    }
    std::printf("sim_streams_open: %d\n", streams);
    std::printf("sim_frames_measured: %zu\n", latencies.size());
    std::printf("sim_frame_latency_p50_ms: %.3f\n", percentile(latencies, 0.50));
    std::printf("sim_frame_latency_p99_ms: %.3f\n", percentile(latencies, 0.99));
    std::printf("sim_cpu_cores: %.3f\n", simCores);
    std::printf("sdk_cpu_cores: %.3f\n", sdkCores);
    // Success depends only on every stream having opened, not on the latencies or the frame count.
    return streams == kCameras + kRecorders * kRecorderChannels ? 0 : 1;
}
