#pragma once

// The LAN search of the library: one UDP probe to the discovery endpoint and
// the answers collected for a short wait. Only loopback endpoints are probed,
// so nothing of the library ever reaches a real network by accident.

#include "TarvexNetSDK.h"
#include "sdk/src/SdkSettings.h"

namespace kov::sdk {

class LanSearch {
public:
    // Fills up to `capacity` nodes; -1 when the probe could not be sent.
    static int run(const SdkSettings& settings, SearchNode* nodes, int capacity);
};

} // namespace kov::sdk
