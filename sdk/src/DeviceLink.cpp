/*
 * Carries one device session over one socket: a handshake on the caller's thread, then a reader
 * thread that sorts incoming messages into replies and pushed data. Replies are matched by
 * sequence number to callers waiting in request(), while pushed data goes to the listener on the
 * reader thread. Clearing m_up and then notifying m_pendingChanged releases the waiters when the
 * link ends. The object must be owned by a shared_ptr before open() or openConnected(), because
 * the reader keeps it alive while it runs.
 */
#include "sdk/src/DeviceLink.h"

#include "TarvexNetSDK.h"
#include "sdk/src/protocol/WireReader.h"
#include "sdk/src/protocol/WireWriter.h"

#include <poll.h>
#include <sodium.h>

#include <cerrno>

namespace kov::sdk {

using namespace std::chrono_literals;

DeviceLink::~DeviceLink()
{
    // The last reference may be the reader's own, so this can run on the reader thread; close()
    // then detaches instead of joining itself.
    close();
    sodium_memzero(m_sessionKey.data(), m_sessionKey.size());
}

// Maps connect failures to result codes, then hands over to greet(). connectTimeout is spent twice
// at most: once on connecting and once on waiting for the greeting.
LoginResult DeviceLink::open(const std::string& address, uint16_t port, const std::string& user,
    const std::string& password, bool events, std::chrono::milliseconds connectTimeout,
    std::chrono::milliseconds requestTimeout)
{
    LoginResult result;
    switch (wire::WireSocket::connectTo(address, port, connectTimeout, m_socket)) {
    case wire::ConnectResult::Connected:
        break;
    case wire::ConnectResult::TimedOut:
        result.code = NET_RET_TIMEOUT;
        return result;
    case wire::ConnectResult::Refused:
        result.code = NET_RET_DEVICE_OFFLINE;
        return result;
    case wire::ConnectResult::BadAddress:
        result.code = NET_RET_PARAMETER_ERROR;
        return result;
    }
    return greet(user, password, events, connectTimeout, requestTimeout);
}

LoginResult DeviceLink::openConnected(int fd, const std::string& user, const std::string& password,
    bool events, std::chrono::milliseconds greetingTimeout, std::chrono::milliseconds requestTimeout)
{
    m_socket.adopt(fd);
    return greet(user, password, events, greetingTimeout, requestTimeout);
}

// Expects Hello, answers with Login and waits for LoginReply, all before the reader thread exists,
// so receive() has no competitor here. A late greeting gives NET_RET_TIMEOUT, a late login reply
// NET_RET_API_TIMEOUT.
LoginResult DeviceLink::greet(const std::string& user, const std::string& password, bool events,
    std::chrono::milliseconds greetingTimeout, std::chrono::milliseconds requestTimeout)
{
    LoginResult result;
    // A device that takes the connection but never greets counts as unreachable.
    wire::FrameHeader header;
    std::vector<uint8_t> payload;
    auto rc = m_socket.receive(header, payload, greetingTimeout);
    if (rc == wire::ReceiveResult::TimedOut) {
        result.code = NET_RET_TIMEOUT;
        return result;
    }
    if (rc != wire::ReceiveResult::Message || header.type != wire::MessageType::Hello) {
        result.code = rc == wire::ReceiveResult::Closed ? NET_RET_DEVICE_OFFLINE : NET_RET_DATA_ERROR;
        return result;
    }
    wire::WireReader hello(payload.data(), payload.size());
    const uint32_t version = hello.u32();
    const uint8_t kind = hello.u8();
    const uint32_t channels = hello.u32();
    wire::Nonce deviceNonce {};
    hello.raw(deviceNonce.data(), deviceNonce.size());
    // Trailing bytes are refused as well as missing ones. Limiting kind to 0 or 1 is what makes
    // the later cast to DeviceKind valid.
    if (!hello.ok() || !hello.atEnd() || version != wire::kProtocolVersion || kind > 1
        || channels > NVR_MAX_CHANNEL) {
        result.code = NET_RET_DATA_ERROR;
        return result;
    }

    // The message carries the user name, this nonce and the proof, not the password itself. The
    // same two nonces later go into the session key, so both must stay unchanged until then.
    const wire::Nonce clientNonce = wire::LoginProof::randomNonce();
    const wire::Proof proof = wire::LoginProof::compute(password, deviceNonce, clientNonce, user);
    wire::WireWriter login;
    login.text(user);
    login.raw(clientNonce.data(), clientNonce.size());
    login.raw(proof.data(), proof.size());
    login.u8(events ? 1 : 0);
    if (!m_socket.send(wire::MessageType::Login, 0, login.bytes())) {
        result.code = NET_RET_DEVICE_OFFLINE;
        return result;
    }
    rc = m_socket.receive(header, payload, requestTimeout);
    if (rc == wire::ReceiveResult::TimedOut) {
        result.code = NET_RET_API_TIMEOUT;
        return result;
    }
    if (rc != wire::ReceiveResult::Message || header.type != wire::MessageType::LoginReply) {
        result.code = rc == wire::ReceiveResult::Closed ? NET_RET_DEVICE_OFFLINE : NET_RET_DATA_ERROR;
        return result;
    }
    wire::WireReader reply(payload.data(), payload.size());
    const int32_t code = reply.i32();
    if (!reply.ok() || !reply.atEnd()) {
        result.code = NET_RET_DATA_ERROR;
        return result;
    }
    result.code = code;
    if (code != NET_RET_SUCCESS) {
        // Negative codes from the device collapse to NET_RET_FAILED; other failure codes reach the
        // caller unchanged.
        if (code < 0)
            result.code = NET_RET_FAILED;
        return result;
    }
    result.kind = static_cast<wire::DeviceKind>(kind);
    result.channelCount = channels;
    m_sessionKey = wire::LoginProof::sessionKey(password, deviceNonce, clientNonce);
    // Set before the thread starts, since readLoop() reads it without a lock.
    m_frameLimit = requestTimeout;
    // Must precede the thread: if the reader failed at once and cleared m_up, setting it
    // afterwards would show a link as up with nobody reading.
    m_up = true;
    m_reader = std::thread([self = shared_from_this()] { self->readLoop(); });
    // Stored here and at the top of readLoop(), so the id is known whichever thread gets there
    // first.
    m_readerId = m_reader.get_id();
    return result;
}

void DeviceLink::readLoop()
{
    m_readerId = std::this_thread::get_id();
    wire::FrameHeader header;
    std::vector<uint8_t> payload;
    // A device that says nothing for a while is asked for a sign of life; one
    // that stays silent for a second while is gone, even with its socket open.
    int silentSpells = 0;
    for (;;) {
        pollfd p { m_socket.fd(), POLLIN, 0 };
        const int ready = ::poll(&p, 1, int(m_frameLimit.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            // With a 5 s limit, silence brings a ping after 5 s and ends the loop after 10 s;
            // incoming data restarts the count.
            if (++silentSpells >= 2 || !post(wire::Operation::Ping, {}))
                break;
            continue;
        }
        silentSpells = 0;
        // Once a frame has begun, all of it must arrive in time: header and payload.
        const auto rc = m_socket.receive(header, payload, m_frameLimit);
        if (rc != wire::ReceiveResult::Message)
            break;
        if (!handleMessage(header, payload))
            break;
    }
    // m_up falls before failPending(), as the waiters test it when they wake. The old value tells
    // a lost link from a deliberate one: close() has already cleared it, so linkLost() is not
    // reported then.
    const bool wasUp = m_up.exchange(false);
    m_socket.shutdown();
    failPending();
    if (wasUp) {
        if (auto* l = m_listener.load())
            l->linkLost();
    }
}

// Returning false ends readLoop() and with it the link.
bool DeviceLink::handleMessage(const wire::FrameHeader& header, const std::vector<uint8_t>& payload)
{
    switch (header.type) {
    case wire::MessageType::Reply:
        return onReply(header.sequence, payload);
    case wire::MessageType::Event:
        return onEvent(payload);
    case wire::MessageType::Frame:
        return onFrame(payload);
    case wire::MessageType::PlaybackFrame:
        return onPlaybackFrame(payload);
    case wire::MessageType::PlaybackEvent:
        return onPlaybackEvent(payload);
    case wire::MessageType::DownloadData:
        return onDownloadData(payload);
    case wire::MessageType::DownloadEnd:
        return onDownloadEnd(payload);
    case wire::MessageType::Bye: // the device ends the link
    default: // handshake messages after the handshake are a broken peer
        return false;
    }
}

bool DeviceLink::onReply(uint32_t sequence, const std::vector<uint8_t>& payload)
{
    wire::WireReader r(payload.data(), payload.size());
    const int32_t status = r.i32();
    if (!r.ok())
        return false;
    std::lock_guard lock(m_pendingMutex);
    const auto it = m_pending.find(sequence);
    // A sequence without an entry is normal: the request timed out and was erased, or the message
    // came from post(), which registers nothing.
    if (it != m_pending.end()) {
        it->second->reply.status = status;
        it->second->reply.payload.assign(payload.begin() + 4, payload.end());
        it->second->done = true;
        m_pendingChanged.notify_all();
    }
    return true;
}

// The listener's verdict is passed on, so a false from linkEvent() drops the link. Without a
// listener the event is discarded and the link stays up.
bool DeviceLink::onEvent(const std::vector<uint8_t>& payload)
{
    wire::WireReader r(payload.data(), payload.size());
    const uint32_t type = r.u32();
    if (!r.ok())
        return false;
    if (auto* l = m_listener.load())
        return l->linkEvent(type, payload.data() + 4, payload.size() - 4);
    return true;
}

bool DeviceLink::onFrame(const std::vector<uint8_t>& payload)
{
    // Stream id, frame type and time stamp take 13 bytes, so a 113-byte payload hands 100 bytes of
    // frame data to the listener. The pointer refers to the reader's buffer, which the next
    // message reuses.
    constexpr size_t kPrefix = 4 + 1 + 8;
    wire::WireReader r(payload.data(), payload.size());
    const uint32_t streamId = r.u32();
    const uint8_t frameType = r.u8();
    const double timeStamp = r.f64();
    if (!r.ok() || (frameType != NET_FRAME_VIDEO && frameType != NET_FRAME_AUDIO))
        return false;
    if (auto* l = m_listener.load())
        l->linkFrame(streamId, frameType, timeStamp, payload.data() + kPrefix, payload.size() - kPrefix);
    return true;
}

bool DeviceLink::onPlaybackFrame(const std::vector<uint8_t>& payload)
{
    constexpr size_t kPrefix = 4 + 1 + 1 + 8;
    wire::WireReader r(payload.data(), payload.size());
    const uint32_t id = r.u32();
    const uint8_t channel = r.u8();
    const uint8_t frameType = r.u8();
    const double timeStamp = r.f64();
    // Channels count from 0 here, so NVR_MAX_CHANNEL itself is already out of range.
    if (!r.ok() || channel >= NVR_MAX_CHANNEL
        || (frameType != NET_FRAME_VIDEO && frameType != NET_FRAME_AUDIO))
        return false;
    if (auto* l = m_listener.load())
        l->linkPlaybackFrame(
            id, channel, frameType, timeStamp, payload.data() + kPrefix, payload.size() - kPrefix);
    return true;
}

bool DeviceLink::onPlaybackEvent(const std::vector<uint8_t>& payload)
{
    wire::WireReader r(payload.data(), payload.size());
    const uint32_t id = r.u32();
    const int32_t event = r.i32();
    if (!r.ok() || !r.atEnd())
        return false;
    if (auto* l = m_listener.load())
        l->linkPlaybackEvent(id, event);
    return true;
}

// As with events, the listener can end the link by returning false. The prefix is 20 bytes, so a
// 1044-byte payload carries 1024 bytes of the file.
bool DeviceLink::onDownloadData(const std::vector<uint8_t>& payload)
{
    constexpr size_t kPrefix = 4 + 8 + 8;
    wire::WireReader r(payload.data(), payload.size());
    const uint32_t id = r.u32();
    const uint64_t offset = r.u64();
    const uint64_t total = r.u64();
    if (!r.ok())
        return false;
    if (auto* l = m_listener.load())
        return l->linkDownloadData(id, offset, total, payload.data() + kPrefix, payload.size() - kPrefix);
    return true;
}

bool DeviceLink::onDownloadEnd(const std::vector<uint8_t>& payload)
{
    wire::WireReader r(payload.data(), payload.size());
    const uint32_t id = r.u32();
    const int32_t status = r.i32();
    if (!r.ok() || !r.atEnd())
        return false;
    if (auto* l = m_listener.load())
        l->linkDownloadEnd(id, status);
    return true;
}

// Wakes the waiters without touching their entries; each then sees m_up false, so clear it first.
// Taking the mutex closes the gap between a waiter's test and its sleep, where a notification
// would be lost.
void DeviceLink::failPending()
{
    std::lock_guard lock(m_pendingMutex);
    m_pendingChanged.notify_all();
}

// Sends one operation and blocks until its reply, the timeout or the end of the link. The result
// is the device's status if a reply came; otherwise reply is left untouched.
int DeviceLink::request(wire::Operation op, const std::vector<uint8_t>& arguments, Reply& reply,
    std::chrono::milliseconds timeout)
{
    if (!m_up)
        return NET_RET_DEVICE_OFFLINE;
    // The reader would be waiting for a reply that only it can receive, so a request made from a
    // listener callback is refused.
    if (std::this_thread::get_id() == m_readerId.load())
        return NET_RET_FAILED;
    const uint32_t sequence = m_nextSequence.fetch_add(1);
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard lock(m_pendingMutex);
        // Registered before sending, or a quick reply could arrive before its entry exists and be
        // dropped.
        m_pending[sequence] = pending;
    }
    wire::WireWriter w;
    w.u16(static_cast<uint16_t>(op));
    w.raw(arguments.data(), arguments.size());
    int code = NET_RET_SUCCESS;
    if (!m_socket.send(wire::MessageType::Request, sequence, w.bytes())) {
        code = NET_RET_DEVICE_OFFLINE;
    } else {
        std::unique_lock lock(m_pendingMutex);
        const bool answered
            = m_pendingChanged.wait_for(lock, timeout, [&] { return pending->done || !m_up.load(); });
        // Tested before the link state, so a reply that arrived just before the link fell still
        // counts.
        if (pending->done) {
            reply = std::move(pending->reply);
            code = reply.status;
        } else {
            // wait_for() returns the condition's value: true without a reply means m_up fell,
            // false means time ran out.
            code = answered ? NET_RET_DEVICE_OFFLINE : NET_RET_API_TIMEOUT;
        }
    }
    std::lock_guard lock(m_pendingMutex);
    m_pending.erase(sequence);
    return code;
}

// Sends without waiting or registering, which lets the reader thread use it for pings. It shares
// the sequence counter with request(), so its reply is not taken for another caller's.
bool DeviceLink::post(wire::Operation op, const std::vector<uint8_t>& arguments)
{
    if (!m_up)
        return false;
    wire::WireWriter w;
    w.u16(static_cast<uint16_t>(op));
    w.raw(arguments.data(), arguments.size());
    return m_socket.send(wire::MessageType::Request, m_nextSequence.fetch_add(1), w.bytes());
}

void DeviceLink::close()
{
    std::lock_guard lock(m_closeMutex);
    // Cleared first so that messages still being read find no listener. A callback that already
    // loaded the pointer can go on until the join below.
    m_listener.store(nullptr);
    m_up = false;
    // Shutting the socket down wakes the reader from poll(), so the join need not wait out the
    // frame limit.
    m_socket.shutdown();
    failPending();
    if (m_reader.joinable()) {
        // Happens when a listener callback closes the link. A thread cannot join itself; the
        // reference held by the reader keeps the object valid until its loop has ended.
        if (m_reader.get_id() == std::this_thread::get_id())
            m_reader.detach();
        else
            m_reader.join();
    }
}

} // namespace kov::sdk
