#pragma once

// A benchmark's simulated recorder in this process: start() reads the device set from its text,
// starts it and sets up the device library; logIn() opens the program's configuration session to
// the set's first device; stop() (or the end of the object) cleans the library up. Every failure
// is said on standard error. Main thread, with an application object.

#include "core/model/CDevice.h"
#include "devsim/device/Simulator.h"
#include "devsim/model/DeviceSetReader.h"
#include "gateway/DispatchCenter.h"

#include "TarvexNetSDK.h"

#include <QString>

#include <cstdio>
#include <future>
#include <memory>
#include <string>

namespace bench {

class SimulatedRecorder {
public:
    SimulatedRecorder() = default;
    ~SimulatedRecorder() { stop(); }
    SimulatedRecorder(const SimulatedRecorder&) = delete;
    SimulatedRecorder& operator=(const SimulatedRecorder&) = delete;

    // False when the set cannot be read or started or the library cannot be set up.
    bool start(const char* deviceSet)
    {
        std::string error;
        auto set = kov::devsim::DeviceSetReader::readText(deviceSet, error);
        if (!set) {
            std::fprintf(stderr, "bad device set: %s\n", error.c_str());
            return false;
        }
        m_simulator = std::make_unique<kov::devsim::Simulator>(std::move(*set));
        m_started = m_simulator->start(false, error) && TARVEX_NET_Init() && TARVEX_NVR_Init();
        if (!m_started)
            std::fprintf(stderr, "cannot start the simulated recorder: %s\n", error.c_str());
        return m_started;
    }

    // The set's first device; after a start() that succeeded.
    kov::devsim::SimDevice& device() { return m_simulator->device(0); }

    // The recorder, with `channels` channels, logged in as user admin over `center`; null when
    // the login fails. Balance with center.endConfigDevice.
    std::shared_ptr<CDevice> logIn(DispatchCenter& center, int channels)
    {
        auto recorder = std::make_shared<CDevice>(1, QStringLiteral("NVR"), DeviceTypeNVR,
            QStringLiteral("127.0.0.1"), device().port(), QStringLiteral("admin"), QString(), 554, QString(),
            QString(), 0, channels, nullptr);
        std::promise<bool> begun;
        center.beginConfigDevice(
            recorder.get(), DispatchQueue::global(), [&](bool ok) { begun.set_value(ok); });
        if (!begun.get_future().get()) {
            std::fprintf(stderr, "cannot log in to the simulated recorder\n");
            return nullptr;
        }
        return recorder;
    }

    // Cleans the device library up (once); the simulated devices stay until the object ends.
    void stop()
    {
        if (!m_started)
            return;
        m_started = false;
        TARVEX_NET_Cleanup();
        TARVEX_NVR_Cleanup();
    }

private:
    std::unique_ptr<kov::devsim::Simulator> m_simulator;
    bool m_started = false;
};

} // namespace bench
