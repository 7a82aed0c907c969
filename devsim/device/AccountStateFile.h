#pragma once

// The accounts that clients changed on the simulated devices, kept in a file so that they survive a
// restart of kov-devsim (a device whose factory account was replaced keeps the new one). A device is
// known by its MAC address, by its name when it has none. An account is kept as its user name and
// the key the login protocol derives from its password, never the password itself; the file is the
// owner's alone (0600) and is replaced in one step.

#include "devsim/model/DeviceProfile.h"

#include <string>

namespace kov::devsim {

class Simulator;

class AccountStateFile {
public:
    static constexpr long long kMaxFileSize = 1 << 20;

    // Gives the devices of `set` the accounts the file keeps for them. A missing file changes
    // nothing; a file that cannot be read or is malformed is refused with the reason in `error`.
    static bool apply(const std::string& path, DeviceSet& set, std::string& error);
    // Writes the accounts of every device of `sim`.
    static bool save(const std::string& path, Simulator& sim, std::string& error);
};

} // namespace kov::devsim
