#pragma once

// Simulated devices in this process on free loopback ports, answering the device search, with the
// real device library pointed at them and short time-outs: what a screen test over devices starts in
// its SetUp and ends in its TearDown. The suite links the simulator (kov_devsim).

#include "TarvexNetSDK.h"
#include "devsim/device/Simulator.h"
#include "devsim/model/DeviceSetReader.h"

#include <QString>

#include <cstdlib>
#include <memory>
#include <string>

namespace kovtest {

class InProcessDevices {
public:
    InProcessDevices() = default;
    InProcessDevices(const InProcessDevices&) = delete;
    InProcessDevices& operator=(const InProcessDevices&) = delete;
    ~InProcessDevices() { stop(); }

    // Starts the devices of the JSON device set; false with the reason in `error`.
    bool start(const char* deviceSet, std::string& error)
    {
        setenv("KOV_SDK_CONNECT_TIMEOUT_MS", "1000", 1);
        setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "2000", 1);
        setenv("KOV_SDK_SEARCH_WAIT_MS", "300", 1);
        auto set = kov::devsim::DeviceSetReader::readText(deviceSet, error);
        if (!set)
            return false;
        m_sim = std::make_unique<kov::devsim::Simulator>(*set);
        if (!m_sim->start(true, error))
            return false;
        setenv("KOV_DISCOVERY_ENDPOINT",
            QStringLiteral("127.0.0.1:%1").arg(m_sim->discoveryPort()).toUtf8().constData(), 1);
        m_initialised = TARVEX_NET_Init() && TARVEX_NVR_Init();
        if (!m_initialised)
            error = "the device library did not start";
        return m_initialised;
    }
    void stop()
    {
        if (m_initialised) {
            TARVEX_NET_Cleanup();
            TARVEX_NVR_Cleanup();
            m_initialised = false;
        }
        m_sim.reset();
        unsetenv("KOV_DISCOVERY_ENDPOINT");
    }

    kov::devsim::Simulator& simulator() { return *m_sim; }

private:
    std::unique_ptr<kov::devsim::Simulator> m_sim;
    bool m_initialised = false;
};

} // namespace kovtest
