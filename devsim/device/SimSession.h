#pragma once

// One connection to a simulated device: greets with a nonce, checks the
// login proof, then answers requests and paces the frames of its streams on
// one thread of its own. stop() ends the connection and joins the thread.

#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireFormat.h"
#include "sdk/src/protocol/WireSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kov::devsim {

class SimDevice;
class VideoClip;
struct DeviceEvent;
enum class Garbage;

class SimSession : public std::enable_shared_from_this<SimSession> {
public:
    SimSession(SimDevice& device, int fd);
    ~SimSession();

    void start();
    void stop();
    bool finished() const { return m_finished.load(); }
    bool loggedIn() const { return m_loggedIn.load(); }

    // From other threads: push an event (when the login asked for events) or garbage.
    void sendEvent(const DeviceEvent& event);
    void sendGarbage(Garbage kind);

private:
    struct Stream {
        int channel = 0;
        int type = 0;
        size_t index = 0;
        std::shared_ptr<const VideoClip> clip;
    };

    void run();
    bool handshake();
    bool handleRequest(uint32_t sequence, const std::vector<uint8_t>& payload);
    void sendFrames();
    bool reply(uint32_t sequence, int32_t status, const std::vector<uint8_t>& body = {});
    bool sleepInterruptible(std::chrono::milliseconds duration);

    SimDevice& m_device;
    wire::WireSocket m_socket;
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_finished { false };
    std::atomic<bool> m_loggedIn { false };
    std::atomic<bool> m_events { false };
    // Held while the login completes, so pushes from other threads see it whole.
    std::mutex m_pushMutex;
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepWake;

    wire::SessionKey m_sessionKey {};
    std::string m_user;
    std::map<uint32_t, Stream> m_streams; // session thread only
    bool m_talkOpen = false;
};

} // namespace kov::devsim
