/*
 * Carries out the file and list requests of one recorder login, encoding arguments with WireWriter
 * and checking what comes back before it is kept. Search results live behind m_mutex, the download
 * and its target path behind m_downloadMutex, and neither lock is held while a request waits for
 * its answer. A download is started by a request, fed by pieces from the link's reader thread, and
 * ended by the recorder, a cancel, a fault, a lost link or shutdown. Its id ties these together,
 * so that late messages of an older transfer are ignored.
 */
#include "sdk/src/RecorderFiles.h"

#include "sdk/src/FileTransfer.h"

#include "sdk/src/protocol/WireReader.h"
#include "sdk/src/protocol/WireRecords.h"
#include "sdk/src/protocol/WireWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kov::sdk {

namespace {

    constexpr size_t kMaxPathLength = 4096;
    // A camera upgrade lasts until the recorder has flashed the camera.
    constexpr std::chrono::minutes kUpgradeWait { 10 };
    constexpr float kProgressDone = 100.0f;
    // Above 100 on purpose, so a listener can tell failure from any real percentage.
    constexpr float kProgressFailed = 101.0f;

} // namespace

RecorderFiles::RecorderFiles(SdkSettings settings, std::shared_ptr<EventDispatcher> events)
    : m_settings(std::move(settings))
    , m_events(std::move(events))
{
}

RecorderFiles::~RecorderFiles() { shutdown(); }

void RecorderFiles::shutdown()
{
    // No report here, unlike linkLost(): dropping the RecordDownload removes the partial file
    // quietly.
    std::lock_guard lock(m_downloadMutex);
    m_download.reset();
}

void RecorderFiles::linkLost()
{
    std::lock_guard lock(m_downloadMutex);
    if (m_download)
        endDownload(false);
}

int RecorderFiles::call(const std::shared_ptr<DeviceLink>& link, wire::Operation op,
    const std::vector<uint8_t>& arguments, DeviceLink::Reply& reply)
{
    // An early exit only: the link can still go down before or during the request, which then
    // returns its own code.
    if (!link || !link->isUp())
        return NET_RET_DEVICE_OFFLINE;
    return link->request(op, arguments, reply, m_settings.requestTimeout);
}

bool RecorderFiles::searchRecords(const std::shared_ptr<DeviceLink>& link, uint32_t channelMask,
    int64_t start, int64_t end, int typeMask, int& count)
{
    count = 0;
    {
        // The old results go before anything can fail, so after a refused or failed search
        // recordNode() finds nothing rather than stale records.
        std::lock_guard lock(m_mutex);
        m_records.clear();
    }
    // Times must be ordered and fit in 32 unsigned bits, although they travel as 64-bit values.
    // Equal start and end are accepted.
    if (start < 0 || end < start || end > int64_t(UINT32_MAX))
        return false;
    wire::WireWriter w;
    w.u32(channelMask);
    w.i64(start);
    w.i64(end);
    w.u32(uint32_t(typeMask));
    DeviceLink::Reply reply;
    if (call(link, wire::Operation::SearchRecords, w.bytes(), reply) != NET_RET_SUCCESS)
        return false;
    wire::WireReader r(reply.payload.data(), reply.payload.size());
    // Collected apart from m_records, so a reply that turns out bad halfway leaves no partial list
    // behind.
    std::vector<NvrRecordNode> nodes;
    uint32_t found = 0;
    const bool read = wire::readRecords<NvrRecordNode>(
        r, wire::kMaxRecordNodes, found, [&](uint32_t, const NvrRecordNode& node) {
            // A record of a channel the recorder lacks, or one that ends before it starts, is garbage.
            if (node.channel < 0 || uint32_t(node.channel) >= m_channelCount || node.end < node.start)
                return false;
            nodes.push_back(node);
            return true;
        });
    if (!read)
        return false;
    std::lock_guard lock(m_mutex);
    m_records = std::move(nodes);
    count = int(m_records.size());
    return true;
}

bool RecorderFiles::recordNode(int index, NvrRecordNode& node)
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || size_t(index) >= m_records.size())
        return false;
    node = m_records[size_t(index)];
    return true;
}

bool RecorderFiles::setDownloadPath(const char* path)
{
    if (!path)
        return false;
    // strnlen stops at the limit, so an unterminated path is not read beyond 4096 bytes. The
    // longest accepted path has 4095 characters.
    const size_t length = strnlen(path, kMaxPathLength);
    if (length == 0 || length >= kMaxPathLength)
        return false;
    std::lock_guard lock(m_downloadMutex);
    m_downloadPath.assign(path, length);
    return true;
}

void RecorderFiles::reportProgress(float percent)
{
    // The report needs m_download to be set, so endDownload() must call this before it drops the
    // download.
    if (!m_events || !m_download)
        return;
    NvrDownloadProgress p { percent, 0 };
    m_events->push(NVR_EVENT_DOWNLOAD_PROGRESS, reinterpret_cast<const uint8_t*>(&p), sizeof p);
}

void RecorderFiles::endDownload(bool done)
{
    // Called with m_downloadMutex held.
    const bool whole = done && m_download->finish();
    if (!whole)
        m_download->abandon();
    reportProgress(whole ? kProgressDone : kProgressFailed);
    m_download.reset();
}

bool RecorderFiles::download(const std::shared_ptr<DeviceLink>& link, const NvrRecordNode& node)
{
    // Checked again because the node comes from the caller and need not be one that
    // searchRecords() returned.
    if (node.channel < 0 || uint32_t(node.channel) >= m_channelCount || node.end < node.start)
        return false;
    if (!link || !link->isUp())
        return false;
    uint32_t id = 0;
    {
        std::lock_guard lock(m_downloadMutex);
        // One download at a time, and only after setDownloadPath() has stored a target.
        if (m_download || m_downloadPath.empty())
            return false;
        // The number is used up even if the file cannot be opened, so two attempts do not share an
        // id.
        id = m_nextDownloadId++;
        auto job = std::make_unique<RecordDownload>(id, node, m_downloadPath);
        if (!job->open())
            return false;
        // In place before the request: the first bytes may follow its answer at once.
        m_download = std::move(job);
        // -1 lets the first piece report 0 percent, since only a higher value than the last is
        // reported.
        m_reportedPercent = -1;
    }
    wire::WireWriter w;
    w.u32(id);
    w.raw(&node, sizeof node);
    DeviceLink::Reply reply;
    // Sent without m_downloadMutex, which downloadData() needs on the reader thread to store
    // pieces that arrive meanwhile.
    const int code = link->request(wire::Operation::Download, w.bytes(), reply, m_settings.requestTimeout);
    if (code == NET_RET_SUCCESS)
        return true;
    {
        std::lock_guard lock(m_downloadMutex);
        // The lock was free during the request, so the download may have ended already and another
        // begun. Comparing ids keeps this from dropping the newer one.
        if (m_download && m_download->id() == id)
            m_download.reset();
    }
    // An answer that came too late may still start the transfer: it is not wanted any more.
    if (code == NET_RET_API_TIMEOUT) {
        wire::WireWriter cancel;
        cancel.u32(id);
        link->post(wire::Operation::CancelDownload, cancel.bytes());
    }
    return false;
}

void RecorderFiles::cancelDownload(const std::shared_ptr<DeviceLink>& link)
{
    uint32_t id = 0;
    {
        std::lock_guard lock(m_downloadMutex);
        if (!m_download)
            return;
        id = m_download->id();
        // Cleared before the recorder is told, so pieces still arriving no longer match and are
        // ignored. This works without a link too.
        m_download.reset(); // removes the partial file
    }
    wire::WireWriter w;
    w.u32(id);
    if (link)
        link->post(wire::Operation::CancelDownload, w.bytes());
}

bool RecorderFiles::downloadData(const std::shared_ptr<DeviceLink>& link, uint32_t downloadId,
    uint64_t offset, uint64_t total, const uint8_t* data, size_t length)
{
    std::lock_guard lock(m_downloadMutex);
    // Pieces of a cancelled download may still be on their way.
    if (!m_download || m_download->id() != downloadId)
        return true;
    bool peerFault = false;
    // Two kinds of failure: bytes that do not continue the transfer return false to mark a broken
    // peer. A local write failure returns true, keeping the link, and asks the recorder to stop
    // sending.
    if (!m_download->write(offset, total, data, length, peerFault)) {
        endDownload(false);
        if (!peerFault) {
            wire::WireWriter w;
            w.u32(downloadId);
            if (link)
                link->post(wire::Operation::CancelDownload, w.bytes());
        }
        return !peerFault;
    }
    // 100 only once the file is complete under its name.
    const int percent = std::min(m_download->percent(), 99);
    // Reports only whole steps upward: if three pieces bring 41, 41 and 42 percent, listeners hear
    // 41 and 42 once each.
    if (percent > m_reportedPercent) {
        m_reportedPercent = percent;
        reportProgress(float(percent));
    }
    return true;
}

void RecorderFiles::downloadEnd(uint32_t downloadId, int status)
{
    std::lock_guard lock(m_downloadMutex);
    if (m_download && m_download->id() == downloadId)
        endDownload(status == NET_RET_SUCCESS);
}

bool RecorderFiles::ipcList(const std::shared_ptr<DeviceLink>& link, IpcListNode* list, int& size)
{
    if (!list || size <= 0)
        return false;
    // The caller's capacity bounds both the request and the reply, so list[i] stays inside the
    // array.
    const uint32_t wanted = std::min<uint32_t>(uint32_t(size), wire::kMaxIpcListNodes);
    wire::WireWriter w;
    w.u32(wanted);
    DeviceLink::Reply reply;
    if (call(link, wire::Operation::GetIpcList, w.bytes(), reply) != NET_RET_SUCCESS)
        return false;
    wire::WireReader r(reply.payload.data(), reply.payload.size());
    uint32_t count = 0;
    const bool read = wire::readRecords<IpcListNode>(r, wanted, count, [&](uint32_t i, IpcListNode& node) {
        wire::endTexts(node.mac, node.name, node.serviceAddr);
        list[i] = node;
        return true;
    });
    // Entries read before the fault may already be in the list; size is left as it was.
    if (!read)
        return false;
    size = int(count);
    return true;
}

bool RecorderFiles::upgradeIpc(
    const std::shared_ptr<DeviceLink>& link, const char* path, uint32_t channelMask)
{
    // One bit per channel: 4 channels give 0xf, so mask 0x10 is refused. 32 or more take the full
    // mask, because shifting a 32-bit value by 32 is undefined.
    const uint32_t channels = m_channelCount >= 32 ? 0xffffffffu : ((1u << m_channelCount) - 1);
    if (channelMask == 0 || (channelMask & ~channels))
        return false;
    wire::WireWriter mask;
    mask.u32(channelMask);
    return sendFirmwareFile(link, wire::Operation::UpgradeIpc, mask.bytes(), path, m_settings.requestTimeout,
        std::chrono::duration_cast<std::chrono::milliseconds>(kUpgradeWait));
}

bool RecorderFiles::importConfig(const std::shared_ptr<DeviceLink>& link, const char* path)
{
    std::vector<uint8_t> bytes;
    // The size limit applies while reading, before anything is sent.
    if (!readSmallFile(path, wire::kMaxConfigFile, bytes))
        return false;
    wire::WireWriter w;
    w.blob(bytes.data(), bytes.size());
    DeviceLink::Reply reply;
    return call(link, wire::Operation::ImportConfig, w.bytes(), reply) == NET_RET_SUCCESS;
}

} // namespace kov::sdk
