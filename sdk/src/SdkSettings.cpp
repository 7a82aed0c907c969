/*
 * Builds the settings from built-in defaults, replacing each one only when its environment
 * variable holds a usable value. A bad value is ignored silently and does not affect the others.
 */
#include "sdk/src/SdkSettings.h"

#include "sdk/src/protocol/DiscoveryMessage.h"

#include <cstdlib>

namespace kov::sdk {

namespace {

    // Bounds that keep a bad setting from making the library hang or spin.
    constexpr long kMinMs = 10;
    constexpr long kMaxMs = 120000;

    std::chrono::milliseconds readMs(const char* name, std::chrono::milliseconds fallback)
    {
        const char* text = std::getenv(name);
        if (!text || !*text)
            return fallback;
        char* end = nullptr;
        const long v = std::strtol(text, &end, 10);
        // The whole text must be a number from 10 to 120000: "5000" passes, "5s" and "5" fall
        // back. A number too large for long is clamped by strtol and fails the upper bound.
        if (!end || *end != '\0' || v < kMinMs || v > kMaxMs)
            return fallback;
        return std::chrono::milliseconds(v);
    }

} // namespace

SdkSettings SdkSettings::fromEnvironment()
{
    SdkSettings s;
    s.connectTimeout = readMs("KOV_SDK_CONNECT_TIMEOUT_MS", s.connectTimeout);
    s.requestTimeout = readMs("KOV_SDK_REQUEST_TIMEOUT_MS", s.requestTimeout);
    s.reconnectInterval = readMs("KOV_SDK_RECONNECT_INTERVAL_MS", s.reconnectInterval);
    s.searchWait = readMs("KOV_SDK_SEARCH_WAIT_MS", s.searchWait);
    s.discoveryAddress = wire::kDefaultDiscoveryAddress;
    s.discoveryPort = wire::kDefaultDiscoveryPort;
    if (const char* endpoint = std::getenv(wire::kDiscoveryEndpointVariable)) {
        // An endpoint that cannot be parsed leaves both defaults, so address and port change
        // together.
        if (auto e = wire::parseEndpoint(endpoint)) {
            s.discoveryAddress = e->address;
            s.discoveryPort = e->port;
        }
    }
    return s;
}

} // namespace kov::sdk
