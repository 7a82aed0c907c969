#pragma once

// Reads a device set from JSON text or a file. Every field is checked against
// the limits of the records it ends up in; a set with any bad entry is refused
// as a whole, with the reason in `error`.

#include "devsim/model/DeviceProfile.h"

#include <optional>
#include <string>

namespace kov::devsim {

class DeviceSetReader {
public:
    static constexpr int kMaxDevices = 256;
    static constexpr int kMaxChannels = 32;

    static std::optional<DeviceSet> readFile(const std::string& path, std::string& error);
    static std::optional<DeviceSet> readText(const std::string& json, std::string& error);
};

} // namespace kov::devsim
