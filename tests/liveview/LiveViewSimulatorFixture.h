#pragma once

// The grid and cell tests over simulated devices in this process: two cameras
// that talk back (with sound), one that cannot, and a four-channel recorder,
// reached through the real device library by the fixture's gateway, whose live
// frames go to the grids the test registers.

#include "tests/liveview/LiveViewFixture.h"

#include "devsim/device/Simulator.h"
#include "devsim/media/TestPattern.h"
#include "devsim/model/DeviceSetReader.h"

#include "gateway/DeviceNode.h"

#include "TarvexNetSDK.h"

#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace kovtest {

// Waits until the gateway holds the device as online (its state lives on the device's queue).
// A recorder also waits until its channels in `enabledMask` are reported enabled.
inline bool eventuallyOnline(DispatchCenter& gateway, int deviceId, uint32_t enabledMask = 0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
        if (const auto node = gateway.findNode(deviceId)) {
            bool online = false;
            node->queue().sync(
                [&] { online = node->isOnline() && (node->chnEnable & enabledMask) == enabledMask; });
            if (online)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace kovtest

namespace lvtest {

inline const char* kLiveDeviceSet = R"({
    "devices": [
        { "kind": "camera", "name": "Door", "model": 1120, "address": "127.0.0.1", "mac": "001201000101",
          "capabilities": { "audio": true, "talk": true } },
        { "kind": "camera", "name": "Yard", "model": 1120, "address": "127.0.0.1", "mac": "001201000102",
          "capabilities": { "audio": true, "talk": true } },
        { "kind": "camera", "name": "Hall", "model": 1030, "address": "127.0.0.1", "mac": "001201000103",
          "capabilities": { "audio": false, "talk": false } },
        { "kind": "recorder", "name": "NVR", "address": "127.0.0.1", "mac": "001202000110", "channels": 4,
          "cameras": [ { "channel": 0, "name": "Gate" }, { "channel": 1, "name": "Lane" },
                       { "channel": 2, "name": "Dock" }, { "channel": 3, "name": "Roof" } ] }
    ]
})";

class LiveViewSimulatorFixture : public LiveViewFixture {
protected:
    static constexpr size_t kDoor = 0;
    static constexpr size_t kYard = 1;
    static constexpr size_t kHall = 2;
    static constexpr size_t kRecorder = 3;

    void SetUp() override
    {
        setenv("KOV_SDK_CONNECT_TIMEOUT_MS", "2000", 1);
        setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "4000", 1);
        setenv("KOV_SDK_RECONNECT_INTERVAL_MS", "50", 1);
        std::string error;
        auto set = kov::devsim::DeviceSetReader::readText(kLiveDeviceSet, error);
        ASSERT_TRUE(set) << error;
        m_sim = std::make_unique<kov::devsim::Simulator>(*set);
        ASSERT_TRUE(m_sim->start(false, error)) << error;
        ASSERT_TRUE(TARVEX_NET_Init());
        ASSERT_TRUE(TARVEX_NVR_Init());
        LiveViewFixture::SetUp();
        door = camera(11, QString(), sim(kDoor).port());
        yard = camera(12, QString(), sim(kYard).port());
        hall = camera(13, QString(), sim(kHall).port());
        nvr = recorder(14, 4, sim(kRecorder).port());
    }

    void TearDown() override
    {
        LiveViewFixture::TearDown();
        TARVEX_NET_Cleanup();
        TARVEX_NVR_Cleanup();
        m_sim.reset();
    }

    kov::devsim::SimDevice& sim(size_t index) { return m_sim->device(index); }

    // A grid registered for the gateway's live frames.
    MultyVideoViewsManager& liveGridOnGateway(int pageSize = 4)
    {
        MultyVideoViewsManager& grid = liveGrid(pageSize);
        gateway->addObserver(&grid);
        return grid;
    }

    // Logs the gateway in to the device and waits until it counts as online.
    bool online(const std::shared_ptr<CDevice>& device)
    {
        gateway->testOnlineUseDevice(device.get());
        const uint32_t channels = device->type == DeviceTypeNVR ? (1u << device->channelCount) - 1 : 0;
        return kovtest::eventuallyOnline(*gateway, device->uniqueId, channels);
    }

    // Opens the stream (logging in first when the device is not online yet) and waits for the answer.
    bool openStream(const std::shared_ptr<CDevice>& device, int channel, int streamType)
    {
        if (!online(device))
            return false;
        auto answer = std::make_shared<std::promise<bool>>();
        auto result = answer->get_future();
        gateway->startRealTimeVideoFromDevice(device.get(), channel, streamType, DispatchQueue::global(),
            [answer](bool ok) { answer->set_value(ok); });
        return result.wait_for(std::chrono::seconds(15)) == std::future_status::ready && result.get();
    }

    // Puts a channel on a cell, opens its stream in the cell's stream type and marks the cell playing.
    bool play(
        MultyVideoViewsManager& grid, int viewId, const std::shared_ptr<CDevice>& device, int channel = 0)
    {
        grid.setViewGroupChannel(viewId, nullptr, channelOf(device, channel));
        if (!openStream(device, channel, grid.streamTypeOfViewId(viewId)))
            return false;
        grid.setViewState(viewId, VideoStatePlaying);
        return true;
    }

    // The clip index of the port's last picture, -1 when it has none.
    static int clipIndexOfPort(int port)
    {
        int index = -1;
        if (!AVPLAY_DecodeLock(port))
            return -1;
        void* data = nullptr;
        int pitch = 0, width = 0, height = 0;
        if (AVPLAY_GetDecodedData(port, &data, &pitch, &width, &height))
            index = kov::devsim::TestPattern::readClipIndex(
                static_cast<const uint8_t*>(data), pitch, width, height);
        AVPLAY_DecodeUnLock(port);
        return index;
    }
    static QSize pictureSizeOfPort(int port)
    {
        QSize size;
        if (!AVPLAY_DecodeLock(port))
            return size;
        void* data = nullptr;
        int pitch = 0, width = 0, height = 0;
        if (AVPLAY_GetDecodedData(port, &data, &pitch, &width, &height))
            size = QSize(width, height);
        AVPLAY_DecodeUnLock(port);
        return size;
    }

    std::shared_ptr<CDevice> door, yard, hall, nvr;

private:
    std::unique_ptr<kov::devsim::Simulator> m_sim;
};

} // namespace lvtest
