/*
 * Writes one recording to local disk as its blocks arrive, keeping it under a partial name until
 * it is whole. The constructor settles both paths, open() creates the partial file, and write()
 * appends blocks strictly in order. finish() renames the file once the byte count matches the
 * announced total; otherwise abandon(), also run by the destructor, deletes it.
 */
#include "sdk/src/RecordDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace kov::sdk {

namespace {
    constexpr const char* kPartialSuffix = ".part";
    // A record's size field is 32 bits wide: no download is larger.
    constexpr uint64_t kMaxTotal = UINT32_MAX;

    bool localStamp(uint32_t seconds, char (&out)[16])
    {
        const time_t t = time_t(seconds);
        tm parts {};
        if (!localtime_r(&t, &parts))
            return false;
        return strftime(out, sizeof out, "%Y%m%d%H%M%S", &parts) == 14;
    }
} // namespace

RecordDownload::RecordDownload(uint32_t id, const NvrRecordNode& node, const std::string& target)
    : m_id(id)
{
    if (!target.empty() && target.back() == '/') {
        // A target ending in a slash is a directory; if no name can be built, both paths stay
        // empty and open() fails.
        const std::string name = fileName(node);
        if (!name.empty())
            m_path = target + name;
    } else {
        m_path = target;
    }
    if (!m_path.empty())
        m_partialPath = m_path + kPartialSuffix;
}

RecordDownload::~RecordDownload() { abandon(); }

std::string RecordDownload::fileName(const NvrRecordNode& node)
{
    char start[16];
    char end[16];
    if (node.channel < 0 || node.channel >= NVR_MAX_CHANNEL || node.end < node.start
        || !localStamp(node.start, start) || !localStamp(node.end, end))
        return {};
    char name[64];
    std::snprintf(name, sizeof name, "CH%02d_%s_%s.h264", node.channel + 1, start, end);
    return name;
}

bool RecordDownload::open()
{
    if (m_partialPath.empty() || m_fd >= 0)
        return false;
    // A file left under the partial name (or a link there) is replaced, never written through.
    if (::unlink(m_partialPath.c_str()) != 0 && errno != ENOENT)
        return false;
    m_fd = ::open(m_partialPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    m_created = m_fd >= 0;
    return m_created;
}

bool RecordDownload::write(
    uint64_t offset, uint64_t total, const uint8_t* data, size_t length, bool& peerFault)
{
    // Stays true through the size and order checks, so a later disk error is not blamed on the
    // sender.
    peerFault = true;
    if (m_fd < 0)
        return false;
    if (!m_started) {
        if (total > kMaxTotal)
            return false;
        m_total = total;
        m_started = true;
    }
    // m_written never exceeds m_total, so the subtraction cannot wrap: with 600 of 1000 bytes
    // written, a length of 401 is refused.
    if (total != m_total || offset != m_written || length > m_total - m_written)
        return false;
    peerFault = false;
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(m_fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    m_written += length;
    return true;
}

bool RecordDownload::finish()
{
    if (m_fd < 0 || m_written != m_total)
        return false;
    const int fd = m_fd;
    // Cleared before closing so abandon() cannot close the descriptor again.
    m_fd = -1;
    if (::close(fd) != 0 || ::rename(m_partialPath.c_str(), m_path.c_str()) != 0) {
        ::unlink(m_partialPath.c_str());
        return false;
    }
    m_partialPath.clear();
    return true;
}

void RecordDownload::abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Only a file created here is deleted; finish() empties the path, which protects the completed
    // recording.
    if (m_created && !m_partialPath.empty()) {
        ::unlink(m_partialPath.c_str());
        m_partialPath.clear();
    }
}

int RecordDownload::percent() const
{
    if (!m_started)
        return -1;
    if (m_total == 0)
        return 100;
    // Rounds down, so 999 of 1000 bytes gives 99; the 32-bit total keeps the product within 64
    // bits.
    return int(m_written * 100 / m_total);
}

} // namespace kov::sdk
