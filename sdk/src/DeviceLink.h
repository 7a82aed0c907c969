#pragma once

// One TCP connection of one login: the login handshake, requests matched to
// their replies with a time-out, and a reader thread that hands events and
// frames to the listener. The reader runs on its own thread; request() may be
// called from any thread. Shared (std::shared_ptr) so that a reader thread that
// is still unwinding keeps the link alive.

#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireFormat.h"
#include "sdk/src/protocol/WireSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kov::sdk {

// Receives what the device pushes. Called on the link's reader thread.
class DeviceLinkListener {
public:
    virtual ~DeviceLinkListener() = default;
    // Returning false means the peer broke the protocol: the link is ended.
    virtual bool linkEvent(uint32_t type, const uint8_t* payload, size_t length) = 0;
    virtual void linkFrame(
        uint32_t streamId, int frameType, double timeStamp, const uint8_t* data, size_t length)
        = 0;
    // Recorder playback frames and events, by playback id.
    virtual void linkPlaybackFrame(
        uint32_t playbackId, int channel, int frameType, double timeStamp, const uint8_t* data, size_t length)
    {
        (void)playbackId, (void)channel, (void)frameType, (void)timeStamp, (void)data, (void)length;
    }
    virtual void linkPlaybackEvent(uint32_t playbackId, int event) { (void)playbackId, (void)event; }
    // A piece of a download; returning false means the peer broke the protocol.
    virtual bool linkDownloadData(
        uint32_t downloadId, uint64_t offset, uint64_t total, const uint8_t* data, size_t length)
    {
        (void)downloadId, (void)offset, (void)total, (void)data, (void)length;
        return true;
    }
    virtual void linkDownloadEnd(uint32_t downloadId, int status) { (void)downloadId, (void)status; }
    // The connection ended (peer closed, garbage, or shutdown); called once.
    virtual void linkLost() = 0;
};

struct LoginResult {
    int code = 1; // the SDK result code
    wire::DeviceKind kind = wire::DeviceKind::Camera;
    uint32_t channelCount = 0;
};

class DeviceLink : public std::enable_shared_from_this<DeviceLink> {
public:
    struct Reply {
        int32_t status = 0;
        std::vector<uint8_t> payload;
    };

    DeviceLink() = default;
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Connects and logs in; the reader thread starts only on success. Set the
    // listener first: events may follow the login reply at once.
    LoginResult open(const std::string& address, uint16_t port, const std::string& user,
        const std::string& password, bool events, std::chrono::milliseconds connectTimeout,
        std::chrono::milliseconds requestTimeout);
    // The same over a connected stream socket that the link takes over (a socket
    // pair in the fuzz targets, which play the device without a network).
    LoginResult openConnected(int fd, const std::string& user, const std::string& password, bool events,
        std::chrono::milliseconds greetingTimeout, std::chrono::milliseconds requestTimeout);
    void setListener(DeviceLinkListener* listener) { m_listener.store(listener); }

    // Sends a request and waits for its reply. Returns a result code: 0 with
    // `reply` filled, NET_RET_API_TIMEOUT, NET_RET_DEVICE_OFFLINE when the link
    // is down, or the device's status.
    // On the reader thread itself (inside a frame callback) no reply could ever
    // be read: the request fails at once with NET_RET_FAILED.
    int request(wire::Operation op, const std::vector<uint8_t>& arguments, Reply& reply,
        std::chrono::milliseconds timeout);
    // Sends a request without waiting for its reply (which is then dropped).
    bool post(wire::Operation op, const std::vector<uint8_t>& arguments);

    const wire::SessionKey& sessionKey() const { return m_sessionKey; }
    bool isUp() const { return m_up.load(); }
    // Ends the connection; waits for the reader thread unless called on it.
    void close();

private:
    // The login handshake on the connected socket; starts the reader on success.
    LoginResult greet(const std::string& user, const std::string& password, bool events,
        std::chrono::milliseconds greetingTimeout, std::chrono::milliseconds requestTimeout);
    void readLoop();
    // Takes in one message the device sent after the login; false when the peer
    // broke the protocol (or said goodbye) and the link must end. One handler per
    // message type, each checking the message's own fields.
    bool handleMessage(const wire::FrameHeader& header, const std::vector<uint8_t>& payload);
    bool onReply(uint32_t sequence, const std::vector<uint8_t>& payload);
    bool onEvent(const std::vector<uint8_t>& payload);
    bool onFrame(const std::vector<uint8_t>& payload);
    bool onPlaybackFrame(const std::vector<uint8_t>& payload);
    bool onPlaybackEvent(const std::vector<uint8_t>& payload);
    bool onDownloadData(const std::vector<uint8_t>& payload);
    bool onDownloadEnd(const std::vector<uint8_t>& payload);
    void failPending();

    wire::WireSocket m_socket;
    wire::SessionKey m_sessionKey {};
    std::atomic<DeviceLinkListener*> m_listener { nullptr };
    std::atomic<bool> m_up { false };
    std::atomic<uint32_t> m_nextSequence { 1 };
    std::thread m_reader;
    std::atomic<std::thread::id> m_readerId {};
    // How long the rest of a frame may take once its header has arrived, and
    // how long the device may stay silent before it is asked for a sign of life.
    std::chrono::milliseconds m_frameLimit { 10000 };
    std::mutex m_closeMutex;

    struct Pending {
        bool done = false;
        Reply reply;
    };
    std::mutex m_pendingMutex;
    std::condition_variable m_pendingChanged;
    std::map<uint32_t, std::shared_ptr<Pending>> m_pending;
};

} // namespace kov::sdk
