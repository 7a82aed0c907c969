/*
 * Moves whole frames over IPv4 TCP: a listener hands out accepted descriptors, and a WireSocket
 * owns one and sends and receives on it. A connection is opened non-blocking so that it can time
 * out, then goes back to blocking mode. Sending writes header and payload under m_sendMutex;
 * receiving reads the fixed header, checks it, then reads exactly the payload length it gives.
 * close() takes the same mutex and so waits for a send in progress, while shutdown() takes none
 * and can break a stalled one off.
 */
#include "sdk/src/protocol/WireSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kov::wire {

namespace {

    // A peer that stops reading must not hold a sender for ever.
    constexpr int kSendTimeoutSeconds = 5;

    // Clamped at zero because poll() takes a negative time-out as a wait without end. A deadline
    // already past thus becomes a single check for waiting data.
    int remainingMs(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return left.count() < 0 ? 0 : int(left.count());
    }

    // inet_pton() takes numeric text only, so a host name gives false; nothing is resolved here.
    bool parseAddress(const std::string& address, uint16_t port, sockaddr_in& sa)
    {
        sa = {};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        return inet_pton(AF_INET, address.c_str(), &sa.sin_addr) == 1;
    }

    // TCP_NODELAY lets small messages leave at once instead of being held back to fill a segment.
    // The send time-out makes a blocked sendmsg() return an error, which send() takes as the end
    // of the connection.
    void tuneSocket(int fd)
    {
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval tv { kSendTimeoutSeconds, 0 };
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }

} // namespace

bool isLoopbackAddress(const std::string& address)
{
    in_addr a {};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1)
        return false;
    return (ntohl(a.s_addr) >> 24) == 127;
}

WireSocket::WireSocket(int fd)
    : m_fd(fd)
{
    if (m_fd >= 0)
        tuneSocket(m_fd);
}

WireSocket::~WireSocket() { close(); }

void WireSocket::adopt(int fd)
{
    close();
    m_fd = fd;
    if (m_fd >= 0)
        tuneSocket(m_fd);
}

ConnectResult WireSocket::connectTo(
    const std::string& address, uint16_t port, std::chrono::milliseconds timeout, WireSocket& out)
{
    sockaddr_in sa;
    if (!parseAddress(address, port, sa))
        return ConnectResult::BadAddress;
    // Non-blocking, so connect() returns at once with EINPROGRESS and the poll() below can bound
    // the wait.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return ConnectResult::Refused;
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (rc != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return ConnectResult::Refused;
    }
    if (rc != 0) {
        pollfd p { fd, POLLOUT, 0 };
        rc = ::poll(&p, 1, int(timeout.count()));
        if (rc == 0) {
            ::close(fd);
            return ConnectResult::TimedOut;
        }
        // poll() also reports the socket when the attempt has failed. SO_ERROR tells the two
        // apart: zero when connected, otherwise the error, such as ECONNREFUSED.
        int err = 0;
        socklen_t len = sizeof err;
        if (rc < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            return ConnectResult::Refused;
        }
    }
    // Back to blocking mode, since send() and readFull() would take EAGAIN from a non-blocking
    // socket as a broken connection.
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The connection `out` held before is closed only now, so a failed attempt leaves it as it
    // was.
    out.close();
    out.m_fd = fd;
    tuneSocket(fd);
    return ConnectResult::Connected;
}

bool WireSocket::send(MessageType type, uint32_t sequence, const std::vector<uint8_t>& payload)
{
    return send(type, sequence, payload.data(), payload.size());
}

bool WireSocket::send(MessageType type, uint32_t sequence, const uint8_t* payload, size_t length)
{
    return send(type, sequence, payload, length, nullptr, 0);
}

bool WireSocket::send(MessageType type, uint32_t sequence, const uint8_t* head, size_t headLength,
    const uint8_t* body, size_t bodyLength)
{
    const size_t length = headLength + bodyLength;
    // The other end's decodeHeader() would refuse a longer payload. The bound also keeps the cast
    // to uint32_t below from losing bits.
    if (length > kMaxPayload)
        return false;
    uint8_t header[kHeaderSize];
    encodeHeader(FrameHeader { type, sequence, uint32_t(length) }, header);
    // Held until the last byte is out, so frames from two threads cannot mix. The descriptor is
    // tested under the lock because close() resets it under the same one.
    std::lock_guard lock(m_sendMutex);
    if (m_fd < 0)
        return false;
    iovec parts[3] = { { header, kHeaderSize }, { const_cast<uint8_t*>(head), headLength },
        { const_cast<uint8_t*>(body), bodyLength } };
    size_t total = kHeaderSize + length;
    msghdr msg {};
    msg.msg_iov = parts;
    // Empty parts at the end are left out. An empty head before a body stays in the list, and the
    // skip loop below steps over it.
    msg.msg_iovlen = bodyLength > 0 ? 3 : (headLength > 0 ? 2 : 1);
    while (total > 0) {
        // MSG_NOSIGNAL turns a write to a broken connection into an error return; a SIGPIPE would
        // by default end the process.
        const ssize_t n = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The peer stalled or left, maybe part-way through this message:
            // nothing after it could be told apart, so the connection ends.
            ::shutdown(m_fd, SHUT_RDWR);
            return false;
        }
        total -= size_t(n);
        size_t skip = size_t(n);
        // sendmsg() may take only part of the data. With a 16-byte header and a 100-byte head, n =
        // 50 drops the header, leaves skip at 34, and the next call starts 34 bytes into the head
        // with 66 to go.
        while (msg.msg_iovlen > 0 && skip >= msg.msg_iov[0].iov_len) {
            skip -= msg.msg_iov[0].iov_len;
            ++msg.msg_iov;
            --msg.msg_iovlen;
        }
        if (msg.msg_iovlen > 0) {
            msg.msg_iov[0].iov_base = static_cast<uint8_t*>(msg.msg_iov[0].iov_base) + skip;
            msg.msg_iov[0].iov_len -= skip;
        }
    }
    return true;
}

// Adds no header and checks no size. A failure leaves the connection up, unlike in send(), and a
// length of zero succeeds even on a closed socket.
bool WireSocket::sendRaw(const void* data, size_t length)
{
    std::lock_guard lock(m_sendMutex);
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0 && m_fd >= 0) {
        const ssize_t n = ::send(m_fd, p, length, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        length -= size_t(n);
    }
    return length == 0;
}

// TCP delivers in pieces of any size, so this loops until `length` bytes are in. With a deadline
// it polls before each recv() against the same end time, so a slow trickle of bytes cannot stretch
// the wait. A length of zero returns Ok without touching the socket.
WireSocket::ReadResult WireSocket::readFull(
    uint8_t* out, size_t length, std::chrono::steady_clock::time_point deadline, bool hasDeadline)
{
    size_t got = 0;
    while (got < length) {
        if (hasDeadline) {
            pollfd p { m_fd, POLLIN, 0 };
            const int rc = ::poll(&p, 1, remainingMs(deadline));
            if (rc == 0)
                return ReadResult::TimedOut;
            if (rc < 0) {
                if (errno == EINTR)
                    continue;
                return ReadResult::Closed;
            }
        }
        const ssize_t n = ::recv(m_fd, out + got, length - got, 0);
        if (n == 0)
            return ReadResult::Closed;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ReadResult::Closed;
        }
        got += size_t(n);
    }
    return ReadResult::Ok;
}

ReceiveResult WireSocket::receive(FrameHeader& header, std::vector<uint8_t>& payload,
    std::chrono::milliseconds timeout, std::chrono::milliseconds frameLimit)
{
    if (m_fd < 0)
        return ReceiveResult::Closed;
    const bool hasDeadline = timeout.count() >= 0;
    const auto deadline
        = std::chrono::steady_clock::now() + (hasDeadline ? timeout : std::chrono::milliseconds(0));
    uint8_t raw[kHeaderSize];
    switch (readFull(raw, kHeaderSize, deadline, hasDeadline)) {
    case ReadResult::Ok:
        break;
    case ReadResult::Closed:
        return ReceiveResult::Closed;
    case ReadResult::TimedOut:
        return ReceiveResult::TimedOut;
    }
    // A refused header gives no usable length, so the start of the next frame cannot be found
    // after this.
    if (!decodeHeader(raw, header))
        return ReceiveResult::Invalid;
    payload.resize(header.length);
    // Once a header has arrived its payload must follow; a peer that stops
    // half-way through a frame is broken, not slow.
    const auto payloadDeadline = hasDeadline ? deadline : std::chrono::steady_clock::now() + frameLimit;
    // With a time-out, header and payload share one deadline: of 1000 ms, a header complete after
    // 900 leaves 100 for the payload. Without one, `frameLimit` starts to run when the header is
    // in.
    switch (readFull(payload.data(), header.length, payloadDeadline, true)) {
    case ReadResult::Ok:
        return ReceiveResult::Message;
    case ReadResult::Closed:
        return header.length > 0 ? ReceiveResult::Invalid : ReceiveResult::Closed;
    case ReadResult::TimedOut:
        return hasDeadline ? ReceiveResult::TimedOut : ReceiveResult::Invalid;
    }
    return ReceiveResult::Invalid;
}

// Leaves the descriptor open, so its number cannot be reused while another thread is still inside
// recv() or sendmsg() on it.
void WireSocket::shutdown()
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void WireSocket::close()
{
    std::lock_guard lock(m_sendMutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

WireListener::~WireListener() { close(); }

// Any socket held before is closed first, so after a failure the listener is closed, not back on
// its old port.
bool WireListener::listen(const std::string& address, uint16_t port)
{
    close();
    sockaddr_in sa;
    if (!parseAddress(address, port, sa))
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Lets a restarted process bind the port while old connections on it still linger in
    // TIME_WAIT.
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return false;
    }
    // Reads back the bound address, since with port 0 the system picks the number and port() must
    // report that one.
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    m_fd = fd;
    m_port = ntohs(sa.sin_port);
    return true;
}

// A time-out and an error both give -1. A descriptor returned belongs to the caller, who closes it
// or hands it to a WireSocket.
int WireListener::accept(std::chrono::milliseconds timeout)
{
    if (m_fd < 0)
        return -1;
    pollfd p { m_fd, POLLIN, 0 };
    if (::poll(&p, 1, int(timeout.count())) <= 0)
        return -1;
    return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

void WireListener::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace kov::wire
