#pragma once

// A gateway of its own over the scripted library and a hand-driven clock, fresh for every test.

#include "tests/gateway/FakeTarvex.h"
#include "tests/gateway/GatewayTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

class GatewayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake().reset();
        center = std::make_unique<DispatchCenter>(FakeTarvex::api(), clock);
    }
    void TearDown() override { center.reset(); }

    static FakeTarvex& fake() { return FakeTarvex::instance(); }

    std::shared_ptr<CDevice> camera(int id, const char* ip = "10.0.0.1")
    {
        fake().addDevice(ip, false, 1);
        return gwtest::makeDevice(id, DeviceTypeIPC, QString::fromLatin1(ip), 1);
    }
    std::shared_ptr<CDevice> recorder(int id, int channels = 4, const char* ip = "10.0.0.2")
    {
        fake().addDevice(ip, true, channels);
        return gwtest::makeDevice(id, DeviceTypeNVR, QString::fromLatin1(ip), channels);
    }

    void testOnline(const CDevice& device)
    {
        center->testOnlineUseDevice(&device);
        gwtest::drain(*center, device.uniqueId);
    }

    // The recorder reports its channels: bit i of `enabled` bound, of `connected` connected.
    void reportChannels(const CDevice& device, uint32_t enabled, uint32_t connected)
    {
        ConnectConfigList list {};
        int n = 0;
        for (int c = 0; c < 32; ++c) {
            if (!(enabled & (1u << c)))
                continue;
            list.config[n].channel = c;
            list.config[n].isEnable = 1;
            list.config[n].state = (connected & (1u << c)) ? 1 : 0;
            ++n;
        }
        list.count = n;
        fireNvr(device, NVR_EVENT_CHANNEL_STATE, &list, sizeof(list));
    }

    // An event through the callback registered on the device's first open login.
    void fireNvr(const CDevice& device, uint32_t type, const void* payload, std::size_t length)
    {
        const auto handles = fake().liveLoginHandles(device.ip.toStdString());
        ASSERT_FALSE(handles.empty());
        fake().fireNvrEvent(handles.front(), type, payload, length);
        gwtest::drain(*center, device.uniqueId);
    }
    void fireNet(const CDevice& device, uint32_t type, const void* payload, std::size_t length)
    {
        const auto handles = fake().liveLoginHandles(device.ip.toStdString());
        ASSERT_FALSE(handles.empty());
        fake().fireNetEvent(handles.front(), type, payload, length);
        gwtest::drain(*center, device.uniqueId);
    }

    // An online recorder with its standing login and the channels of `enabled` bound and connected.
    std::shared_ptr<CDevice> onlineRecorder(
        int id, int channels, uint32_t enabled, const char* ip = "10.0.0.2")
    {
        auto device = recorder(id, channels, ip);
        testOnline(*device);
        reportChannels(*device, enabled, enabled);
        return device;
    }

    std::shared_ptr<gwtest::FakeClock> clock = std::make_shared<gwtest::FakeClock>();
    std::unique_ptr<DispatchCenter> center;
};
