// The live-view tab's costs, against kov-devsim running as a child process:
//   preview_all_64_ms: previewAll over 64 online cameras on a page of 64 cells
//     until every cell has drawn its first picture (median of the rounds);
//   preview_all_64_bare_ms: 64 bare gateway starts of the same streams until all
//     completed, in the same run, rounds alternating with the above;
//   preview_all_64_ratio: the first over the second (goal 1.5);
//   preview_all_64_bare_first_frame_ms: the bare starts until every stream's first
//     video frame has reached the gateway's observers (nothing decoded or drawn), and
//     preview_all_64_first_frame_ratio, it over the bare starts: what the devices'
//     own pace leaves of the goal before the client decodes a picture;
//   refetch_64_devices_ms: main-thread time of one rebuild of the tree with 64
//     devices in 8 groups (median; goal 40);
//   events_main_thread_max_stall_ms: the longest gap of a 5 ms heartbeat on the
//     main thread while 32 cameras and the 32 channels of a recorder play and the
//     recorder goes offline and back twice (goal 40);
//   events_main_thread_baseline_stall_ms: the same heartbeat while they only play;
//   ptz_press_to_device_ms: a PTZ button press until the camera has answered it
//     (median), against ptz_direct_ms, sendPTZControlCommand called straight in the
//     same run; ptz_press_ratio: the first over the second (goal 1.2);
//   ptz_main_thread_max_stall_ms: the longest 5 ms heartbeat gap while 64 cells play
//     and the operator presses and releases PTZ buttons, goes to presets, starts a
//     cruise and opens the device settings, every reply of the camera slowed by 1 s
//     (goal 40).
// Runs on the X display in DISPLAY (make bench provides one), in a home of its own;
// KOV_BENCH_ONLY=preview runs the first three alone.

#include "bench/liveview/StallTrace.h"
#include "bench/support/BenchTiming.h"

#include "liveview/ChannelState.h"
#include "liveview/LiveViewClasses.h"
#include "liveview/LiveViewTimer.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/PTZPanelView.h"
#include "liveview/VideoMonitoringController.h"
#include "liveview/VideoViewController.h"

#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "gateway/DeviceNode.h"
#include "gateway/DispatchCenter.h"
#include "gateway/DispatchProtocal.h"
#include "libplay/AVPlay.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace {

constexpr int kCameras = 64;
constexpr int kEventCameras = 32;
constexpr int kRecorderChannels = 32;
constexpr int kGroups = 8;
constexpr int kPreviewRounds = 5;
constexpr int kRefetchRounds = 21;
constexpr int kOfflineCycles = 2;
constexpr int kPtzRounds = 21;
constexpr int kPtzStallPresses = 10;
constexpr auto kHeartbeat = std::chrono::milliseconds(5);
constexpr auto kBaselinePeriod = std::chrono::seconds(3);
constexpr auto kLimit = std::chrono::seconds(120);

using bench::Clock;
using bench::median;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_liveview: %s\n", what);
    std::exit(1);
}

// Runs the event loop until `done`; ends the benchmark when it takes too long.
void waitFor(const std::function<bool()>& done, const char* what)
{
    const auto end = Clock::now() + kLimit;
    while (!done()) {
        if (Clock::now() > end)
            fail(what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// kov-devsim with 64 cameras and a 32-channel recorder on free loopback ports.
class Devsim {
public:
    explicit Devsim(const QString& folder)
    {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        const quint16 discovery = probe.localPort();
        probe.close();
        QString set = QStringLiteral("{ \"discovery\": \"127.0.0.1:%1\", \"devices\": [").arg(discovery);
        for (int i = 0; i < kCameras; ++i)
            set += QStringLiteral(
                "{\"kind\":\"camera\",\"name\":\"cam %1\",\"address\":\"127.0.0.1\",\"port\":0%2},")
                       .arg(i)
                       .arg(i == 0 ? QStringLiteral(",\"capabilities\":{\"ptz\":true,\"zoom\":true}")
                                   : QString());
        set += QStringLiteral("{\"kind\":\"recorder\",\"name\":\"nvr\",\"address\":\"127.0.0.1\",\"port\":0,"
                              "\"channels\":%1,\"cameras\":[")
                   .arg(kRecorderChannels);
        for (int c = 0; c < kRecorderChannels; ++c)
            set += QStringLiteral("%1{\"channel\":%2,\"name\":\"ch%2\"}").arg(c ? "," : "").arg(c);
        set += QStringLiteral("]}]}");
        const QString path = folder + QStringLiteral("/devices.json");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(set.toUtf8()) < 0)
            fail("cannot write the device set");
        file.close();
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/kov-devsim");
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program, { QStringLiteral("--devices"), path });
        if (!m_process.waitForStarted(30000))
            fail("kov-devsim does not start");
        // "i: camera NAME at ADDRESS:PORT" for every device.
        static const QRegularExpression line(
            QStringLiteral("^(\\d+): (camera|recorder) .* at [0-9.]+:(\\d+)"),
            QRegularExpression::MultilineOption);
        const auto end = Clock::now() + kLimit;
        while (int(m_ports.size()) < kCameras + 1) {
            if (Clock::now() > end || m_process.state() != QProcess::Running)
                fail("kov-devsim does not list its devices");
            m_process.waitForReadyRead(100);
            m_output += m_process.readAllStandardOutput();
            m_ports.clear();
            auto matches = line.globalMatch(QString::fromUtf8(m_output));
            while (matches.hasNext())
                m_ports.push_back(matches.next().captured(3).toInt());
        }
    }
    ~Devsim()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    int port(int index) const { return m_ports.at(size_t(index)); }
    void command(const QByteArray& line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(1000);
    }

private:
    QProcess m_process;
    QByteArray m_output;
    std::vector<int> m_ports;
};

std::shared_ptr<CDevice> storeDevice(const QString& name, DeviceType type, int port, int channels,
    const std::shared_ptr<Group>& group = nullptr)
{
    auto device = std::make_shared<CDevice>(-1, name, type, QStringLiteral("127.0.0.1"), port,
        QStringLiteral("admin"), QString(), 554, QString(), QString(), 0, channels, group);
    if (KOVDatabase::sharedKOVDatabase().insertDeviceWithChannels(device) < 0)
        fail("cannot store a device");
    if (group && !KOVDatabase::sharedKOVDatabase().updateDevice(*device))
        fail("cannot group a device");
    return device;
}

void emptyDatabase()
{
    if (!KOVDatabase::sharedKOVDatabase().removeAllDevicesAndGroups())
        fail("cannot empty the database");
}

// The tab over the devices the database holds, shown at 64 cells a page, every channel online.
std::unique_ptr<VideoMonitoringController> makeTab()
{
    auto tab = std::make_unique<VideoMonitoringController>();
    tab->view()->resize(1600, 1000);
    tab->view()->show();
    tab->multyVideoViewsManager().setPageSize(64);
    waitFor(
        [&] {
            for (auto it = tab->preViewMap().begin(); it != tab->preViewMap().end(); ++it) {
                const auto state = std::dynamic_pointer_cast<ChannelState>(it.value());
                if (state && !state->isOnline())
                    return false;
            }
            return true;
        },
        "the channels do not come online");
    return tab;
}

// Waits until each device's queue has run what was asked of it so far.
void drainDevices(const std::vector<std::shared_ptr<CDevice>>& devices)
{
    for (const auto& device : devices)
        if (const auto node = DispatchCenter::sharedDispatchCenter().findNode(device->uniqueId))
            node->queue().sync([] {});
}

// The longest gap between the ticks of a 5 ms heartbeat on the main thread while `work` runs there.
double longestHeartbeatGap(const std::function<void()>& work)
{
    double maxGapMs = 0;
    QElapsedTimer beat;
    beat.start();
    qint64 last = beat.nsecsElapsed();
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(kHeartbeat);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = beat.nsecsElapsed();
        maxGapMs = std::max(maxGapMs, double(now - last) / 1e6);
        if (auto* app = StallTraceApplication::instance(); app->tracing())
            app->beat(app->nowMs() - double(now - last) / 1e6, app->nowMs(), "");
        last = now;
    });
    heartbeat.start();
    work();
    return maxGapMs;
}

bool everyCellDrew(MultyVideoViewsManager& grid, int cells)
{
    for (int viewId = 0; viewId < cells; ++viewId) {
        VideoViewController* cell = grid.cell(viewId);
        if (!cell || cell->port() == AVPLAY_NO_PORT || !cell->tile().hasPicture())
            return false;
    }
    return true;
}

// Counts the channels whose first video frame has reached the gateway's observers since `arm`.
class FirstFrames final : public DispatchProtocal {
public:
    void arm()
    {
        std::lock_guard lock(m_lock);
        m_seen.clear();
    }
    int count()
    {
        std::lock_guard lock(m_lock);
        return int(m_seen.size());
    }
    void didRecivedData(void*, int length, int type, double, int channelId, int) override
    {
        if (type != NET_FRAME_VIDEO || length <= 0)
            return;
        std::lock_guard lock(m_lock);
        m_seen.insert(channelId);
    }

private:
    std::mutex m_lock;
    std::set<int> m_seen;
};

void previewAll64(Devsim& devsim)
{
    std::vector<std::shared_ptr<CDevice>> cameras;
    for (int i = 0; i < kCameras; ++i)
        cameras.push_back(storeDevice(QStringLiteral("cam %1").arg(i), DeviceTypeIPC, devsim.port(i), 1));
    auto tab = makeTab();
    MultyVideoViewsManager& grid = tab->multyVideoViewsManager();
    DispatchCenter& gateway = DispatchCenter::sharedDispatchCenter();
    FirstFrames firstFrames;
    gateway.addObserver(&firstFrames);
    std::vector<double> bare;
    std::vector<double> bareFirstFrame;
    std::vector<double> preview;
    for (int round = 0; round < kPreviewRounds; ++round) {
        std::atomic<int> pending { kCameras };
        firstFrames.arm();
        QElapsedTimer clock;
        clock.start();
        for (const auto& camera : cameras)
            gateway.startRealTimeVideoFromDevice(
                camera.get(), 0, NET_STREAM_SUB, DispatchQueue::global(), [&](bool) { --pending; });
        waitFor([&] { return pending.load() == 0; }, "the bare starts do not complete");
        bare.push_back(double(clock.nsecsElapsed()) / 1e6);
        waitFor([&] { return firstFrames.count() >= kCameras; }, "the bare streams send no frame");
        bareFirstFrame.push_back(double(clock.nsecsElapsed()) / 1e6);
        for (const auto& camera : cameras)
            gateway.stopRealTimeVideoFromDevice(camera.get(), 0, NET_STREAM_SUB);
        drainDevices(cameras);

        clock.restart();
        tab->previewAll();
        waitFor([&] { return everyCellDrew(grid, kCameras); }, "the cells do not draw");
        preview.push_back(double(clock.nsecsElapsed()) / 1e6);
        tab->stopPreviewAll();
        drainDevices(cameras);
    }
    const double previewMs = median(preview);
    const double bareMs = median(bare);
    std::printf("preview_all_64_ms: %.1f\n", previewMs);
    std::printf("preview_all_64_bare_ms: %.1f\n", bareMs);
    std::printf("preview_all_64_ratio: %.2f\n", previewMs / bareMs);
    std::printf("preview_all_64_bare_first_frame_ms: %.1f\n", median(bareFirstFrame));
    std::printf("preview_all_64_first_frame_ratio: %.2f\n", median(bareFirstFrame) / bareMs);
    gateway.removeObserver(&firstFrames);
    tab.reset();
    emptyDatabase();
}

void refetch64()
{
    std::vector<std::shared_ptr<Group>> groups;
    for (int g = 0; g < kGroups; ++g) {
        auto group
            = std::make_shared<Group>(-1, QStringLiteral("group %1").arg(g), GroupTypeDevice, QString());
        group->uniqueId = KOVDatabase::sharedKOVDatabase().insertGroup(*group);
        if (group->uniqueId < 0)
            fail("cannot store a group");
        groups.push_back(group);
    }
    // Devices nobody answers for: the rebuild reads the database only.
    for (int i = 0; i < kCameras; ++i)
        storeDevice(QStringLiteral("cam %1").arg(i), DeviceTypeIPC, 9, 1, groups[size_t(i % kGroups)]);
    auto tab = std::make_unique<VideoMonitoringController>();
    tab->view()->resize(1600, 1000);
    tab->view()->show();
    std::vector<double> times;
    for (int round = 0; round < kRefetchRounds; ++round) {
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        tab->refetch();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("refetch_64_devices_ms: %.2f\n", median(times));
    tab.reset();
    emptyDatabase();
}

void eventsStall(Devsim& devsim)
{
    std::vector<std::shared_ptr<CDevice>> devices;
    for (int i = 0; i < kEventCameras; ++i)
        devices.push_back(storeDevice(QStringLiteral("cam %1").arg(i), DeviceTypeIPC, devsim.port(i), 1));
    const auto recorder
        = storeDevice(QStringLiteral("nvr"), DeviceTypeNVR, devsim.port(kCameras), kRecorderChannels);
    devices.push_back(recorder);
    auto tab = makeTab();
    MultyVideoViewsManager& grid = tab->multyVideoViewsManager();
    tab->previewAll();
    waitFor([&] { return everyCellDrew(grid, kEventCameras + kRecorderChannels); }, "the cells do not draw");
    const auto recorderOnline = [&](bool online) {
        for (const auto& channel : recorder->children) {
            const auto state = tab->channelState(VideoMonitoringController::ownKey(channel->uniqueId));
            if (!state || state->isOnline() != online)
                return false;
        }
        return true;
    };

    const QByteArray index = QByteArray::number(kCameras);
    StallTraceApplication::instance()->mark("events_baseline");
    const double baselineMs = longestHeartbeatGap([] {
        const auto end = Clock::now() + kBaselinePeriod;
        while (Clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    StallTraceApplication::instance()->mark("events");
    const double eventsMs = longestHeartbeatGap([&] {
        for (int cycle = 0; cycle < kOfflineCycles; ++cycle) {
            StallTraceApplication::instance()->mark("offline");
            devsim.command("offline " + index);
            waitFor([&] { return recorderOnline(false); }, "the recorder does not go offline");
            StallTraceApplication::instance()->mark("online");
            devsim.command("online " + index);
            // Found again by the online test or by the device library's reconnection.
            tab->onLineTestTimer().fire();
            waitFor([&] { return recorderOnline(true); }, "the recorder does not come back");
        }
    });
    std::printf("events_main_thread_max_stall_ms: %.1f\n", eventsMs);
    // The same heartbeat while the 64 cells only play: what drawing them costs by itself.
    std::printf("events_main_thread_baseline_stall_ms: %.1f\n", baselineMs);
    tab->stopPreviewAll();
    drainDevices(devices);
    tab.reset();
    emptyDatabase();
}

void ptzCommands(Devsim& devsim)
{
    std::vector<std::shared_ptr<CDevice>> cameras;
    for (int i = 0; i < kCameras; ++i)
        cameras.push_back(storeDevice(QStringLiteral("cam %1").arg(i), DeviceTypeIPC, devsim.port(i), 1));
    auto tab = makeTab();
    MultyVideoViewsManager& grid = tab->multyVideoViewsManager();
    tab->previewAll();
    waitFor([&] { return everyCellDrew(grid, kCameras); }, "the cells do not draw");
    const int camera0 = cameras.front()->children.first()->uniqueId;
    const int viewId = tab->channelState(VideoMonitoringController::ownKey(camera0))->viewId;
    grid.setSelectedViewId(viewId);
    tab->selectionDidChange(Notification {});
    waitFor([&] { return tab->cruiseVC() == nullptr; }, "the PTZ lists are not read");
    const auto idle = [&] { return tab->ptzCommandsInFlight() == 0; };

    DispatchCenter& gateway = DispatchCenter::sharedDispatchCenter();
    std::vector<double> pressed;
    std::vector<double> direct;
    for (int round = 0; round < kPtzRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        std::atomic<bool> answered { false };
        DispatchQueue::global().async([&] {
            PTZCommand command {};
            command.cmd = VideoMonitoringController::cmdForTag(0);
            command.param1 = round % 2 ? 0 : 1;
            command.param2 = 5;
            gateway.sendPTZControlCommand(command, cameras.front().get(), 0);
            answered = true;
        });
        waitFor([&] { return answered.load(); }, "the direct command is not answered");
        direct.push_back(double(clock.nsecsElapsed()) / 1e6);

        const int before = tab->ptzCommandsAnswered();
        clock.restart();
        tab->onPtzButtonPressed(round % 2 == 0, 0);
        waitFor([&] { return tab->ptzCommandsAnswered() > before; }, "the pressed command is not answered");
        pressed.push_back(double(clock.nsecsElapsed()) / 1e6);
        waitFor(idle, "the pressed command's answer does not come back");
    }
    tab->onPtzButtonPressed(false, 0);
    waitFor(idle, "the last release is not answered");
    const double pressMs = median(pressed);
    const double directMs = median(direct);
    std::printf("ptz_press_to_device_ms: %.2f\n", pressMs);
    std::printf("ptz_direct_ms: %.2f\n", directMs);
    std::printf("ptz_press_ratio: %.2f\n", pressMs / directMs);

    for (const char* operation : { "ptz", "get", "set" })
        devsim.command(QByteArray("delay 0 ") + operation + " 1000");
    PTZPanelView& panel = *tab->ptzPanel();
    StallTraceApplication::instance()->mark("ptz");
    const double stallMs = longestHeartbeatGap([&] {
        for (int i = 0; i < kPtzStallPresses; ++i) {
            tab->onPtzButtonPressed(true, i % 8);
            tab->onPtzButtonPressed(false, i % 8);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        panel.presetPointListBtn()->setCurrentIndex(1);
        panel.presetRun()->click();
        panel.cruiseStartBT()->click();
        tab->performConfigSetting(cameras.front());
        waitFor(
            [&] { return idle() && tab->settingController() != nullptr; }, "the slowed commands do not end");
    });
    std::printf("ptz_main_thread_max_stall_ms: %.1f\n", stallMs);
    for (const char* operation : { "ptz", "get", "set" })
        devsim.command(QByteArray("delay 0 ") + operation + " 0");
    tab->settingController()->done(1);
    tab->stopPreviewAll();
    drainDevices(cameras);
    tab.reset();
    emptyDatabase();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        fail("no temporary home");
    for (const auto& [name, folder] : std::vector<std::pair<const char*, QString>> { { "HOME", "" },
             { "XDG_DATA_HOME", "/.local/share" }, { "XDG_STATE_HOME", "/.local/state" },
             { "XDG_CONFIG_HOME", "/.config" }, { "XDG_CACHE_HOME", "/.cache" },
             { "XDG_PICTURES_DIR", "/Pictures" }, { "XDG_VIDEOS_DIR", "/Videos" } }) {
        QDir().mkpath(home.path() + folder);
        setenv(name, qPrintable(home.path() + folder), 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    StallTraceApplication app(argc, argv);
    registerLiveViewClasses();
    if (!AVPLAY_Init())
        fail("the media engine does not start");
    Devsim devsim(home.path());
    KOVDatabase::sharedKOVDatabase();
    // KOV_BENCH_ONLY=preview runs the first measurement alone (for before-and-after runs of it).
    const bool all = qgetenv("KOV_BENCH_ONLY") != "preview";
    previewAll64(devsim);
    if (all) {
        refetch64();
        eventsStall(devsim);
        ptzCommands(devsim);
    }
    app.report();
    AVPLAY_Cleanup();
    return 0;
}
