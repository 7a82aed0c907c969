/*
 * Times a library upload against a bare socket copy of the same file. A caller hands
 * runUploadBench a device profile and three library calls; it starts the simulator in this very
 * process, writes a temporary file and repeats the rounds. In each round it waits for the device,
 * logs in, resets the memory peak, times the send, logs out and then times the reference. The
 * fastest round of each side and the largest memory growth are reported. Because the simulator
 * shares the process, its memory counts in that growth too.
 */
#pragma once

// What the upload benchmarks share: the process's resident memory readings and the
// reference they are measured against, a plain loopback socket write of a file's bytes
// in transfer-sized pieces.

#include "TarvexNetSDK.h"
#include "devsim/device/Simulator.h"
#include "sdk/src/protocol/WireFormat.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
        // Matches at the start of the line only, and the colon in the key rules out longer field
        // names. strtol then skips the blanks and stops at the unit, so "VmHWM:   5120 kB" yields
        // 5120.
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    }
    return -1;
}

// Resets the peak resident memory to the current one.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Returns the seconds for the whole transfer, or -1 when the sockets can't be set up or a send
// fails.
inline double loopbackWriteSeconds(const std::string& path)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // Binding to port 0 lets the kernel choose a free port; getsockname writes it back into sa,
    // which the connect below uses.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0
        || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return -1;
    // Drains the connection so that the sender doesn't stall on full socket buffers. recv returns
    // 0 once the sender shuts down its side, which ends the thread.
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
            // send may take only part of the chunk: of 1000 bytes it might accept 600, and the
            // next pass offers the other 400. MSG_NOSIGNAL turns a closed peer into an error
            // return instead of a SIGPIPE.
            const ssize_t sent = ::send(fd, chunk.data() + at, size_t(n - at), MSG_NOSIGNAL);
            ok = sent > 0;
            at += sent;
        }
    }
    ::shutdown(fd, SHUT_WR);
    // Joining before the clock is read makes the time include the receiver's last read, not just
    // the copy into the kernel's buffers.
    reader.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    ::close(file);
    ::close(fd);
    ::close(listener);
    return ok ? seconds : -1;
}

// What differs between the uploads: the login and logout of the library's side, and the
// upload of the file at `path`.
struct Upload {
    std::function<TVX_HANDLE(LoginParam&)> login;
    // Must block until the upload has ended, because the caller times this call and reads the
    // memory peak right after it.
    std::function<bool(TVX_HANDLE, const std::string& path)> send;
    std::function<void(TVX_HANDLE)> logout;
};

// Runs kRounds uploads of a kFileBytes firmware file to the one simulated `device`, each
// followed by the reference write, and prints "<prefix>_mib_per_s", "_reference_mib_per_s",
// "_ratio", "_rss_growth_mib" and "_chunk_mib". Returns the exit code.
inline int runUploadBench(const char* prefix, const kov::devsim::DeviceProfile& profile, const Upload& upload)
{
    kov::devsim::DeviceSet set;
    set.devices.push_back(profile);
    kov::devsim::Simulator sim(set);
    std::string error;
    if (!sim.start(false, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    kov::devsim::SimDevice& device = sim.device(0);
    // Keeps the simulated upgrade from adding to the timed send; the short restart below only
    // shortens the wait between rounds.
    device.setUpgradeTime(std::chrono::milliseconds(0));
    device.setRestartTime(std::chrono::milliseconds(20));

    const std::string path
        = (std::filesystem::temp_directory_path() / (std::string("kov-") + prefix + "-bench.bin")).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::string firmware = "KOV-FIRMWARE V2.0.0\n";
        // Pads the header to exactly one transfer chunk, and the loop writes whole chunks. The
        // file is kFileBytes long only if the chunk size divides it, which the printed rates rely
        // on.
        firmware.resize(kov::wire::kTransferChunk, 'f');
        for (uint64_t written = 0; written < kFileBytes; written += firmware.size())
            out << firmware;
    }
    double best = 1e9;
    double reference = 1e9;
    long growthKib = 0;
    for (int round = 0; round < kRounds; ++round) {
        // An upload can leave the device restarting, so each round waits until it is back online
        // before logging in.
        while (device.isRestarting() || !device.isOnline())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        LoginParam p {};
        std::strcpy(p.ip, device.address().c_str());
        p.port = device.port();
        std::strcpy(p.userName, "admin");
        const TVX_HANDLE h = upload.login(p);
        if (h < 0) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }
        // Done after the login, so the session's memory belongs to the baseline and not to the
        // growth.
        resetPeak();
        const long before = statusKib("VmRSS");
        const auto started = Clock::now();
        const bool ok = upload.send(h, path);
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        // Keeps the worst round: 20480 KiB before and a peak of 24576 KiB give 4096, printed as
        // 4.00 MiB.
        growthKib = std::max(growthKib, statusKib("VmHWM") - before);
        // Comes before the result check so that the session is closed after a failed upload too.
        upload.logout(h);
        if (!ok) {
            std::fprintf(stderr, "upgrade failed\n");
            return 1;
        }
        best = std::min(best, seconds);
        const double copy = loopbackWriteSeconds(path);
        if (copy < 0)
            return 1;
        reference = std::min(reference, copy);
    }
    sim.stop();
    std::filesystem::remove(path);
    const double mib = double(kFileBytes) / (1024.0 * 1024.0);
    std::printf("%s_mib_per_s: %.1f\n", prefix, mib / best);
    std::printf("%s_reference_mib_per_s: %.1f\n", prefix, mib / reference);
    // Dividing the times this way gives the upload's speed as a share of the reference's: 0.4 s
    // against 0.1 s prints 0.250.
    std::printf("%s_ratio: %.3f\n", prefix, reference / best);
    std::printf("%s_rss_growth_mib: %.2f\n", prefix, double(growthKib) / 1024.0);
    std::printf("%s_chunk_mib: %.2f\n", prefix, double(kov::wire::kTransferChunk) / (1024.0 * 1024.0));
    return 0;
}

} // namespace uploadbench
