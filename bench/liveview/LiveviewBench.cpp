// The live view's grid with 64 cells playing 64 simulated cameras (kov-devsim
// as a child process), drawn on the grid's one surface in a 1280 x 720 window:
// processor time per decoded frame against a bare libavcodec loop, pictures
// drawn per cell, send-to-glass and send-to-grid latency (the clip index strip
// of the simulated picture read from what was drawn, stamped at the window's
// frameSwapped), resident memory per cell against bare ports, page switches,
// the longest main-thread stall through paging, page-size changes, emptying
// and refilling and a slow talk-back answer, and the cost of the frame route
// against a direct AVPLAY_InputVideoData. Before the cameras play, the
// window's own frame is measured with every cell empty (what composing and
// showing the window costs the process whatever is drawn), and the least
// processor ratio that frame cost leaves at the playing grid's pace.

#include "bench/libplay/BareDecode.h"
#include "bench/libplay/BenchSupport.h"
#include "bench/liveview/StallTrace.h"
#include "bench/support/EventLoopWait.h"

#include "liveview/LiveViewEnvironment.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/VideoSurface.h"
#include "liveview/VideoSurfaceTile.h"
#include "liveview/VideoViewController.h"
#include "liveview/YRSplitView.h"

#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/settings/KOVRecordSetting.h"
#include "core/widgets/YRButton.h"
#include "devsim/media/TestPattern.h"
#include "devsim/media/VideoClip.h"
#include "gateway/DeviceNode.h"
#include "gateway/DispatchCenter.h"
#include "libplay/AVPlay.h"
#include "libplay/CVideoDecode.h"
#include "libplay/recording/DispatchCenterStreamSource.h"
#include "libplay/recording/RecordCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ffmpeg/FFmpegPtr.h"

extern "C" {
#include <libavutil/log.h>
}
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace benchsupport;

// ---------------------------------------------------------------------------------------------------
// Allocations of the calling thread, while counting is switched on for it.

namespace {
// Thread-local, so switching it on counts the allocations of that thread alone. The decoder and
// queue threads keep allocating through the same operator without adding to the figure.
thread_local bool t_countAllocations = false;
std::atomic<long> g_allocations { 0 };
}

// Replaces the allocator of the whole process, not just of this benchmark's code. Memory comes
// from malloc, so the two operator delete overloads must stay paired with it and release with
// free.
void* operator new(std::size_t size)
{
    if (t_countAllocations)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may answer null to a request for 0 bytes, which would be taken for exhausted memory
    // below, so an empty request asks for 1 byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The figures go here; the libraries' diagnostic lines (standard output) go nowhere.
FILE* g_figures = stdout;

constexpr int kCameras = 64;
// The cameras share one port and are told apart by their loopback addresses.
constexpr uint16_t kDevicePort = 18300;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kMeasure = std::chrono::seconds(8);
constexpr int kPageDowns = 20;
constexpr int kHeartbeatMs = 5;
constexpr int kRouteRounds = 200;
constexpr int kRouteBatch = 64;

// Seconds since 1970, the clock of the simulator's send stamps.
double epochSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Nearest-rank percentile, with q from 0 to 1. The vector is taken by value because it is sorted
// here. With 100 samples and q 0.99 the position is 0.99 * 99 + 0.5 = 98.51, so element 98, the
// second largest, is returned. No samples give -1, which no real duration can be.
double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

std::string cameraAddress(int i) { return "127.0.79." + std::to_string(i + 1); }

// Writes the simulator's device set as JSON. The discovery address ends in 250, outside the range
// the cameras take. Talk is switched on because the last stall step presses a cell's talk button.
std::string deviceSet(uint16_t discoveryPort)
{
    std::ostringstream out;
    out << "{ \"discovery\": \"127.0.79.250:" << discoveryPort << "\", \"devices\": [";
    for (int i = 0; i < kCameras; ++i)
        out << (i ? "," : "") << "{\"kind\":\"camera\",\"name\":\"bench cam " << i << "\",\"address\":\""
            << cameraAddress(i) << "\",\"port\":" << kDevicePort
            << ",\"capabilities\":{\"audio\":false,\"talk\":true}}";
    out << "]}";
    return out.str();
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    return bench::runUntil(done, limit);
}
using bench::runFor;

// ---------------------------------------------------------------------------------------------------
// The reference figures, measured in a child process before this one starts any thread.

struct Reference {
    // Zero in either field means that it could not be measured. The ratios that divide by it then
    // print -1 or are left out.
    double bareCpuPerFrame = 0; // seconds
    double portRssMiB = 0; // resident memory of one bare port fed the sub stream
};

// Bare libavcodec on the sub stream's access units, with the ports' decoder settings.
double bareCpuPerFrame(const kov::devsim::VideoClip& clip)
{
    std::vector<std::vector<uint8_t>> units;
    for (const auto& unit : clip.units)
        units.push_back(unit.data);
    return benchsupport::bareCpuPerFrame(units, 8, 250);
}

// 64 ports started as the grid starts them, fed the sub stream at 25 frames a second.
double portRssMiB(const kov::devsim::VideoClip& clip)
{
    // Resident memory is read before the first port starts and again while all 64 still run, so
    // the difference divided by 64 is what one playing port holds.
    const double before = residentMiB();
    for (int p = 0; p < kCameras; ++p) {
        AVPLAY_Play(p, nullptr, nullptr, nullptr, nullptr);
        AVPLAY_SetPlayType(p, AVPLAY_PLAYTYPE_REALTIME);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 4 * kov::devsim::VideoClip::kFramesPerSecond; ++frame) {
        const auto& unit = clip.units[size_t(frame) % clip.units.size()].data;
        for (int p = 0; p < kCameras; ++p)
            AVPLAY_InputVideoData(p, unit.data(), unit.size(), wallSeconds());
        // Sleeps to a deadline counted from the start, not for a fixed time, so the time spent
        // feeding 64 ports does not add up as drift. Frame 0 ends at 40 ms and frame 24 at 1000
        // ms.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * (frame + 1)));
    }
    const double after = residentMiB();
    for (int p = 0; p < kCameras; ++p)
        AVPLAY_Stop(p);
    return (after - before) / kCameras;
}

// Runs the reference measurements in a forked child and brings the result back through a pipe.
// fork copies only the calling thread, so this has to come before Qt, the gateway or the media
// engine start theirs. A failure of the pipe, the fork or the child leaves zeros.
Reference measureReference()
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        ::close(fds[0]);
        Reference r;
        const auto clip = kov::devsim::VideoClip::subStream();
        AVPLAY_Init();
        if (clip) {
            r.bareCpuPerFrame = bareCpuPerFrame(*clip);
            r.portRssMiB = portRssMiB(*clip);
        }
        AVPLAY_Cleanup();
        // The struct crosses the pipe as raw bytes, which works because both ends are the same
        // program. Reference must therefore stay plain numbers: a string or vector member would
        // carry a pointer that means nothing in the parent.
        if (write(fds[1], &r, sizeof r) != ssize_t(sizeof r))
            _exit(1);
        // _exit leaves without running the exit handlers or flushing the stdio buffers the child
        // inherited from the parent.
        _exit(0);
    }
    ::close(fds[1]);
    Reference r;
    // Blocks until the child has written. The parent closed its own write end above, so a child
    // that dies early gives end of file here instead of an endless wait.
    if (read(fds[0], &r, sizeof r) != ssize_t(sizeof r))
        r = {};
    ::close(fds[0]);
    waitpid(child, nullptr, 0);
    return r;
}

// ---------------------------------------------------------------------------------------------------
// Latency probes

// Which picture of the clip an access unit is, by its bytes.
class ClipIndex {
public:
    // Maps a hash of each access unit's bytes to its place in the clip. Lookup works only while
    // the gateway hands over exactly the bytes of this clip. If two units hash alike, emplace
    // keeps the earlier one.
    explicit ClipIndex(const kov::devsim::VideoClip& clip)
    {
        for (size_t i = 0; i < clip.units.size(); ++i)
            m_index.emplace(hashOf(clip.units[i].data.data(), clip.units[i].data.size()), int(i));
    }
    int of(const void* data, size_t length) const
    {
        const auto it = m_index.find(hashOf(data, length));
        return it == m_index.end() ? -1 : it->second;
    }

private:
    static size_t hashOf(const void* data, size_t length)
    {
        return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(data), length));
    }
    std::unordered_map<size_t, int> m_index;
};

// Beside the grid on the gateway's frames: send-to-arrival latency, and the send stamp of every
// picture of every channel for the glass figure.
class ArrivalProbe : public DispatchProtocal {
public:
    // As many slots as the picture's index strip has distinct values. Both storing and looking up
    // take the index modulo this number, so a clip position and the value read back from a drawn
    // picture land in the same slot.
    static constexpr int kIndices = 1 << kov::devsim::TestPattern::kIndexBits;

    explicit ArrivalProbe(const ClipIndex& index)
        : m_index(index)
    {
        // Zero marks a picture whose sending has not been seen yet. The swap handler in main skips
        // such stamps.
        for (auto& channel : m_sent)
            for (auto& stamp : channel)
                stamp.store(0);
    }
    // Reached from the gateway while the main thread reads the stamps and counters, hence the
    // atomics and the lock.
    void didRecivedData(void* data, int length, int type, double timeStamp, int channelId, int) override
    {
        if (type != NET_FRAME_VIDEO || length <= 0)
            return;
        // Undoes the numbering main gives the channels: 100 is camera 0 and 6400 is camera 63.
        // Changing the ids there means changing this line too.
        const int camera = channelId / 100 - 1;
        if (camera < 0 || camera >= kCameras)
            return;
        // Counted before the bytes are looked up, so a frame the clip does not recognise still
        // enters the processor time per frame.
        frames.fetch_add(1, std::memory_order_relaxed);
        const int index = m_index.of(data, size_t(length));
        // Each loop of the clip overwrites the stamps of the one before. The glass latency is
        // therefore right only for pictures drawn before the same index is sent again.
        if (index >= 0)
            m_sent[size_t(camera)][size_t(index % kIndices)].store(timeStamp, std::memory_order_relaxed);
        if (measuring.load(std::memory_order_relaxed)) {
            std::lock_guard lock(m_lock);
            m_latencies.push_back((epochSeconds() - timeStamp) * 1000.0);
        }
    }
    double sentAt(int camera, int index) const
    {
        if (camera < 0 || camera >= kCameras || index < 0)
            return 0;
        return m_sent[size_t(camera)][size_t(index % kIndices)].load(std::memory_order_relaxed);
    }
    // Moving the vector out leaves an empty one behind, so the call also serves to throw away what
    // was gathered so far.
    std::vector<double> takeLatencies()
    {
        std::lock_guard lock(m_lock);
        return std::move(m_latencies);
    }

    std::atomic<bool> measuring { false };
    std::atomic<long> frames { 0 };

private:
    // Held by reference, so the ClipIndex must outlive the probe.
    const ClipIndex& m_index;
    std::array<std::array<std::atomic<double>, kIndices>, kCameras> m_sent;
    std::mutex m_lock;
    std::vector<double> m_latencies;
};

// The longest gap between the ticks of a 5 ms main-thread timer.
class Heartbeat {
public:
    // The longest gap so far, starting a new count.
    double lap()
    {
        // Leaves the time of the last tick alone, so a gap that is still open when a step ends is
        // counted whole in the next step.
        const double longest = m_longest;
        m_longest = 0;
        return longest;
    }
    Heartbeat()
    {
        // A precise timer, so that the slack Qt allows a coarse one is not read as a stall. The
        // gaps include the interval itself: an idle main thread shows about 5 ms, not 0.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = wallSeconds();
            // Zero means no tick since start(), so the first tick only sets the reference point.
            // Without this test the first gap would be the whole clock value.
            if (m_last > 0) {
                m_longest = std::max(m_longest, (now - m_last) * 1000.0);
                // The trace runs on the application's own clock, so the gap is handed over as a
                // start and an end there: now less the length of the gap, and now.
                StallTraceApplication::instance()->beat(
                    StallTraceApplication::instance()->nowMs() - (now - m_last) * 1000.0,
                    StallTraceApplication::instance()->nowMs(), "");
            }
            m_last = now;
        });
    }
    void start()
    {
        m_last = 0;
        m_longest = 0;
        m_timer.start(kHeartbeatMs);
    }
    double stop()
    {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    double m_last = 0;
    double m_longest = 0;
};

// The running simulator: its process id and the write end of its standard input, through which it
// takes one command per line. Both stay -1 when it was not started.
struct Devsim {
    pid_t pid = -1;
    int input = -1;
    void say(const std::string& line) const
    {
        const std::string text = line + "\n";
        if (write(input, text.data(), text.size()) != ssize_t(text.size()))
            std::fprintf(stderr, "bench_liveview: kov-devsim does not listen\n");
    }
};

// Forks and executes the simulator with its standard input on a pipe. A failed pipe or fork
// returns a pid of -1, which main checks. A program that cannot be executed ends with 127 and
// shows only later, as cameras that never come online.
Devsim startDevsim(const std::string& program, const std::string& setPath)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(fds[0], STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        ::close(fds[1]);
        execl(program.c_str(), program.c_str(), "--devices", setPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[0]);
    return { child, fds[1] };
}

bool nodeOnline(DispatchCenter& gateway, int deviceId)
{
    const auto node = gateway.findNode(deviceId);
    if (!node)
        return false;
    bool online = false;
    // The state is read on the device's own queue, in turn with the work queued there. The call
    // blocks until that work is done, so it must not be made from the same queue, where it would
    // wait for itself.
    node->queue().sync([&] { online = node->isOnline(); });
    return online;
}

// Processor seconds of this process's threads, summed by thread name.
std::map<std::string, double> threadSeconds()
{
    std::map<std::string, double> byName;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return byName;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        // A thread may end between the listing and this open. Its text is then empty, no
        // parentheses are found and it is skipped.
        std::ifstream stat(std::string("/proc/self/task/") + task->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto open = text.find('(');
        // The name stands in parentheses and may itself hold spaces or parentheses, so it runs
        // from the first opening one to the last closing one.
        const auto close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::string name = text.substr(open + 1, close - open - 1);
        // Drops trailing digits so that numbered threads of one pool add up under one name:
        // "worker1" and "worker12" both count as "worker".
        while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
            name.pop_back();
        // The text after the name starts at the third field of the stat line. Skipping 11 fields
        // reaches the 14th and 15th, user and system time in clock ticks. At 100 ticks a second,
        // 250 ticks are 2.5 seconds.
        std::istringstream fields(text.substr(close + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i)
            fields >> skip;
        unsigned long long utime = 0, stime = 0;
        fields >> utime >> stime;
        byName[name] += double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    closedir(tasks);
    return byName;
}

} // namespace

int main(int argc, char** argv)
{
    // A home of its own: the settings, database and defaults of this run only.
    char homeTemplate[] = "/tmp/kov-bench-liveview-XXXXXX";
    // mkdtemp writes the chosen name into homeTemplate and returns a pointer to it, so the array
    // has to live as long as home is used.
    const char* home = mkdtemp(homeTemplate);
    if (!home)
        return 1;
    for (const char* variable :
        { "HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
        setenv(variable, home, 1);
    // The final 0 keeps a driver the caller has already chosen. Set before the reference child is
    // forked, so the child inherits it.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    const Reference reference = measureReference();
    // Keeps a duplicate of the real standard output for the figures, then points descriptor 1 at
    // /dev/null. Whatever a library prints from here on disappears, while g_figures still reaches
    // the caller.
    const int figures = dup(STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    if (figures < 0 || devnull < 0 || dup2(devnull, STDOUT_FILENO) < 0)
        return 1;
    g_figures = fdopen(figures, "w");

    const std::string self(argv[0]);
    // Found relative to this program: "build/bench/x" gives "build/bench/../bin/kov-devsim".
    // Without a slash in argv[0], rfind gives npos, adding 1 wraps to 0, and the path is taken
    // from the current directory.
    const std::string devsimProgram = self.substr(0, self.rfind('/') + 1) + "../bin/kov-devsim";
    const std::string setPath = std::string(home) + "/devices.json";
    std::mt19937 rng { uint32_t(getpid()) };
    if (FILE* f = std::fopen(setPath.c_str(), "w")) {
        // A discovery port from 40000 to 59999, seeded with the process id so that it varies
        // between runs.
        const std::string set = deviceSet(uint16_t(40000 + rng() % 20000));
        std::fwrite(set.data(), 1, set.size(), f);
        std::fclose(f);
    }
    // The set file must be complete by now, as the simulator is given its path. Forking here also
    // precedes the application object and the threads that come with it.
    const Devsim devsim = startDevsim(devsimProgram, setPath);
    if (devsim.pid < 0)
        return 1;

    StallTraceApplication app(argc, argv);
    AVPLAY_Init();
    const QString folder = QString::fromLocal8Bit(home);
    const QString settingsPath = folder + QStringLiteral("/kov.ini");
    KOVRecordSetting recording(settingsPath);
    recording.setRecordingPathName(folder + QStringLiteral("/rec"));
    // Saved before the RecordCenter is built below on the same settings path.
    recording.archive();
    KOVDatabase::sharedKOVDatabase().openAtPath(folder + QStringLiteral("/kov.db"));
    DispatchCenter& gateway = DispatchCenter::sharedDispatchCenter();
    DispatchCenterStreamSource streams(gateway);
    RecordCenter::Environment recordingEnvironment;
    recordingEnvironment.streams = &streams;
    recordingEnvironment.database = &KOVDatabase::sharedKOVDatabase();
    recordingEnvironment.settingsPath = settingsPath;
    RecordCenter recordCenter(recordingEnvironment);
    UserDefaults defaults(folder + QStringLiteral("/defaults.ini"));
    LiveViewEnvironment::Services services;
    services.gateway = &gateway;
    services.recording = &recordCenter;
    services.defaults = &defaults;
    services.settingsPath = settingsPath;
    // Dismisses every alert at once, so that no dialog waits for a person in an unattended run.
    services.alert = [](const QString&, std::function<void()> dismissed) {
        if (dismissed)
            dismissed();
    };
    // Held by pointer so that main can end it by hand, after the grid and before the recorder is
    // shut down.
    auto environment = std::make_unique<ScopedLiveViewEnvironment>(services);

    std::vector<std::shared_ptr<CDevice>> cameras;
    for (int i = 0; i < kCameras; ++i) {
        const int id = i + 1;
        auto device = std::make_shared<CDevice>(id, QStringLiteral("bench cam %1").arg(i), DeviceTypeIPC,
            QString::fromStdString(cameraAddress(i)), kDevicePort, QStringLiteral("admin"), QString(), 554,
            QString(), QString(), 0, 1, nullptr);
        // Channel ids are the device id times 100. ArrivalProbe turns them back into camera
        // numbers, so the two must agree.
        device->addChildren({ std::make_shared<Channel>(
            id * 100, device->name, 0, 0, 0, 0, QString(), QString(), -1, device) });
        cameras.push_back(device);
    }
    // Every camera logged in before anything is measured.
    const bool allOnline = runUntil(
        [&] {
            int online = 0;
            for (const auto& c : cameras) {
                // Each pass counts the cameras that are online and asks again for the others, so a
                // camera that missed the first attempt gets another within the 60 seconds.
                if (nodeOnline(gateway, c->uniqueId))
                    ++online;
                else
                    gateway.testOnlineUseDevice(c.get());
            }
            return online == kCameras;
        },
        std::chrono::seconds(60));
    if (!allOnline) {
        std::fprintf(stderr, "bench_liveview: the simulated cameras did not come online\n");
        // The simulator is a separate process and would outlive an early return, so it is ended on
        // each such path.
        kill(devsim.pid, SIGTERM);
        return 1;
    }

    const auto clip = kov::devsim::VideoClip::subStream();
    if (!clip) {
        std::fprintf(stderr, "bench_liveview: no H.264 encoder\n");
        kill(devsim.pid, SIGTERM);
        return 1;
    }
    // The decoders' complaints about pictures fed without their references (the route figures) are
    // no news.
    av_log_set_level(AV_LOG_QUIET);
    const ClipIndex clipIndex(*clip);
    ArrivalProbe arrival(clipIndex);

    QWidget window;
    window.resize(kWindowWidth, kWindowHeight);
    auto grid = std::make_unique<MultyVideoViewsManager>();
    for (int i = 0; i < kCameras; ++i)
        grid->addVideoViewController(std::make_unique<VideoViewController>(i, VideoViewTypeLive));
    grid->view()->setParent(&window);
    grid->view()->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    grid->setWndStreamTypeOption(1);
    grid->setPageSize(64);
    window.show();
    // Nothing reaches the screen before the window is exposed, so measuring earlier would count
    // frames that were never shown.
    runUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    runFor(std::chrono::milliseconds(500));
    // Taken with the window, the empty cells and the logged-in cameras already in memory, so the
    // later difference holds only what playing adds.
    const double rssBefore = residentMiB();

    // Pictures drawn: per tile, and the glass latency of each at the next frameSwapped.
    VideoSurface* surface = grid->view()->surface();
    // Finds the camera from the tile the surface reports. Cell number, view id and camera number
    // are the same here, which the paging step below relies on as well.
    std::unordered_map<const VideoSurfaceTile*, int> cameraOfTile;
    for (int i = 0; i < kCameras; ++i)
        cameraOfTile[&grid->cell(i)->tile()] = i;
    std::vector<long> drawnByCamera(kCameras, 0);
    // Camera and clip index of the pictures drawn since the last swap. The observer fills it and
    // the swap handler empties it, with no lock, since a QOpenGLWidget paints and signals on the
    // main thread.
    std::vector<std::pair<int, int>> onGlassNext;
    std::vector<double> glass;
    bool measuring = false;
    surface->setPictureObserver(
        [&](const VideoSurfaceTile& tile, const uint8_t* luma, int pitch, int width, int height) {
            const auto it = cameraOfTile.find(&tile);
            if (it == cameraOfTile.end())
                return;
            ++drawnByCamera[size_t(it->second)];
            // Reading the index strip costs time, so it is done only inside the measured period.
            // The drawn count above runs on all the time, because the waits depend on it.
            if (measuring)
                onGlassNext.emplace_back(
                    it->second, kov::devsim::TestPattern::readClipIndex(luma, pitch, width, height));
        });
    if (app.tracing()) {
        QObject::connect(surface, &QOpenGLWidget::aboutToCompose, [&] { app.mark("compose"); });
        QObject::connect(surface, &QOpenGLWidget::frameSwapped, [&] { app.mark("swapped"); });
    }
    QObject::connect(surface, &QOpenGLWidget::frameSwapped, [&] {
        const double now = epochSeconds();
        for (const auto& [camera, index] : onGlassNext) {
            const double sent = arrival.sentAt(camera, index);
            if (sent > 0)
                glass.push_back((now - sent) * 1000.0);
        }
        onGlassNext.clear();
    });

    // ---- The window's own frame: 64 empty cells redrawn at the pace the playing grid draws, nothing
    // else changing. What the process spends per frame beyond its idle rate (the logged-in cameras'
    // upkeep, measured just before) is the floor under every drawn frame below.
    double emptyFrameCpu = 0;
    {
        const double idleCpu0 = processCpu();
        const double idleWall0 = wallSeconds();
        runFor(std::chrono::seconds(1));
        // Processor seconds per second of doing nothing. It is taken off the next measurement in
        // proportion to its length.
        const double idleRate = (processCpu() - idleCpu0) / (wallSeconds() - idleWall0);
        QTimer pace;
        QObject::connect(&pace, &QTimer::timeout, surface, qOverload<>(&QWidget::update));
        // One redraw request every 25 ms, at most 40 a second.
        pace.start(25);
        runFor(std::chrono::milliseconds(300));
        const auto emptyDraws0 = surface->drawCount();
        const double emptyCpu0 = processCpu();
        const double emptyWall0 = wallSeconds();
        runFor(std::chrono::seconds(2));
        const auto emptyDraws = surface->drawCount() - emptyDraws0;
        const double spent = processCpu() - emptyCpu0 - idleRate * (wallSeconds() - emptyWall0);
        // With an idle rate of 0.1, 0.6 s spent over 2 s leaves 0.4 s, and 80 draws make that 5 ms
        // each. Noise can push the remainder below zero, so it is held at 0, and the divisor is at
        // least 1.
        emptyFrameCpu = std::max(0.0, spent) / double(std::max<decltype(emptyDraws)>(1, emptyDraws));
        pace.stop();
    }

    // Both observers are registered before the first stream starts, so that no early frame passes
    // unseen, and after the empty-window figure, which must not include them.
    gateway.addObserver(grid.get());
    gateway.addObserver(&arrival);
    int opened = 0;
    for (int i = 0; i < kCameras; ++i) {
        grid->setViewGroupChannel(
            i, nullptr, std::static_pointer_cast<Channel>(cameras[size_t(i)]->children.front()));
        // The answer may arrive after the grid is gone, and the guard turns null then. It is
        // delivered on the main queue, which is why opened can be a plain int.
        QPointer<MultyVideoViewsManager> guard(grid.get());
        gateway.startRealTimeVideoFromDevice(
            cameras[size_t(i)].get(), 0, NET_STREAM_SUB, DispatchQueue::main(), [guard, i, &opened](bool ok) {
                if (guard && ok) {
                    guard->setViewState(i, VideoStatePlaying);
                    ++opened;
                }
            });
    }
    runUntil([&] { return opened == kCameras; });
    runUntil([&] {
        return std::all_of(drawnByCamera.begin(), drawnByCamera.end(), [](long n) { return n > 0; });
    });
    runFor(kWarmUp);

    // ---- 64 cells playing
    std::fill(drawnByCamera.begin(), drawnByCamera.end(), 0);
    glass.clear();
    // The result is dropped on purpose: this clears any samples left from before the measured
    // period.
    arrival.takeLatencies();
    const long framesBefore = arrival.frames.load();
    const auto threads0 = threadSeconds();
    const double cpu0 = processCpu();
    const double wall0 = wallSeconds();
    const auto draws0 = grid->view()->surface()->drawCount();
    Heartbeat heartbeat;
    app.mark("playing");
    heartbeat.start();
    measuring = true;
    arrival.measuring = true;
    runFor(kMeasure);
    arrival.measuring = false;
    measuring = false;
    const double playingStall = heartbeat.stop();
    if (std::getenv("KOV_BENCH_THREADS")) {
        const auto threads1 = threadSeconds();
        // Average cores per thread name over the measured period: 4 processor seconds in 8 s are
        // 0.50 cores. A name that was absent at the start counts from zero.
        for (const auto& [name, seconds] : threads1)
            std::fprintf(stderr, "thread %-24s %.2f cores\n", name.c_str(),
                (seconds - (threads0.count(name) ? threads0.at(name) : 0.0))
                    / double(std::chrono::seconds(kMeasure).count()));
    }
    const double wall = wallSeconds() - wall0;
    const double cpu = processCpu() - cpu0;
    const long frames = arrival.frames.load() - framesBefore;
    const double rssPlaying = residentMiB();
    long drawn = 0;
    for (long n : drawnByCamera)
        drawn += n;
    std::vector<double> arrivals = arrival.takeLatencies();
    // All processor time of the process shared out over the frames that arrived. For example, 3
    // cores for 8 s are 24 s; over 64 * 25 * 8 = 12800 frames that is 1875 us each.
    const double cpuPerFrame = cpu / double(std::max(1L, frames));

    std::fprintf(g_figures, "live64_cores: %.2f\n", cpu / wall);
    std::fprintf(g_figures, "live64_cpu_per_frame_us: %.1f\n", cpuPerFrame * 1e6);
    std::fprintf(g_figures, "bare_decode_cpu_per_frame_us: %.1f\n", reference.bareCpuPerFrame * 1e6);
    std::fprintf(g_figures, "live64_cpu_ratio: %.2f\n",
        reference.bareCpuPerFrame > 0 ? cpuPerFrame / reference.bareCpuPerFrame : -1);
    std::fprintf(g_figures, "live64_frames_per_s: %.0f\n", double(frames) / wall);
    std::fprintf(g_figures, "live64_drawn_per_cell_per_s: %.1f\n", double(drawn) / kCameras / wall);
    const double drawsPerSecond = double(surface->drawCount() - draws0) / wall;
    std::fprintf(g_figures, "live64_draws_per_s: %.1f\n", drawsPerSecond);
    // The least live64_cpu_ratio could be with decoding at its bare cost and pictures drawn for free:
    // the window's empty frames at the same pace, shared out over the frames decoded.
    std::fprintf(g_figures, "window_empty_frame_cpu_ms: %.1f\n", emptyFrameCpu * 1000.0);
    // Draws times the cost of an empty frame, per decoded frame, on top of a decoding share of 1.
    // At 2 ms a draw, 25 draws a second and 8 s, 0.4 s over 12800 frames is 31.25 us; against a
    // bare cost of 125 us the floor is 1.25.
    if (reference.bareCpuPerFrame > 0 && frames > 0)
        std::fprintf(g_figures, "live64_cpu_ratio_window_floor: %.2f\n",
            1.0 + emptyFrameCpu * drawsPerSecond * wall / double(frames) / reference.bareCpuPerFrame);
    std::fprintf(g_figures, "live64_glass_to_glass_p50_ms: %.1f\n", percentile(glass, 0.50));
    std::fprintf(g_figures, "live64_glass_to_glass_p99_ms: %.1f\n", percentile(glass, 0.99));
    std::fprintf(g_figures, "live64_arrival_p50_ms: %.1f\n", percentile(arrivals, 0.50));
    std::fprintf(g_figures, "live64_arrival_p99_ms: %.1f\n", percentile(arrivals, 0.99));
    std::fprintf(g_figures, "live64_main_thread_max_stall_ms: %.1f\n", playingStall);
    const double rssPerCell = (rssPlaying - rssBefore) / kCameras;
    std::fprintf(g_figures, "live64_rss_per_cell_mib: %.2f\n", rssPerCell);
    std::fprintf(g_figures, "port_rss_mib: %.2f\n", reference.portRssMiB);
    std::fprintf(g_figures, "live64_rss_per_cell_ratio: %.2f\n",
        reference.portRssMiB > 0 ? rssPerCell / reference.portRssMiB : -1);
    std::fflush(g_figures);

    // ---- Paging, page sizes, emptying and refilling, talk: the main thread's longest stall
    heartbeat.start();
    app.mark("paging");
    grid->setPageSize(16);
    std::vector<double> switches;
    for (int i = 0; i < kPageDowns; ++i) {
        const double start = wallSeconds();
        app.mark("pageDown");
        grid->pageDown();
        app.mark("pageDown done");
        const int first = grid->startViewId();
        // Copied after pageDown returns, so pictures drawn during the call do not count. The
        // switch ends when each of the 16 cells on the new page has drawn once more, and its time
        // includes the call itself.
        std::vector<long> at(drawnByCamera);
        runUntil([&] {
            for (int id = first; id < first + 16; ++id)
                if (drawnByCamera[size_t(id)] == at[size_t(id)])
                    return false;
            return true;
        });
        switches.push_back((wallSeconds() - start) * 1000.0);
    }
    std::vector<std::pair<const char*, double>> steps;
    // Each lap closes one step and opens the next, so the stalls are reported per step although
    // the timer runs through all of them.
    steps.emplace_back("paging", heartbeat.lap());
    app.mark("page_sizes");
    grid->setPageSize(64);
    runFor(std::chrono::milliseconds(300));
    // Down to 16 cells and back to 64, with 300 ms after each change so that the events it causes
    // fall within this step's lap.
    grid->setPageSize(16);
    runFor(std::chrono::milliseconds(300));
    grid->setPageSize(64);
    runFor(std::chrono::milliseconds(300));
    steps.emplace_back("page_sizes", heartbeat.lap());
    app.mark("stop_accept_all");
    grid->stopAcceptAll();
    runFor(std::chrono::milliseconds(300));
    steps.emplace_back("stop_accept_all", heartbeat.lap());
    // The refill's own calls, timed apart from what the event loop does after them.
    app.mark("refill");
    const double refill0 = wallSeconds();
    // Gives each cell its channel and playing state again. Unlike the first filling, this loop
    // does not itself ask the gateway to start a stream.
    for (int i = 0; i < kCameras; ++i) {
        grid->setViewGroupChannel(
            i, nullptr, std::static_pointer_cast<Channel>(cameras[size_t(i)]->children.front()));
        grid->setViewState(i, VideoStatePlaying);
    }
    const double refillCallsMs = (wallSeconds() - refill0) * 1000.0;
    runFor(std::chrono::milliseconds(500));
    steps.emplace_back("refill", heartbeat.lap());
    app.mark("talk");
    // Makes the first camera answer the talk request 1000 ms late. If the main thread waited for
    // that answer, the heartbeat would show a gap of about that length.
    devsim.say("delay 0 open-talk 1000");
    bool talked = false;
    // Registered before the click, so that the notification cannot come before anyone listens for
    // it.
    NotificationObserver talkNotice(QStringLiteral("videoViewToolbarButtonStateChangeNotification"), nullptr,
        [&](const Notification&) { talked = true; });
    grid->cell(0)->talkButton()->click();
    runUntil([&] { return talked; });
    runFor(std::chrono::milliseconds(300));
    steps.emplace_back("talk", heartbeat.lap());
    heartbeat.stop();
    double stall = 0;
    for (const auto& [name, longest] : steps) {
        std::fprintf(g_figures, "stall_%s_ms: %.1f\n", name, longest);
        stall = std::max(stall, longest);
    }
    std::fprintf(g_figures, "refill_calls_ms: %.1f\n", refillCallsMs);
    std::fprintf(g_figures, "page_switch_p50_ms: %.1f\n", percentile(switches, 0.50));
    std::fprintf(g_figures, "page_switch_p99_ms: %.1f\n", percentile(switches, 0.99));
    std::fprintf(g_figures, "main_thread_max_stall_ms: %.1f\n", std::max(stall, playingStall));
    app.report();
    std::fprintf(g_figures, "surface_draws: %llu\n", static_cast<unsigned long long>(surface->drawCount()));
    std::fflush(g_figures);

    // The gateway was handed plain pointers, so both observers are taken off before the objects
    // go. It also keeps the cameras' frames away from the first grid while the route is timed.
    gateway.removeObserver(&arrival);
    gateway.removeObserver(grid.get());

    // ---- The frame route against the direct input, on a grid of one cell whose channel no camera sends.
    {
        auto one = std::make_unique<MultyVideoViewsManager>();
        one->addVideoViewController(std::make_unique<VideoViewController>(0, VideoViewTypeLive));
        // Device 900 and channel 90000 lie outside the ids of the 64 cameras. This grid is not
        // registered with the gateway, so the frames it gets are the ones handed to it below.
        auto lone = std::make_shared<CDevice>(900, QStringLiteral("lone"), DeviceTypeIPC,
            QStringLiteral("127.0.0.1"), 1, QString(), QString(), 0, QString(), QString(), 0, 1, nullptr);
        auto loneChannel = std::make_shared<Channel>(
            90000, QStringLiteral("lone"), 0, 0, 0, 0, QString(), QString(), -1, lone);
        one->setViewGroupChannel(0, nullptr, loneChannel);
        // Both timed loops end in this port, so what separates their times is the grid's way from
        // channel id to port.
        const int port = one->cell(0)->port();
        // Small predicted pictures in batches the port's ring holds, so that both roads copy every frame;
        // the port takes each batch between the timed loops.
        const auto& unit = clip->units[1].data;
        // A copy, because didRecivedData takes a pointer to writable data while the clip is
        // constant.
        std::vector<uint8_t> data(unit);
        double route = 0, direct = 0;
        long allocations = 0;
        for (int round = 0; round < kRouteRounds; ++round) {
            double t0 = wallSeconds();
            // Set to zero each round and read once the flag is off again, so the direct loop and
            // the pauses add nothing to the count.
            g_allocations = 0;
            t_countAllocations = true;
            for (int i = 0; i < kRouteBatch; ++i)
                one->didRecivedData(
                    data.data(), int(data.size()), NET_FRAME_VIDEO, 0, 90000, NET_STREAM_MAIN);
            t_countAllocations = false;
            allocations += g_allocations.load();
            route += wallSeconds() - t0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            t0 = wallSeconds();
            for (int i = 0; i < kRouteBatch; ++i)
                AVPLAY_InputVideoData(port, data.data(), data.size(), 0);
            direct += wallSeconds() - t0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double frames = double(kRouteRounds) * kRouteBatch;
        // The mean over all 200 * 64 = 12800 frames, slow rounds included.
        const double routeBest = route / frames;
        const double directBest = direct / frames;
        std::fprintf(g_figures, "grid_route_ns_per_frame: %.0f\n", routeBest * 1e9);
        std::fprintf(g_figures, "direct_input_ns_per_frame: %.0f\n", directBest * 1e9);
        std::fprintf(g_figures, "grid_route_ratio: %.2f\n", routeBest / directBest);
        std::fprintf(g_figures, "grid_route_allocs_per_frame: %.3f\n", double(allocations) / frames);
    }
    std::fflush(g_figures);

    // The grid goes first, while the environment its cells work in still exists. Then the
    // environment goes, and only after that is the recorder it pointed to shut down.
    grid.reset();
    environment.reset();
    recordCenter.shutdown();
    kill(devsim.pid, SIGTERM);
    waitpid(devsim.pid, nullptr, 0);
    // Ends without destroying main's remaining locals or the static objects. Buffered output is
    // not sure to be written either, so g_figures has to be flushed before this point.
    std::quick_exit(0);
}
