#include "libplay/recording/VideoRecorder.h"

#include "libplay/recording/DiskManager.h"
#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/RecordFileTime.h"

#include "core/model/Channel.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcRecorder, "kov.recording.recorder", QtInfoMsg)

// StreamFrameType of the gateway.
constexpr int kNetFrameVideo = 1;
constexpr int kNetFrameAudio = 2;
constexpr unsigned kAllKinds = 7;

unsigned kindBit(int kind) { return 1u << unsigned(kind); }

} // namespace

VideoRecorder::VideoRecorder(const Channel& channel, const KOVRecordSetting& rs)
    : m_channelId(channel.uniqueId)
    , m_channelName(channel.name)
    , m_rs(rs)
    , m_diskUsage([](const QString& folder) { return DiskManager::diskUsage(folder); })
    , m_bootMSecs(RecordFileTime::bootDate().toMSecsSinceEpoch())
{
    for (int n = 0; n < kKindCount; ++n) {
        m_writers[std::size_t(n)] = std::make_unique<VideoFileWriter>(n);
        m_writers[std::size_t(n)]->setDelegate(this);
        // The boot time does not change: the writers need not read it from the host for every buffer.
        const qint64 boot = m_bootMSecs;
        m_writers[std::size_t(n)]->setClock(nullptr, [boot] { return QDateTime::fromMSecsSinceEpoch(boot); });
    }
    for (int i = 0; i < 2; ++i) {
        m_buffers[std::size_t(i)] = std::make_unique<VideoBuffer>(kBufferCapacity);
        m_buffers[std::size_t(i)]->setIdx(i);
    }
}

VideoRecorder::~VideoRecorder()
{
    stop(kAllKinds);
    if (m_thread.joinable())
        m_thread.join();
    // Writers close their files as they go; they must not ask a delegate that is gone.
    for (auto& writer : m_writers)
        writer->setDelegate(nullptr);
}

void VideoRecorder::log(const QString& message, bool failure) const
{
    const QString line = QStringLiteral("记录者%1:%2")
                             .arg(QString::number(quintptr(this), 16).prepend(QStringLiteral("0x")), message);
    if (failure)
        qCWarning(lcRecorder).noquote() << line;
    else
        qCDebug(lcRecorder).noquote() << line;
}

qint64 VideoRecorder::nowMSecs() const
{
    return m_now ? m_now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

QString VideoRecorder::rootFolder() const { return RecordFilePaths::rootFolder(m_rs.recordingPathName()); }

void VideoRecorder::inputData(const void* data, int length, int type)
{
    if (!data || length <= 0)
        return;
    double fileType = 0.0;
    if (type == kNetFrameVideo)
        fileType = FILE_FRAME_VIDEO;
    else if (type == kNetFrameAudio)
        fileType = FILE_FRAME_AUDIO;
    else
        return;
    // Every record carries the queue's 16 bytes of length and value.
    const std::uint64_t recordBytes = std::uint64_t(length) + 16;
    bool wake = true; // a full queue wakes the writer at once
    if (m_queue.enqueue(data, std::uint64_t(length), fileType) != 0)
        wake = m_queuedBytes.fetch_add(std::int64_t(recordBytes)) + std::int64_t(recordBytes)
            >= std::int64_t(m_wakeBytes.load());
    if (wake)
        wakeWriter();
}

void VideoRecorder::wakeWriter()
{
    if (m_wakePending.exchange(true))
        return;
    {
        std::lock_guard signal(m_signalLock);
        m_signalled = true;
    }
    m_signal.notify_one();
}

void VideoRecorder::start(unsigned mask)
{
    mask &= kAllKinds;
    if (mask == 0)
        return;
    std::lock_guard lifecycle(m_lifecycleLock);
    // The last stop waits for its thread already; should one still be there, it
    // needs the state lock to end, so it is waited for before the lock is taken.
    if (m_option.load() == 0 && m_thread.joinable())
        m_thread.join();
    std::lock_guard state(m_stateLock);
    if (m_option.load() == 0) {
        // A recording begins with the frames that arrive after its start.
        if (m_queue.capacity() == 0)
            m_queue.init(kQueueCapacity);
        else
            m_queue.cleanUp();
        m_queuedBytes.store(0);
        m_wakePending.store(false);
        {
            std::lock_guard signal(m_signalLock);
            m_signalled = false;
            m_quit = false;
        }
        m_option.fetch_or(mask);
        m_thread = std::thread([this] { recordRoutine(); });
        return;
    }
    m_option.fetch_or(mask);
}

void VideoRecorder::stop(unsigned mask)
{
    mask &= kAllKinds;
    std::lock_guard lifecycle(m_lifecycleLock);
    bool endThread = false;
    {
        std::lock_guard state(m_stateLock);
        const unsigned active = unsigned(m_option.load()) & mask;
        if (active == 0)
            return;
        // Frames that arrived before the stop belong to the recording.
        packQueuedFrames();
        VideoBuffer& current = *m_buffers[std::size_t(m_curBufIdx)];
        VideoBuffer& other = *m_buffers[std::size_t((m_curBufIdx + 1) % 2)];
        for (int n = 0; n < kKindCount; ++n) {
            if (!(active & kindBit(n)))
                continue;
            // A full buffer is written in the pass that filled it, so only the
            // current one normally holds data; the other is flushed first should
            // it still wait.
            if (other.isFull() && !other.isEmpty())
                appendToKind(n, other);
            if (!current.isEmpty())
                appendToKind(n, current);
            const unsigned closed = m_writers[std::size_t(n)]->close();
            if (closed != VIDEO_FILE_NO_ERR && closed != VIDEO_FILE_INVALID_END_DATE
                && closed != VIDEO_FILE_UNKNOWN_ERR)
                log(QStringLiteral("关闭录像文件失败,失败原因%1").arg(VideoFileWriter::errMsg(closed)), true);
        }
        // Kinds that stay active receive the current buffer's content when it is full.
        m_option.fetch_and(~std::uint64_t(active));
        endThread = m_option.load() == 0;
        if (endThread) {
            for (auto& buffer : m_buffers)
                buffer->clear();
            m_curBufIdx = 0;
        }
    }
    if (!endThread)
        return;
    // Every file is closed already; the thread only has to see that no kind is
    // left. It is waited for, so that none still runs when the process ends after
    // the last stops (it needs the state lock alone, which is free now).
    {
        std::lock_guard signal(m_signalLock);
        m_quit = true;
    }
    m_signal.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool VideoRecorder::isRecording(unsigned mask) const { return (m_option.load() & (mask & kAllKinds)) != 0; }

void VideoRecorder::setRs(const KOVRecordSetting& rs)
{
    std::lock_guard state(m_stateLock);
    m_rs = rs;
}

KOVRecordSetting VideoRecorder::rs() const
{
    std::lock_guard state(m_stateLock);
    return m_rs;
}

void VideoRecorder::setClock(Clock now)
{
    std::lock_guard state(m_stateLock);
    m_now = now;
    for (auto& writer : m_writers)
        writer->setClock(now, nullptr);
}

void VideoRecorder::setDiskUsageProbe(DiskUsageProbe probe)
{
    std::lock_guard state(m_stateLock);
    if (probe)
        m_diskUsage = std::move(probe);
}

void VideoRecorder::setDiskFullHandler(DiskFullHandler handler)
{
    std::lock_guard state(m_stateLock);
    m_diskFull = std::move(handler);
}

void VideoRecorder::withWriter(int kind, const std::function<void(VideoFileWriter&)>& change)
{
    if (kind < 0 || kind >= kKindCount || !change)
        return;
    std::lock_guard state(m_stateLock);
    change(*m_writers[std::size_t(kind)]);
}

void VideoRecorder::willWriteToDisk(const Notification& notification, bool* stop)
{
    Q_UNUSED(notification);
    if (!stop)
        return;
    const double usage = m_diskUsage(m_rs.recordingPathName());
    *stop = usage >= DiskManager::kDiskTolerancePercent;
    if (*stop) {
        m_refused = true;
        log(QStringLiteral("DISK_TOLERANCE %1").arg(usage, 0, 'f', 6), true);
    }
}

bool VideoRecorder::writeBufferWithData(const void* data, std::uint64_t length, int type)
{
    if (!data || length == 0 || length > kBufferCapacity - kRecordFileBlockHeadSize)
        return false;
    VideoBuffer* buffer = m_buffers[std::size_t(m_curBufIdx)].get();
    if (length + kRecordFileBlockHeadSize > buffer->freeSpace()) {
        buffer->setFull(true);
        m_curBufIdx = (m_curBufIdx + 1) % 2;
        buffer = m_buffers[std::size_t(m_curBufIdx)].get();
    }
    if (buffer->isFull() || length + kRecordFileBlockHeadSize > buffer->freeSpace())
        return false;
    std::memcpy(buffer->tail() + kRecordFileBlockHeadSize, data, length);
    finishBlock(*buffer, length, type);
    return true;
}

void VideoRecorder::appendToKind(int kind, const VideoBuffer& buffer)
{
    VideoFileWriter& writer = *m_writers[std::size_t(kind)];
    m_refused = false;
    unsigned r
        = writer.writeFileWithBuffer(buffer.bytes(), buffer.length(), buffer.beginDate(), buffer.endDate());
    if (r == VIDEO_FILE_NOT_CREATED || r == VIDEO_FILE_BEYOND_CONSTRAINTS) {
        // No file yet, or the file reached its limit: begin the next one.
        const unsigned closed = writer.close();
        if (closed != VIDEO_FILE_NO_ERR && closed != VIDEO_FILE_UNKNOWN_ERR
            && closed != VIDEO_FILE_INVALID_END_DATE)
            log(QStringLiteral("关闭录像文件失败,失败原因%1").arg(VideoFileWriter::errMsg(closed)), true);
        const unsigned created = writer.createFileForChannel(m_channelId, m_channelName, rootFolder());
        if (created != VIDEO_FILE_NO_ERR) {
            log(QStringLiteral("创建录像文件失败,失败原因%1").arg(VideoFileWriter::errMsg(created)), true);
            reportDiskFull(created);
            return;
        }
        r = writer.writeFileWithBuffer(buffer.bytes(), buffer.length(), buffer.beginDate(), buffer.endDate());
        if (r == VIDEO_FILE_BEYOND_CONSTRAINTS) {
            // A buffer that took longer than the time limit to fill (a slow stream,
            // a pause) is beyond the limit even in an empty file: it goes into this
            // file alone rather than being lost, and the next buffer begins a new one.
            const TAG_VIDEO_FILE_CONSTRAINT limits = writer.constraint();
            TAG_VIDEO_FILE_CONSTRAINT unlimited = limits;
            unlimited.type = 0;
            writer.setConstraint(unlimited);
            r = writer.writeFileWithBuffer(
                buffer.bytes(), buffer.length(), buffer.beginDate(), buffer.endDate());
            writer.setConstraint(limits);
        }
    }
    if (r == VIDEO_FILE_NO_ERR) {
        log(QStringLiteral("Buffer 长度 %1,写入文件成功!").arg(buffer.length()), false);
        return;
    }
    log(QStringLiteral("数据写入文件失败,失败原因%1").arg(VideoFileWriter::errMsg(r)), true);
    // The writer closed the file that holds the blocks before this buffer; the
    // next buffer finds no file and begins a new one.
    reportDiskFull(r);
}

void VideoRecorder::reportDiskFull(unsigned code)
{
    // A write refused here is the disk guard's business (the centre's disk check).
    if (code == VIDEO_FILE_DISK_SPACE && !m_refused && m_diskFull)
        m_diskFull();
}

void VideoRecorder::writeFullBuffer()
{
    for (auto& buffer : m_buffers) {
        if (!buffer->isFull())
            continue;
        for (int n = 0; n < kKindCount; ++n) {
            if (m_option.load() & kindBit(n))
                appendToKind(n, *buffer);
        }
        buffer->clear();
        return; // at most one full buffer per packed frame
    }
}

void VideoRecorder::finishBlock(VideoBuffer& buffer, std::uint64_t length, int type)
{
    const qint64 now = nowMSecs();
    if (buffer.isEmpty())
        buffer.setBeginMSecs(now);
    buffer.setEndMSecs(now);
    RECORD_FILE_BLOCK_HEAD head;
    head.DataType = static_cast<std::int8_t>(type);
    head.TimeStamp = static_cast<std::uint32_t>(static_cast<std::uint64_t>(now - m_bootMSecs));
    head.DataLen = static_cast<std::int32_t>(length);
    RecordFileLayout::encodeBlockHead(head, buffer.tail(), buffer.freeSpace());
    buffer.commit(kRecordFileBlockHeadSize + length);
}

bool VideoRecorder::packNextQueuedFrame()
{
    // The frame is copied once, from the queue into its block; a frame that does
    // not fit behind the blocks already there closes the buffer, as packing does.
    for (int attempt = 0; attempt < 2; ++attempt) {
        VideoBuffer& buffer = *m_buffers[std::size_t(m_curBufIdx)];
        if (buffer.isFull())
            return false;
        double type = 0.0;
        std::uint64_t length = 0;
        if (buffer.freeSpace() > kRecordFileBlockHeadSize)
            length = m_queue.dequeue(buffer.tail() + kRecordFileBlockHeadSize,
                buffer.freeSpace() - kRecordFileBlockHeadSize, &type);
        if (length > 0) {
            m_queuedBytes.fetch_sub(std::int64_t(length) + 16);
            finishBlock(buffer, length, int(type));
            return true;
        }
        if (m_queue.count() == 0 || buffer.isEmpty())
            return false; // nothing queued, or (never: the queue's records fit a buffer) a frame too big
        buffer.setFull(true);
        m_curBufIdx = (m_curBufIdx + 1) % 2;
    }
    return false;
}

void VideoRecorder::packQueuedFrames()
{
    const std::uint64_t count = m_queue.count();
    for (std::uint64_t i = 0; i < count; ++i) {
        const bool packed = packNextQueuedFrame();
        writeFullBuffer();
        if (!packed) {
            if (m_queue.count() > 0)
                log(QStringLiteral("数据写入Buffer失败"), true);
            return;
        }
    }
}

void VideoRecorder::recordRoutine()
{
    for (;;) {
        {
            std::unique_lock signal(m_signalLock);
            m_signal.wait_for(signal, kIdleWake, [this] { return m_signalled || m_quit; });
            m_signalled = false;
        }
        m_wakePending.store(false);
        std::lock_guard state(m_stateLock);
        if (m_option.load() == 0)
            break;
        packQueuedFrames();
    }
    std::lock_guard state(m_stateLock);
    for (auto& buffer : m_buffers)
        buffer->clear();
    m_curBufIdx = 0;
    log(QStringLiteral("退出文件写线程"), false);
}
