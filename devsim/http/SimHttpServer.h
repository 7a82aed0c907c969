#pragma once

// The HTTP side of a simulated device: GET and HEAD requests answered by routes
// (a path prefix and a handler each; later pages add theirs with addRoute), one
// request per connection. Steering for tests and kov-devsim: a status answered in
// place of the route's, a body cut after some bytes, a stall before the body; and
// the log of the paths asked for. The device hands it the connections on its own
// address and web port that open with an HTTP request line; HttpSite gives it a
// listener of its own. Thread-safe.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kov::devsim {

struct HttpRequest {
    std::string method; // "GET" or "HEAD"
    std::string path; // as sent, still percent-escaped, without the query
    std::string query; // after "?", empty when none
    std::map<std::string, std::string> headers; // names in lower case
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/octet-stream";
    // The body: `body` as it is, or, with a `producer`, `length` bytes asked for piece by piece
    // (a large body is never held whole). The producer fills `piece` with the bytes from
    // `offset` on (at most `wanted`) and answers false when it cannot.
    std::string body;
    uint64_t length = 0;
    std::function<bool(uint64_t offset, size_t wanted, std::string& piece)> producer;

    static HttpResponse text(int status, std::string body);
    uint64_t bodyLength() const { return producer ? length : body.size(); }
};

// Answers a request, or nothing when the route does not know the path (404).
using HttpRoute = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

struct HttpSteering {
    int status = 0; // answered in place of the route's (0: the route answers)
    std::optional<uint64_t> cutAfter; // the body ends (connection closed) after this many bytes
    std::chrono::milliseconds stall { 0 }; // a wait after the header, before the body
    std::optional<uint64_t> bodyLength; // the body replaced by this many filler bytes, made on the fly
};

class SimHttpServer {
public:
    // A wait that returns false at once when the owner stops.
    using Pause = std::function<bool(std::chrono::milliseconds)>;

    // The route with the longest matching prefix answers.
    void addRoute(const std::string& prefix, HttpRoute route);
    // Steering of the paths that begin with `prefix` ("" or "/": every path); the longest
    // steered prefix applies.
    void steer(const std::string& prefix, HttpSteering steering);
    void clearSteering();
    // The paths asked for, oldest first.
    std::vector<std::string> paths();
    void clearPaths();

    // Serves one connection to its end; the caller owns and closes `fd`.
    void serve(int fd, const Pause& pause);
    // What a request of `request` would be answered with (routes and status steering, no cut or
    // stall), for callers without a socket.
    HttpResponse answer(const HttpRequest& request);

    // Whether the first bytes of a connection open an HTTP request line.
    static bool looksLikeRequest(const char* bytes, size_t length);
    // Percent-decodes one path (false on a malformed escape).
    static bool decodePath(const std::string& path, std::string& out);

    static constexpr size_t kMaxHeader = 16 * 1024;
    static constexpr std::chrono::milliseconds kHeaderWait { 5000 };

private:
    std::optional<HttpSteering> steeringFor(const std::string& path);

    std::mutex m_mutex;
    std::map<std::string, HttpRoute> m_routes;
    std::map<std::string, HttpSteering> m_steering;
    std::vector<std::string> m_paths;
};

} // namespace kov::devsim
