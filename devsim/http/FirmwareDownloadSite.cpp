/*
 * Serves one generated firmware file under a path that names a camera model twice, as directory
 * and as file name, through a single route on the given server.
 */
#include "devsim/http/FirmwareDownloadSite.h"

#include <algorithm>

namespace kov::devsim {

namespace {
    constexpr const char* kPrefix = "/update/";
    constexpr size_t kFileSize = 4096;
}

std::string FirmwareDownloadSite::firmwareFile()
{
    // The header line takes 20 bytes with V9.0.0; zero bytes fill the remaining 4076.
    std::string file = std::string("KOV-FIRMWARE ") + kVersion + "\n";
    file.resize(kFileSize, '\0');
    return file;
}

void FirmwareDownloadSite::addRoutes(SimHttpServer& server, std::vector<std::string> models)
{
    server.addRoute(
        kPrefix, [models = std::move(models)](const HttpRequest& r) -> std::optional<HttpResponse> {
            // The server calls this route only for paths that begin with the prefix, so substr
            // cannot throw. For "/update/A%2FB/A%2FB.zip" the rest splits at index 5, and both
            // parts decode to "A/B" and "A/B.zip", which match.
            const std::string rest = r.path.substr(std::string(kPrefix).size());
            const size_t slash = rest.find('/');
            if (slash == std::string::npos)
                return std::nullopt;
            std::string model;
            std::string file;
            // Each segment is decoded alone: an escaped "/" stays inside its segment.
            if (!SimHttpServer::decodePath(rest.substr(0, slash), model)
                || !SimHttpServer::decodePath(rest.substr(slash + 1), file) || file != model + ".zip"
                || std::find(models.begin(), models.end(), model) == models.end())
                return std::nullopt;
            HttpResponse response;
            response.contentType = "application/zip";
            response.body = firmwareFile();
            return response;
        });
}

} // namespace kov::devsim
