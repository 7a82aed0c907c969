#pragma once

// The gateway over the real device library and the simulated devices of this process: the PTZ camera
// (id 11), the Wi-Fi camera (id 12) and the eight-channel recorder (id 13), with a clock moved by hand.

#include "tests/gateway/GatewayTestSupport.h"
#include "tests/sdk/SimulatorFixture.h"

class GatewayOverSimulator : public kovtest::SimulatorFixture {
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        center = std::make_unique<DispatchCenter>(TarvexApi::real(), clock);
        ptzCamera = record(11, kPtzCamera, DeviceTypeIPC, 1);
        wifiCamera = record(12, kWifiCamera, DeviceTypeIPC, 1);
        wifiCamera->userPsw = QStringLiteral("s3cret");
        nvr = record(13, kRecorder, DeviceTypeNVR, 8);
    }
    void TearDown() override
    {
        center.reset();
        SimulatorFixture::TearDown();
    }

    std::shared_ptr<CDevice> record(int id, size_t index, DeviceType type, int channels)
    {
        auto device
            = gwtest::makeDevice(id, type, QStringLiteral("127.0.0.1"), channels, this->device(index).port());
        device->userPsw.clear();
        return device;
    }
    void testOnline(const CDevice& device)
    {
        center->testOnlineUseDevice(&device);
        gwtest::drain(*center, device.uniqueId);
    }
    // The recorder online with its standing login and its channel states applied.
    void recorderOnline()
    {
        testOnline(*nvr);
        const auto node = center->findNode(nvr->uniqueId);
        ASSERT_TRUE(kovtest::eventually([&] {
            // The mask belongs to the device queue, where the recorder's events keep arriving.
            uint32_t enabled = 0;
            node->queue().sync([&] { enabled = node->chnEnable; });
            return enabled == 0xfu;
        }));
    }

    std::shared_ptr<gwtest::FakeClock> clock = std::make_shared<gwtest::FakeClock>();
    std::unique_ptr<DispatchCenter> center;
    std::shared_ptr<CDevice> ptzCamera, wifiCamera, nvr;
};
