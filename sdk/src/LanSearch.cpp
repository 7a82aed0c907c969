#include "sdk/src/LanSearch.h"

#include "sdk/src/protocol/DiscoveryMessage.h"
#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace kov::sdk {

namespace {

    struct FdCloser {
        int fd;
        ~FdCloser()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };

    void copyText(char* out, size_t width, const std::string& text)
    {
        std::memset(out, 0, width);
        std::memcpy(out, text.data(), std::min(width - 1, text.size()));
    }

} // namespace

int LanSearch::run(const SdkSettings& settings, SearchNode* nodes, int capacity)
{
    if (!nodes || capacity <= 0 || !wire::isLoopbackAddress(settings.discoveryAddress))
        return -1;
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(settings.discoveryPort);
    if (inet_pton(AF_INET, settings.discoveryAddress.c_str(), &target.sin_addr) != 1)
        return -1;
    FdCloser sock { ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0) };
    if (sock.fd < 0)
        return -1;
    // Answers come over loopback only: the socket is not reachable from any network.
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(sock.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return -1;
    uint32_t requestId = 0;
    const auto nonce = wire::LoginProof::randomNonce();
    std::memcpy(&requestId, nonce.data(), sizeof requestId);
    const auto probe = wire::DiscoveryMessage::encodeProbe(requestId);
    if (::sendto(sock.fd, probe.data(), probe.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target)
        < 0)
        return -1;

    std::vector<wire::DiscoveredDevice> found;
    std::vector<uint8_t> buffer(wire::kMaxDiscoveryDatagram);
    const auto deadline = std::chrono::steady_clock::now() + settings.searchWait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p { sock.fd, POLLIN, 0 };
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
        if (found.size() >= size_t(capacity))
            break;
    }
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

} // namespace kov::sdk
