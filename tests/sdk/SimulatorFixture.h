/*
 * Gives each test a fresh set of simulated devices, built from one JSON text, and drives the
 * library against them. SetUp starts the simulator before it initialises the two library parts,
 * and the login helpers then take the port from the running device picked by index, so they work
 * only after SetUp has succeeded. Events arrive through callbacks: an EventLog is handed over as
 * the user pointer, its static functions copy each event under a lock, and the test thread polls
 * the log, typically through a wait that retries until a deadline.
 */
#pragma once

// A simulator in this process on free loopback ports, with short library
// time-outs, and helpers to log in through the real library.

#include "TarvexNetSDK.h"
#include "devsim/device/Simulator.h"
#include "devsim/model/DeviceSetReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kovtest {

// Waits on a condition checked every few milliseconds (no timing is asserted).
inline bool eventually(
    const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    // The steady clock keeps the deadline right even if the system time is changed during the
    // wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check after the deadline, so a condition that became true during the final sleep
    // still counts. With a limit of zero the loop is skipped and this is the single check. The
    // condition may run many times, so it should not change what it tests.
    return done();
}

// Camera 0: PTZ and talk; camera 1: Wi-Fi, a password; recorder 2: 8 channels,
// cameras on 0, 1, 2 (PTZ on 0), channel 3 bound but not connected.
inline const char* kTestDeviceSet = R"({
    "devices": [
        { "kind": "camera", "name": "Cam PTZ", "modelName": "QC3320P", "model": 1120, "address": "127.0.0.1",
          "mac": "001201000001", "serial": "SN-CAM-1",
          "capabilities": { "ptz": true, "zoom": true, "focus": true, "audio": true, "talk": true, "statusLed": true } },
        { "kind": "camera", "name": "Cam WiFi", "modelName": "QC1210W", "model": 1030, "address": "127.0.0.1",
          "mac": "001201000002", "serial": "SN-CAM-2",
          "accounts": [ { "user": "admin", "password": "s3cret" }, { "user": "guest", "password": "" } ],
          "capabilities": { "wifi": 1, "audio": false, "sd": true } },
        { "kind": "recorder", "name": "NVR", "modelName": "QR4420XB", "address": "127.0.0.1",
          "mac": "001202000010", "serial": "SN-NVR-1", "channels": 8,
          "cameras": [
            { "channel": 0, "name": "Hall", "model": 1120, "capabilities": { "ptz": true, "zoom": true } },
            { "channel": 1, "name": "Stairs", "model": 1030 },
            { "channel": 2, "name": "Store", "model": 1050, "capabilities": { "sd": true } },
            { "channel": 3, "name": "Gate", "model": 1030, "connected": false } ] }
    ]
})";

class SimulatorFixture : public ::testing::Test {
protected:
    // These indexes follow the order of the "devices" array above; reordering the JSON means
    // changing them too.
    static constexpr size_t kPtzCamera = 0;
    static constexpr size_t kWifiCamera = 1;
    static constexpr size_t kRecorder = 2;

    void SetUp() override
    {
        // The last argument 1 overwrites a value already set in the environment, so the outer
        // shell cannot change the time-outs of a test.
        setenv("KOV_SDK_CONNECT_TIMEOUT_MS", "2000", 1);
        setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "4000", 1);
        setenv("KOV_SDK_RECONNECT_INTERVAL_MS", "50", 1);
        setenv("KOV_SDK_SEARCH_WAIT_MS", "1000", 1);
        std::string error;
        auto set = kov::devsim::DeviceSetReader::readText(kTestDeviceSet, error);
        // A fatal failure here leaves SetUp at once. GoogleTest then skips the test body but still
        // calls TearDown, which may therefore find no simulator.
        ASSERT_TRUE(set) << error;
        m_sim = std::make_unique<kov::devsim::Simulator>(*set);
        ASSERT_TRUE(m_sim->start(true, error)) << error;
        ASSERT_TRUE(TARVEX_NET_Init());
        ASSERT_TRUE(TARVEX_NVR_Init());
    }

    void TearDown() override
    {
        // The library is shut down while the simulator still runs, so the devices do not vanish
        // under open logins.
        TARVEX_NET_Cleanup();
        TARVEX_NVR_Cleanup();
        m_sim.reset();
    }

    kov::devsim::SimDevice& device(size_t i) { return m_sim->device(i); }

    LoginParam params(
        size_t deviceIndex, const char* user = "admin", const char* password = "", bool events = true)
    {
        LoginParam p;
        // Zeroing first also provides the terminators: the strncpy calls below copy at most one
        // byte less than the field, so a longer name or password is cut and still ends in a zero.
        std::memset(&p, 0, sizeof p);
        std::strcpy(p.ip, "127.0.0.1");
        p.port = device(deviceIndex).port();
        std::strncpy(p.userName, user, sizeof p.userName - 1);
        std::strncpy(p.password, password, sizeof p.password - 1);
        p.uidEmpty = 1;
        p.eventThread = events ? 1 : 0;
        return p;
    }

    TVX_HANDLE loginCamera(size_t deviceIndex, const char* password = "", bool events = true)
    {
        LoginParam p = params(deviceIndex, "admin", password, events);
        const TVX_HANDLE h = TARVEX_NET_Login(&p);
        // A failed login is recorded without ending the test, and the handle is returned either
        // way; callers that cannot go on without a login must check it.
        EXPECT_GE(h, 1) << "result " << p.result;
        return h;
    }

    TVX_HANDLE loginRecorder(bool events = true)
    {
        LoginParam p = params(kRecorder, "admin", "", events);
        const TVX_HANDLE h = TARVEX_NVR_Login(&p);
        EXPECT_GE(h, 1) << "result " << p.result;
        return h;
    }

    std::unique_ptr<kov::devsim::Simulator> m_sim;
};

// Collects events of one login; safe to read from the test thread.
struct EventLog {
    std::mutex mutex;
    std::vector<uint32_t> types;
    std::vector<std::vector<uint8_t>> payloads;
    std::atomic<int> afterClose { 0 };
    std::atomic<bool> closed { false };

    void add(uint32_t type, const char* payload, size_t length)
    {
        // Counts events that arrive after the test has set the flag. The event is still stored
        // below, so it also shows up in count and last.
        if (closed)
            ++afterClose;
        std::lock_guard lock(mutex);
        // Both vectors grow under one lock, so index i always means the same event in each.
        types.push_back(type);
        payloads.emplace_back(payload, payload + length);
    }
    size_t count(uint32_t type)
    {
        std::lock_guard lock(mutex);
        return size_t(std::count(types.begin(), types.end(), type));
    }
    std::vector<uint32_t> snapshot()
    {
        std::lock_guard lock(mutex);
        return types;
    }
    std::vector<uint8_t> last(uint32_t type)
    {
        std::lock_guard lock(mutex);
        // Searches from the newest event back; with types 3, 5, 3 a search for 3 gives the payload
        // at index 2. The decrement inside the condition lets the unsigned index stop after 0
        // without wrapping in the body.
        for (size_t i = types.size(); i-- > 0;) {
            if (types[i] == type)
                return payloads[i];
        }
        return {};
    }

    static void camera(TVX_HANDLE, NetEvent* e, void* user)
    {
        // The log must outlive the login that carries it as the user pointer. The copied length is
        // the size of the payload field, not a length taken from the event.
        static_cast<EventLog*>(user)->add(e->type, e->payload, sizeof e->payload);
    }
    static void recorder(TVX_HANDLE, NvrEvent* e, void* user)
    {
        static_cast<EventLog*>(user)->add(e->type, e->payload, sizeof e->payload);
    }
};

} // namespace kovtest
