#pragma once

// The configuration of one simulated recorder: a flat XML map for every
// recorder code (per channel where the code takes one), answering "result" 0.
// A write changes the keys its record carries; every write is also kept raw.
// Not thread-safe: the owning device locks.

#include "devsim/model/CameraConfigStore.h"
#include "devsim/model/DeviceProfile.h"
#include "devsim/model/FlatXml.h"
#include "devsim/model/PtzState.h"

#include <map>
#include <string>
#include <vector>

namespace kov::devsim {

class RecorderConfigStore {
public:
    explicit RecorderConfigStore(const DeviceProfile& profile);

    // Returns the reply text, or false for an unknown code or direction.
    bool read(int code, const std::string& input, std::string& reply, const std::vector<PtzState>& ptz);
    bool write(int code, const std::string& input, std::string& reply, std::vector<PtzState>& ptz,
        std::vector<DeviceEvent>& events);

    void setValue(int code, int channel, const std::string& key, const std::string& value);
    std::string value(int code, int channel, const std::string& key) const;

private:
    static bool perChannel(int code);
    XmlMap& map(int code, int channel);

    int m_channels = 0;
    std::map<std::pair<int, int>, XmlMap> m_maps;
};

} // namespace kov::devsim
