/*
 * Sends one discovery probe over loopback UDP and gathers the answers until a deadline passes or
 * the caller's test says the list will do. run() turns the list into the caller's fixed-width
 * nodes, and findUid() picks the one device with a given identifier. Both rely on probe(), which
 * tells a probe that could not be sent (false) from one that nobody answered (true with an empty
 * list).
 */
#include "sdk/src/LanSearch.h"

#include "sdk/src/protocol/DiscoveryMessage.h"
#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace kov::sdk {

namespace {

    // Closes the socket on every way out of probe(). It must not be copied, or the same descriptor
    // would be closed twice.
    struct FdCloser {
        int fd;
        ~FdCloser()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };

    // The last byte stays zero, so the text always ends within its field: a width of 4 turns
    // "abcdef" into "abc". `width` must be at least 1.
    void copyText(char* out, size_t width, const std::string& text)
    {
        std::memset(out, 0, width);
        std::memcpy(out, text.data(), std::min(width - 1, text.size()));
    }

} // namespace

bool LanSearch::probe(const SdkSettings& settings, std::vector<wire::DiscoveredDevice>& found,
    const std::function<bool(const std::vector<wire::DiscoveredDevice>&)>& enough)
{
    if (!wire::isLoopbackAddress(settings.discoveryAddress))
        return false;
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(settings.discoveryPort);
    if (inet_pton(AF_INET, settings.discoveryAddress.c_str(), &target.sin_addr) != 1)
        return false;
    FdCloser sock { ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0) };
    if (sock.fd < 0)
        return false;
    // Answers come over loopback only: the socket is not reachable from any network.
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(sock.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return false;
    // Four random bytes mark this search; decodeAnswer() gets the same number along with each
    // answer.
    uint32_t requestId = 0;
    const auto nonce = wire::LoginProof::randomNonce();
    std::memcpy(&requestId, nonce.data(), sizeof requestId);
    const auto message = wire::DiscoveryMessage::encodeProbe(requestId);
    if (::sendto(
            sock.fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target)
        < 0)
        return false;

    std::vector<uint8_t> buffer(wire::kMaxDiscoveryDatagram);
    // A fixed deadline on the steady clock: each datagram shortens what is left, so a stream of
    // useless answers cannot prolong the search.
    const auto deadline = std::chrono::steady_clock::now() + settings.searchWait;
    while (!enough(found)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p { sock.fd, POLLIN, 0 };
        // A time-out or an error ends the collecting, and what was found so far still counts.
        if (::poll(&p, 1, int(left.count())) <= 0)
            break;
        sockaddr_in from {};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(
            sock.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0 || (ntohl(from.sin_addr.s_addr) >> 24) != 127)
            continue;
        // Malformed answers are ignored, not followed.
        wire::DiscoveryMessage::decodeAnswer(buffer.data(), size_t(n), requestId, found);
    }
    return true;
}

int LanSearch::run(const SdkSettings& settings, SearchNode* nodes, int capacity)
{
    if (!nodes || capacity <= 0)
        return -1;
    std::vector<wire::DiscoveredDevice> found;
    if (!probe(settings, found, [capacity](const auto& f) { return f.size() >= size_t(capacity); }))
        return -1;
    // Never more than the caller's array holds, even if the list grew past the capacity.
    const int count = int(std::min(found.size(), size_t(capacity)));
    for (int i = 0; i < count; ++i) {
        const auto& d = found[size_t(i)];
        SearchNode& node = nodes[i];
        std::memset(&node, 0, sizeof node);
        copyText(node.mac, sizeof node.mac, d.mac);
        copyText(node.name, sizeof node.name, d.name);
        node.ip = htonl(d.ipv4);
        node.devType = d.deviceType;
        node.mediaPort = d.mediaPort;
        node.webPort = d.webPort;
        copyText(node.uid, sizeof node.uid, d.uid);
    }
    return count;
}

std::optional<wire::DiscoveredDevice> LanSearch::findUid(const SdkSettings& settings, const std::string& uid)
{
    // An empty identifier would match a device that reports none.
    if (uid.empty())
        return std::nullopt;
    std::vector<wire::DiscoveredDevice> found;
    const auto match = [&uid](const wire::DiscoveredDevice& d) { return d.uid == uid; };
    // The first answer carrying the identifier ends the wait; so does a list grown to the most a
    // search keeps.
    if (!probe(settings, found, [&match](const auto& f) {
            return f.size() >= wire::kMaxDiscoveredDevices || std::any_of(f.begin(), f.end(), match);
        }))
        return std::nullopt;
    const auto it = std::find_if(found.begin(), found.end(), match);
    if (it == found.end())
        return std::nullopt;
    return *it;
}

} // namespace kov::sdk
