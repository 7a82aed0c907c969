#pragma once

// The LAN search of the library: one UDP probe to the discovery endpoint and
// the answers collected for a short wait. Only loopback endpoints are probed,
// so nothing of the library ever reaches a real network by accident.

#include "TarvexNetSDK.h"
#include "sdk/src/SdkSettings.h"
#include "sdk/src/protocol/DiscoveryMessage.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kov::sdk {

class LanSearch {
public:
    // Fills up to `capacity` nodes; -1 when the probe could not be sent.
    static int run(const SdkSettings& settings, SearchNode* nodes, int capacity);
    // The device that answers with P2P identifier `uid` (a login by UID reaches it at its address
    // and web port); nothing when none answers within the search wait.
    static std::optional<wire::DiscoveredDevice> findUid(const SdkSettings& settings, const std::string& uid);

private:
    // Probes and collects answers until the wait ends or `enough` says so; false when the probe
    // could not be sent.
    static bool probe(const SdkSettings& settings, std::vector<wire::DiscoveredDevice>& found,
        const std::function<bool(const std::vector<wire::DiscoveredDevice>&)>& enough);
};

} // namespace kov::sdk
