#pragma once

// The UDP messages of the device search: a probe from the client and one answer
// per responder listing the devices it runs. Field texts are bounded on decode.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kov::wire {

// Where the client sends its probe unless the environment says otherwise.
constexpr uint16_t kDefaultDiscoveryPort = 39710;
constexpr const char* kDefaultDiscoveryAddress = "127.0.0.1";
constexpr const char* kDiscoveryEndpointVariable = "KOV_DISCOVERY_ENDPOINT";
constexpr size_t kMaxDiscoveryDatagram = 60000;
constexpr size_t kMaxDiscoveredDevices = 256;

struct DiscoveredDevice {
    std::string mac; // at most 15 bytes
    std::string name; // at most 23 bytes
    uint32_t ipv4 = 0; // host byte order
    int32_t deviceType = 0; // 0 camera, 3 recorder
    uint16_t mediaPort = 0;
    uint16_t webPort = 0;
    std::string uid; // at most 35 bytes
};

class DiscoveryMessage {
public:
    static std::vector<uint8_t> encodeProbe(uint32_t requestId);
    static std::optional<uint32_t> decodeProbe(const uint8_t* data, size_t length);
    static std::vector<uint8_t> encodeAnswer(
        uint32_t requestId, const std::vector<DiscoveredDevice>& devices);
    // Fails on a wrong magic, a different request id or a malformed list.
    static bool decodeAnswer(
        const uint8_t* data, size_t length, uint32_t requestId, std::vector<DiscoveredDevice>& devices);
};

// Parses "a.b.c.d:port"; nothing when malformed.
struct Endpoint {
    std::string address;
    uint16_t port = 0;
};
std::optional<Endpoint> parseEndpoint(const std::string& text);

} // namespace kov::wire
