#pragma once

// Time-outs and endpoints of the library, read once from the environment so
// that tests can shorten them and point the search at a simulator:
//   KOV_SDK_CONNECT_TIMEOUT_MS, KOV_SDK_REQUEST_TIMEOUT_MS,
//   KOV_SDK_RECONNECT_INTERVAL_MS, KOV_SDK_SEARCH_WAIT_MS, KOV_DISCOVERY_ENDPOINT.

#include <chrono>
#include <cstdint>
#include <string>

namespace kov::sdk {

struct SdkSettings {
    std::chrono::milliseconds connectTimeout { 3000 };
    std::chrono::milliseconds requestTimeout { 5000 };
    std::chrono::milliseconds reconnectInterval { 2000 };
    std::chrono::milliseconds searchWait { 800 };
    std::string discoveryAddress;
    uint16_t discoveryPort = 0;

    // Read anew on every call, so a test may change the environment between calls.
    static SdkSettings fromEnvironment();
};

} // namespace kov::sdk
