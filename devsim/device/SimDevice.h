#pragma once

// One simulated camera or recorder: listens on its own loopback address and
// port, runs one SimSession per connection, and keeps the device's state
// (accounts, configuration, PTZ, what it received). The steering members are
// for tests and the control interface; all members are thread-safe.

#include "devsim/model/CameraConfigStore.h"
#include "devsim/model/DeviceSpec.h"
#include "devsim/model/PtzState.h"
#include "devsim/model/RecorderConfigStore.h"
#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireFormat.h"
#include "sdk/src/protocol/WireSocket.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kov::devsim {

class SimSession;

// A broken peer, for tests of the library's input checks.
enum class Garbage {
    Noise, // bytes that are no frame header
    Oversized, // a header announcing more than any frame may carry
    Truncated, // a header and half its payload, then the connection ends
};

struct ReceivedWrite {
    int code = 0;
    std::vector<uint8_t> bytes;
};

class SimDevice {
public:
    explicit SimDevice(DeviceSpec spec);
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    bool start();
    void stop();
    uint16_t port() const { return m_port.load(); }
    const DeviceSpec& spec() const { return m_spec; }
    bool isRecorder() const { return m_spec.kind == DeviceKind::Recorder; }

    // --- steering ---
    // Off the network: the listener closes and every connection drops.
    void setOnline(bool online);
    bool isOnline() const { return m_online.load(); }
    // Takes connections but never greets (a device that does not answer).
    void setMute(bool mute) { m_mute = mute; }
    bool isMuted() const { return m_mute.load(); }
    void setDelay(wire::Operation op, std::chrono::milliseconds delay);
    // Answers every request of `op` with `status` (0: answer normally).
    void setFailure(wire::Operation op, int status);
    void raiseAlarm(int channel);
    void endAlarm(int channel);
    void raisePcAudioAlarm(int channel);
    void sendEvent(uint32_t type, const std::vector<uint8_t>& payload);
    // Binds or unbinds a recorder channel and announces the new channel states.
    void setChannelState(int channel, bool enabled, bool connected);
    void sendGarbage(Garbage kind);
    void setCameraRecord(int code, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> cameraRecord(int code);
    void setRecorderValue(int code, int channel, const std::string& key, const std::string& value);
    std::string recorderValue(int code, int channel, const std::string& key);

    // --- what it received ---
    std::vector<PtzCommandRecord> ptzCommands();
    size_t talkBytes() const { return m_talkBytes.load(); }
    std::vector<ReceivedWrite> writes();
    std::vector<Account> accounts();
    int connectionCount();
    int streamCount() const { return m_streams.load(); }
    uint64_t framesSent() const { return m_framesSent.load(); }

    // --- used by the sessions ---
    int checkLogin(const std::string& user, const wire::Nonce& deviceNonce, const wire::Nonce& clientNonce,
        const wire::Proof& proof, std::string& password);
    bool replaceAccount(const std::string& oldUser, const std::string& user, const std::string& password);
    std::optional<int> failureFor(wire::Operation op);
    std::chrono::milliseconds delayFor(wire::Operation op);
    bool channelStreamable(int channel);
    std::vector<DeviceEvent> loginEvents();
    // Runs `f` with the state locked.
    template <typename F> auto withState(F&& f)
    {
        std::lock_guard lock(m_stateMutex);
        return f(m_cameraConfig, m_recorderConfig, m_ptz);
    }
    void recordPtz(const PtzCommandRecord& record);
    void recordWrite(int code, const std::string& bytes);
    void addTalkBytes(size_t n) { m_talkBytes += n; }
    void streamStarted() { ++m_streams; }
    void streamStopped() { --m_streams; }
    void frameSent() { ++m_framesSent; }
    void broadcast(const DeviceEvent& event);

private:
    void acceptLoop();
    void dropSessions();
    std::vector<uint8_t> channelStates();

    DeviceSpec m_spec;
    std::atomic<uint16_t> m_port { 0 };
    std::atomic<bool> m_online { true };
    std::atomic<bool> m_running { false };
    std::atomic<bool> m_mute { false };
    std::thread m_acceptThread;
    wire::WireListener m_listener;
    std::mutex m_listenerMutex;

    std::mutex m_sessionsMutex;
    std::vector<std::shared_ptr<SimSession>> m_sessions;

    std::mutex m_stateMutex;
    std::vector<Account> m_accounts;
    CameraConfigStore m_cameraConfig;
    RecorderConfigStore m_recorderConfig;
    std::vector<PtzState> m_ptz; // one per channel
    std::vector<bool> m_channelEnabled;
    std::vector<bool> m_channelConnected;
    std::vector<PtzCommandRecord> m_ptzLog;
    std::vector<ReceivedWrite> m_writes;
    std::map<wire::Operation, int> m_failures;
    std::map<wire::Operation, std::chrono::milliseconds> m_delays;

    std::atomic<size_t> m_talkBytes { 0 };
    std::atomic<int> m_streams { 0 };
    std::atomic<uint64_t> m_framesSent { 0 };
};

} // namespace kov::devsim
