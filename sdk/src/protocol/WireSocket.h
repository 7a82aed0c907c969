#pragma once

// A connected TCP socket that carries framed messages. Owns its descriptor.
// send() may be called from several threads (it serialises whole messages);
// receive() belongs to one reader thread. shutdown() wakes a blocked reader.

#include "sdk/src/protocol/WireFormat.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kov::wire {

enum class ConnectResult {
    Connected,
    Refused, // nothing listens there
    TimedOut, // no answer within the connect time-out
    BadAddress, // not a numeric IPv4 address
};

enum class ReceiveResult {
    Message,
    Closed, // the peer closed or the socket was shut down
    Invalid, // garbage, a bad header, an oversized or truncated frame
    TimedOut,
};

class WireSocket {
public:
    WireSocket() = default;
    explicit WireSocket(int fd);
    ~WireSocket();
    WireSocket(const WireSocket&) = delete;
    WireSocket& operator=(const WireSocket&) = delete;

    static ConnectResult connectTo(
        const std::string& address, uint16_t port, std::chrono::milliseconds timeout, WireSocket& out);

    // Takes over a connected descriptor, closing the one held before.
    void adopt(int fd);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Sends one whole message; false when the socket is closed or the peer stalls.
    bool send(MessageType type, uint32_t sequence, const std::vector<uint8_t>& payload);
    bool send(MessageType type, uint32_t sequence, const uint8_t* payload, size_t length);
    // One message whose payload is `head` followed by `body` (no copy of the body).
    bool send(MessageType type, uint32_t sequence, const uint8_t* head, size_t headLength,
        const uint8_t* body, size_t bodyLength);
    // Sends bytes as they are (for tests that play a broken peer).
    bool sendRaw(const void* data, size_t length);

    // Reads one message. A negative timeout waits until a message, a close or shutdown().
    // Without a timeout, a payload that does not follow its header within
    // `frameLimit` is a broken peer (Invalid), never a wait for ever.
    ReceiveResult receive(FrameHeader& header, std::vector<uint8_t>& payload,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(-1),
        std::chrono::milliseconds frameLimit = std::chrono::milliseconds(10000));

    // Ends both directions; a reader blocked in receive() returns Closed.
    void shutdown();
    void close();

private:
    enum class ReadResult { Ok, Closed, TimedOut };
    ReadResult readFull(
        uint8_t* out, size_t length, std::chrono::steady_clock::time_point deadline, bool hasDeadline);

    int m_fd = -1;
    std::mutex m_sendMutex;
};

// A listening TCP socket on one IPv4 address; port 0 picks a free port.
class WireListener {
public:
    WireListener() = default;
    ~WireListener();
    WireListener(const WireListener&) = delete;
    WireListener& operator=(const WireListener&) = delete;

    bool listen(const std::string& address, uint16_t port);
    uint16_t port() const { return m_port; }
    int fd() const { return m_fd; }
    // Waits up to `timeout` for a connection; returns its descriptor or -1.
    int accept(std::chrono::milliseconds timeout);
    void close();
    // Trades sockets with `other` (a listener bound ahead takes this one's place).
    void swap(WireListener& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        std::swap(m_port, other.m_port);
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// True for 127.0.0.0/8 in dotted decimal text.
bool isLoopbackAddress(const std::string& address);

} // namespace kov::wire
