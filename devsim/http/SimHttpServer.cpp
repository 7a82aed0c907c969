/*
 * Takes one HTTP request from a socket through reading, parsing, routing and sending, with test
 * steering applied at two points. answer() logs the path and picks the response, including a
 * steered status; serve() then applies the steering that concerns the body and the timing. Routes,
 * steering and the path log share m_mutex, which is released before a handler runs or a byte is
 * sent.
 */
#include "devsim/http/SimHttpServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace kov::devsim {

namespace {

    // The largest piece sent at once, and so the most a producer is asked for in one call.
    constexpr size_t kBodyPiece = 64 * 1024;

    const char* reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
        }
    }

    // Loops because send() may take only part of the data. MSG_NOSIGNAL turns a peer that has
    // closed into an error return instead of a SIGPIPE that would end the process.
    bool sendAll(int fd, const char* data, size_t length)
    {
        while (length > 0) {
            const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            length -= size_t(n);
        }
        return true;
    }

    // Reads up to the blank line that ends the header; false on a close, a time-out or a header
    // past the limit.
    bool readHeader(int fd, std::string& header)
    {
        // One deadline covers the whole header, so a client that trickles bytes cannot extend the
        // wait with each one.
        const auto deadline = std::chrono::steady_clock::now() + SimHttpServer::kHeaderWait;
        char buffer[2048];
        while (header.find("\r\n\r\n") == std::string::npos) {
            // Checked before each read, so the header can pass the limit by up to one buffer
            // before it is refused. Bytes read beyond the blank line stay in the string; parse()
            // stops ahead of them.
            if (header.size() > SimHttpServer::kMaxHeader)
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p { fd, POLLIN, 0 };
            const int rc = ::poll(&p, 1, int(left.count()));
            if (rc < 0 && errno == EINTR)
                continue;
            if (rc <= 0)
                return false;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            header.append(buffer, size_t(n));
        }
        return true;
    }

    std::string lower(std::string s)
    {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    }

    // "METHOD TARGET HTTP/1.x" and the header lines; false when malformed.
    bool parse(const std::string& header, HttpRequest& request)
    {
        // readHeader() has found a blank line, so a line end exists here. For "GET /a?b=1
        // HTTP/1.1" the spaces are at 3 and 10, the target is "/a?b=1", the path "/a" and the
        // query "b=1".
        const size_t lineEnd = header.find("\r\n");
        const std::string line = header.substr(0, lineEnd);
        const size_t a = line.find(' ');
        const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        if (b == std::string::npos || line.compare(b + 1, 7, "HTTP/1.") != 0)
            return false;
        request.method = line.substr(0, a);
        const std::string target = line.substr(a + 1, b - a - 1);
        if (target.empty() || target[0] != '/')
            return false;
        const size_t q = target.find('?');
        request.path = target.substr(0, q);
        request.query = q == std::string::npos ? std::string() : target.substr(q + 1);
        size_t at = lineEnd + 2;
        while (at < header.size()) {
            const size_t end = header.find("\r\n", at);
            // An empty line ends the header fields.
            if (end == std::string::npos || end == at)
                break;
            const std::string field = header.substr(at, end - at);
            const size_t colon = field.find(':');
            if (colon != std::string::npos) {
                size_t v = colon + 1;
                while (v < field.size() && field[v] == ' ')
                    ++v;
                // A repeated field keeps its last value; a line without a colon is skipped.
                // Lower-case names make lookups independent of the client's spelling.
                request.headers[lower(field.substr(0, colon))] = field.substr(v);
            }
            at = end + 2;
        }
        return true;
    }

    // Compares plain characters, not path segments: "/up" matches "/update/x". A key longer than
    // the path cannot match, and an empty key matches every path but loses to a longer match.
    // Gives map.end() when nothing matches, so the caller must hold the mutex while it uses the
    // result.
    template <typename Map> auto longestPrefix(Map& map, const std::string& path)
    {
        auto best = map.end();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (path.compare(0, it->first.size(), it->first) == 0
                && (best == map.end() || it->first.size() > best->first.size()))
                best = it;
        }
        return best;
    }

} // namespace

HttpResponse HttpResponse::text(int status, std::string body)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "text/plain";
    r.body = std::move(body);
    return r;
}

void SimHttpServer::addRoute(const std::string& prefix, HttpRoute route)
{
    std::lock_guard lock(m_mutex);
    // Adding a prefix again replaces its route.
    m_routes[prefix] = std::move(route);
}

void SimHttpServer::steer(const std::string& prefix, HttpSteering steering)
{
    std::lock_guard lock(m_mutex);
    // Both spellings of "every path" share one entry, so the later call replaces the earlier one.
    m_steering[prefix == "/" ? std::string() : prefix] = steering;
}

void SimHttpServer::clearSteering()
{
    std::lock_guard lock(m_mutex);
    m_steering.clear();
}

std::vector<std::string> SimHttpServer::paths()
{
    std::lock_guard lock(m_mutex);
    return m_paths;
}

void SimHttpServer::clearPaths()
{
    std::lock_guard lock(m_mutex);
    m_paths.clear();
}

std::optional<HttpSteering> SimHttpServer::steeringFor(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    const auto it = longestPrefix(m_steering, path);
    if (it == m_steering.end())
        return std::nullopt;
    return it->second;
}

bool SimHttpServer::looksLikeRequest(const char* bytes, size_t length)
{
    // Four bytes tell a request line from the device protocol's frame header.
    static const std::string_view methods[] = { "GET ", "HEAD ", "POST ", "PUT ", "DELETE ", "OPTIONS " };
    if (length < 4)
        return false;
    const std::string_view start(bytes, length);
    return std::any_of(std::begin(methods), std::end(methods), [&](std::string_view m) {
        // Compares only as many bytes as both have: the four bytes "DELE" already match "DELETE ",
        // while "GET " needs its space.
        const size_t n = std::min(m.size(), start.size());
        return start.substr(0, n) == m.substr(0, n);
    });
}

bool SimHttpServer::decodePath(const std::string& path, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            out += path[i];
            continue;
        }
        // Both digits must lie inside the string: "%41" gives "A", while "%4" and "%zz" fail. On
        // failure `out` holds what was decoded so far.
        if (i + 2 >= path.size() || !std::isxdigit(uint8_t(path[i + 1]))
            || !std::isxdigit(uint8_t(path[i + 2])))
            return false;
        out += char(std::stoi(path.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

HttpResponse SimHttpServer::answer(const HttpRequest& request)
{
    HttpRoute route;
    {
        std::lock_guard lock(m_mutex);
        m_paths.push_back(request.path);
        const auto it = longestPrefix(m_routes, request.path);
        // The handler is copied so that it can run without the lock; it may then be slow or call
        // this server without a deadlock.
        if (it != m_routes.end())
            route = it->second;
    }
    // Called after the block above has released m_mutex, since steeringFor() locks it again and
    // the mutex is not recursive.
    const auto steering = steeringFor(request.path);
    // Comes before the method check, so a steered status answers a POST too, and the route is not
    // run.
    if (steering && steering->status != 0)
        return HttpResponse::text(steering->status, "steered\n");
    if (request.method != "GET" && request.method != "HEAD")
        return HttpResponse::text(405, "only GET and HEAD\n");
    if (route) {
        if (auto response = route(request))
            return std::move(*response);
    }
    return HttpResponse::text(404, "not found\n");
}

void SimHttpServer::serve(int fd, const Pause& pause)
{
    std::string header;
    HttpRequest request;
    if (!readHeader(fd, header) || !parse(header, request)) {
        const std::string bad = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        sendAll(fd, bad.data(), bad.size());
        return;
    }
    HttpResponse response = answer(request);
    const auto steering = steeringFor(request.path).value_or(HttpSteering {});
    // Replaces whatever answer() gave, so a 404 or a steered status also gets the filler body. Its
    // status and content type stay.
    if (steering.bodyLength) {
        response.body.clear();
        response.length = *steering.bodyLength;
        response.producer = [](uint64_t, size_t wanted, std::string& piece) {
            piece.assign(wanted, 'x');
            return true;
        };
    }
    // The full length is announced even when the body will be cut, so the client can tell that
    // bytes are missing.
    const uint64_t length = response.bodyLength();
    const std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status)
        + "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: " + std::to_string(length)
        + "\r\nConnection: close\r\n\r\n";
    // HEAD gets the same header as GET, then ends before the stall and the body.
    if (!sendAll(fd, head.data(), head.size()) || request.method == "HEAD")
        return;
    if (steering.stall.count() > 0 && !pause(steering.stall))
        return;
    // With a length of 200000 and a cut after 100000, the loop sends 65536 and then 34464 bytes. A
    // cut beyond the length changes nothing.
    const uint64_t end = std::min(length, steering.cutAfter.value_or(length));
    std::string piece;
    for (uint64_t at = 0; at < end;) {
        const size_t wanted = size_t(std::min<uint64_t>(kBodyPiece, end - at));
        if (response.producer) {
            piece.clear();
            // The header is already sent, so a producer that fails or gives nothing can only end
            // the body early. The empty check also keeps the loop from standing still.
            if (!response.producer(at, wanted, piece) || piece.empty())
                return;
            // Drops bytes beyond those asked for, which would overrun the announced length or the
            // cut. A shorter piece is fine: the next call starts where it ended.
            piece.resize(std::min(piece.size(), wanted));
        } else {
            piece.assign(response.body, size_t(at), wanted);
        }
        if (!sendAll(fd, piece.data(), piece.size()))
            return;
        at += piece.size();
    }
}

} // namespace kov::devsim
