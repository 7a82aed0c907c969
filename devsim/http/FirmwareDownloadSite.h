#pragma once

// The maker's firmware download site as the simulator plays it: GET
// /update/<model>/<model>.zip (the model percent-escaped as one path segment)
// answers a firmware file for each model of the set, anything else 404.

#include "devsim/http/SimHttpServer.h"

#include <string>
#include <vector>

namespace kov::devsim {

class FirmwareDownloadSite {
public:
    static constexpr const char* kVersion = "V9.0.0";

    static void addRoutes(SimHttpServer& server, std::vector<std::string> models);
    // The file offered for every model: the firmware header and some filler.
    static std::string firmwareFile();
};

} // namespace kov::devsim
