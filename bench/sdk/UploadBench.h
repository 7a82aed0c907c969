#pragma once

// What the upload benchmarks share: the process's resident memory readings and the
// reference they are measured against, a plain loopback socket write of a file's bytes
// in transfer-sized pieces.

#include "sdk/src/protocol/WireFormat.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace uploadbench {

using Clock = std::chrono::steady_clock;
constexpr uint64_t kFileBytes = 64ull * 1024 * 1024;
constexpr int kRounds = 3;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
inline long statusKib(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    }
    return -1;
}

// Resets the peak resident memory to the current one.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline double loopbackWriteSeconds(const std::string& path)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0
        || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return -1;
    std::thread reader([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        std::vector<uint8_t> buffer(kov::wire::kTransferChunk);
        while (peer >= 0 && ::recv(peer, buffer.data(), buffer.size(), 0) > 0) { }
        ::close(peer);
    });
    const auto started = Clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && file >= 0;
    std::vector<uint8_t> chunk(kov::wire::kTransferChunk);
    for (ssize_t n = 0; ok && (n = ::read(file, chunk.data(), chunk.size())) > 0;) {
        for (ssize_t at = 0; ok && at < n;) {
            const ssize_t sent = ::send(fd, chunk.data() + at, size_t(n - at), MSG_NOSIGNAL);
            ok = sent > 0;
            at += sent;
        }
    }
    ::shutdown(fd, SHUT_WR);
    reader.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    ::close(file);
    ::close(fd);
    ::close(listener);
    return ok ? seconds : -1;
}

} // namespace uploadbench
