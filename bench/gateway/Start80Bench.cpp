// 80 live-stream starts requested at once through the gateway: the 32 channels of one recorder in main
// and sub stream (64 starts) and the main streams of 16 cameras, against simulated devices in this
// process. Prints the time until every completion has arrived.

#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "devsim/device/Simulator.h"
#include "devsim/model/DeviceSetReader.h"
#include "gateway/DeviceNode.h"
#include "gateway/DispatchCenter.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

// Starts a simulator from a generated device set and wraps each simulated port in a CDevice that
// the gateway can connect to. main works in strict phases: bring the devices online, issue all
// starts without waiting, block until the shared counter reaches zero, then stop the streams and
// log out. The completions use a mutex, counters and a condition variable on main's stack, so main
// stays in its wait until the last one has run. The exit code is 0 only if every start succeeded.
constexpr int kCameras = 16;
constexpr int kRecorderChannels = 32;
constexpr auto kSettle = std::chrono::seconds(10); // limit for the recorder's channel states to arrive

// The order is relied on by main: cameras take indexes 0 to 15 and the recorder index 16, which is
// looked up as device(kCameras). The recorder's leading comma needs at least one camera before it.
std::string deviceSet()
{
    std::ostringstream out;
    out << "{ \"devices\": [";
    for (int i = 0; i < kCameras; ++i)
        out << (i ? "," : "") << "{\"kind\":\"camera\",\"name\":\"cam " << i
            << "\",\"address\":\"127.0.0.1\"}";
    out << ",{\"kind\":\"recorder\",\"name\":\"nvr\",\"address\":\"127.0.0.1\",\"channels\":"
        << kRecorderChannels << ",\"cameras\":[";
    for (int c = 0; c < kRecorderChannels; ++c)
        out << (c ? "," : "") << "{\"channel\":" << c << ",\"name\":\"ch" << c << "\"}";
    out << "]}]}";
    return out.str();
}

// Channel ids are id * 100 + i, so camera 3 gets 300 and recorder 100 gets 10000 to 10031. More
// than 100 channels on a device would run into the range of the next id.
std::shared_ptr<CDevice> makeDevice(int id, DeviceType type, uint16_t port, int channels)
{
    auto device
        = std::make_shared<CDevice>(id, QStringLiteral("dev%1").arg(id), type, QStringLiteral("127.0.0.1"),
            port, QStringLiteral("admin"), QString(), 554, QString(), QString(), 0, channels, nullptr);
    QList<std::shared_ptr<TreeNode>> list;
    for (int i = 0; i < channels; ++i)
        list.append(
            std::make_shared<Channel>(id * 100 + i, QString(), 0, i, 0, 0, QString(), QString(), -1, device));
    device->addChildren(list);
    return device;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string error;
    auto set = kov::devsim::DeviceSetReader::readText(deviceSet(), error);
    if (!set) {
        std::fprintf(stderr, "device set: %s\n", error.c_str());
        return 1;
    }
    kov::devsim::Simulator simulator(*set);
    if (!simulator.start(false, error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    DispatchCenter& center = DispatchCenter::sharedDispatchCenter();

    std::vector<std::shared_ptr<CDevice>> cameras;
    // Ports are read after start() has succeeded. Camera i gets id i + 1, so ids 1 to 16 stay
    // clear of the recorder's 100.
    for (int i = 0; i < kCameras; ++i)
        cameras.push_back(
            makeDevice(i + 1, DeviceTypeIPC, simulator.device(static_cast<size_t>(i)).port(), 1));
    const auto recorder
        = makeDevice(100, DeviceTypeNVR, simulator.device(kCameras).port(), kRecorderChannels);

    // Everything online first: the measured part is the starts alone.
    for (const auto& camera : cameras)
        center.testOnlineUseDevice(camera.get());
    center.testOnlineUseDevice(recorder.get());
    const auto settleEnd = std::chrono::steady_clock::now() + kSettle;
    // Each pass begins again from true, so the cameras must all be online and past testing in the
    // same pass. The time limit is checked only after a pass that was not ready.
    for (;;) {
        bool ready = true;
        for (const auto& device : cameras) {
            auto node = center.findNode(device->uniqueId);
            ready = ready && node && node->isOnline() && !node->testing;
        }
        auto node = center.findNode(recorder->uniqueId);
        // The mask is read on the node's own queue, and sync returns only after the block has run,
        // so capturing ready by reference is fine. The 32 set bits match kRecorderChannels;
        // another channel count needs another mask.
        if (node)
            node->queue().sync([&] { ready = ready && node->chnEnable == 0xffffffffu; });
        if (ready)
            break;
        if (std::chrono::steady_clock::now() > settleEnd) {
            std::fprintf(stderr, "devices did not come online\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::mutex mutex;
    std::condition_variable done;
    // The full count, 2 * 32 + 16 = 80, is set before the first start, because early completions
    // may arrive while later starts are still being issued.
    int pending = 2 * kRecorderChannels + kCameras;
    int succeeded = 0;
    // Failures count down too, so a failed start cannot hold up the wait. Notifying under the lock
    // keeps main from leaving the wait before notify_all has returned.
    const auto completion = [&](bool ok) {
        std::lock_guard lock(mutex);
        succeeded += ok ? 1 : 0;
        if (--pending == 0)
            done.notify_all();
    };
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < kRecorderChannels; ++c) {
        center.startRealTimeVideoFromDevice(
            recorder.get(), c, NET_STREAM_MAIN, DispatchQueue::global(), completion);
        center.startRealTimeVideoFromDevice(
            recorder.get(), c, NET_STREAM_SUB, DispatchQueue::global(), completion);
    }
    for (const auto& camera : cameras)
        center.startRealTimeVideoFromDevice(
            camera.get(), 0, NET_STREAM_MAIN, DispatchQueue::global(), completion);
    {
        // The predicate covers completions that all arrived before main got here. There is no time
        // limit: the wait relies on one completion per start.
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return pending == 0; });
    }
    const double ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("start80_all_completed_ms: %.1f\n", ms);
    // Read without the lock, since the last completion has already made its change.
    std::printf("start80_succeeded: %d\n", succeeded);

    for (int c = 0; c < kRecorderChannels; ++c) {
        center.stopRealTimeVideoFromDevice(recorder.get(), c, NET_STREAM_MAIN);
        center.stopRealTimeVideoFromDevice(recorder.get(), c, NET_STREAM_SUB);
    }
    for (const auto& camera : cameras)
        center.stopRealTimeVideoFromDevice(camera.get(), 0, NET_STREAM_MAIN);
    center.logoutDeviceNeedReset(recorder.get(), true);
    // Each empty block holds main until that node's queue has run it, and only then is the
    // simulator stopped.
    for (const auto& device : cameras)
        center.findNode(device->uniqueId)->queue().sync([] {});
    center.findNode(recorder->uniqueId)->queue().sync([] {});
    simulator.stop();
    return succeeded == 2 * kRecorderChannels + kCameras ? 0 : 1;
}
