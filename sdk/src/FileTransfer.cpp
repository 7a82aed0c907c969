/*
 * Reads local files for sending and drives the firmware transfer. LocalFile opens and measures a
 * file once, and both functions trust that size afterwards: bytes added later are ignored, while a
 * file that shrank makes them fail. sendFirmwareFile() waits for the reply to each step before it
 * sends the next.
 */
#include "sdk/src/FileTransfer.h"

#include "TarvexNetSDK.h"
#include "sdk/src/protocol/WireWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kov::sdk {

namespace {
    // A path of 4095 characters is accepted; at 4096 without a terminator the scan stops and the
    // file counts as not open.
    constexpr size_t kMaxPathLength = 4096;
}

LocalFile::LocalFile(const char* path)
{
    if (!path || strnlen(path, kMaxPathLength) >= kMaxPathLength)
        return;
    m_fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st { };
    // The open descriptor is checked, not the path, so the type and size belong to the very file
    // that is read later.
    if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_size = m_fd >= 0 ? uint64_t(st.st_size) : 0;
}

LocalFile::~LocalFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ssize_t LocalFile::read(uint8_t* out, size_t length)
{
    // A read interrupted by a signal before it delivered anything is simply tried again.
    for (;;) {
        const ssize_t n = ::read(m_fd, out, length);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool readSmallFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>& bytes)
{
    LocalFile file(path);
    if (!file.isOpen() || file.size() == 0 || file.size() > maxBytes)
        return false;
    bytes.assign(size_t(file.size()), 0);
    size_t read = 0;
    // One read may return less than was asked for, so the loop goes on until the measured size is
    // there. On false, `bytes` may be partly filled.
    while (read < bytes.size()) {
        const ssize_t n = file.read(bytes.data() + read, bytes.size() - read);
        if (n <= 0)
            return false;
        read += size_t(n);
    }
    return true;
}

bool sendFirmwareFile(const std::shared_ptr<DeviceLink>& link, wire::Operation op,
    const std::vector<uint8_t>& beginArguments, const char* path, std::chrono::milliseconds requestTimeout,
    std::chrono::milliseconds endWait)
{
    LocalFile file(path);
    if (!file.isOpen() || file.size() == 0 || file.size() > wire::kMaxFirmwareFile)
        return false;
    if (!link || !link->isUp())
        return false;
    DeviceLink::Reply reply;
    wire::WireWriter begin;
    begin.u8(uint8_t(wire::UpgradePhase::Begin));
    begin.raw(beginArguments.data(), beginArguments.size());
    begin.u64(file.size());
    if (link->request(op, begin.bytes(), reply, requestTimeout) != NET_RET_SUCCESS)
        return false;
    std::vector<uint8_t> chunk(wire::kTransferChunk);
    uint64_t sent = 0;
    while (sent < file.size()) {
        const ssize_t n
            = file.read(chunk.data(), size_t(std::min<uint64_t>(chunk.size(), file.size() - sent)));
        // An end of file here means the file became shorter than announced; End is then not sent.
        if (n <= 0)
            return false;
        wire::WireWriter data;
        data.u8(uint8_t(wire::UpgradePhase::Data));
        data.blob(chunk.data(), size_t(n));
        if (link->request(op, data.bytes(), reply, requestTimeout) != NET_RET_SUCCESS)
            return false;
        sent += uint64_t(n);
    }
    // A file that grew while it was read is sent as it was measured.
    wire::WireWriter end;
    end.u8(uint8_t(wire::UpgradePhase::End));
    // End has its own, usually longer wait, because its answer comes after the device has dealt
    // with the whole file.
    return sent == file.size() && link->request(op, end.bytes(), reply, endWait) == NET_RET_SUCCESS;
}

} // namespace kov::sdk
