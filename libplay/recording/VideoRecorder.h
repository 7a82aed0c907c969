#pragma once

// The recorder of one channel: the recording control centre hands it every
// frame of the channel's recorded stream and tells it which kinds (scheduled,
// manual, alarm) are active. Frames wait in a queue; the recorder's writer
// thread packs them into two 1 MiB buffers and appends each full buffer to the
// open file of every active kind (one VideoFileWriter per kind), beginning a new
// file when one reaches its limit. It is also its writers' delegate and refuses
// disk writes while the recording folder's volume is nearly full. A buffer that
// cannot be written closes its file (the writer does) and is reported to the
// disk-full handler; the next buffer begins a new file.
//
// Threads: inputData() on the gateway's delivery thread; start(), stop(),
// isRecording() and setRs() on any thread (the centre calls them under its own
// lock); the writer thread alone packs and writes, except for stop(), which
// writes the last buffer of the stopped kinds itself. Lock order: the lifecycle
// lock, the state lock, then a writer's lock; the queue's and the signal's
// locks are taken alone.

#include "libplay/RingQueue.h"
#include "libplay/recording/VideoBuffer.h"
#include "libplay/recording/file/VideoFileWriter.h"
#include "libplay/recording/file/VideoFileWriterDelegate.h"

#include "core/settings/KOVRecordSetting.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Channel;

class VideoRecorder : public VideoFileWriterDelegate {
public:
    static constexpr std::uint64_t kBufferCapacity = 1048576; // each of the two buffers
    static constexpr std::uint64_t kQueueCapacity = 1048576; // frames waiting for the writer thread
    static constexpr int kKindCount = 3; // RecordFileType 0..2
    // The writer thread is woken once this many bytes wait in the queue (or the
    // queue is full), and otherwise looks at the queue every kIdleWake: a wake-up
    // per frame would cost a thread switch per frame on every recorded channel.
    static constexpr std::uint64_t kDefaultWakeBytes = kQueueCapacity / 8;
    static constexpr std::chrono::milliseconds kIdleWake { 200 };

    // The present moment, and the used share of the volume of a folder (percent).
    using Clock = std::function<QDateTime()>;
    using DiskUsageProbe = std::function<double(const QString& folder)>;
    // Told when a file could not be made or a buffer not be written (the disk is
    // full, the buffer is lost); not for the writes this recorder refuses itself.
    // Called on the writing thread with the state lock held: it must neither
    // block for long nor call the recorder.
    using DiskFullHandler = std::function<void()>;

    // A recorder of the channel's id and name as they are now (they name the
    // channel folder of all its files), with the given settings; idle.
    VideoRecorder(const Channel& channel, const KOVRecordSetting& rs);
    ~VideoRecorder() override; // stop(7)

    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Queues one frame (StreamFrameType: 1 video, 2 audio; other types are not
    // recorded) and wakes the writer thread. A frame the queue cannot take is dropped.
    void inputData(const void* data, int length, int type);

    // Adds the kinds of the RecordTypeMask; the first kind empties the queue and
    // starts the writer thread.
    void start(unsigned mask);
    // For every active kind of the mask: appends the current buffer to that kind's
    // file (making the file first when it has none yet or its file is at its
    // limit, so a short recording is never lost) and closes it under its final
    // name; then removes the kinds. The last kind ends the writer thread and waits for it.
    void stop(unsigned mask);
    bool isRecording(unsigned mask) const;
    unsigned option() const { return unsigned(m_option.load()); }

    // Replaces the settings; the next file made uses their recording folder.
    void setRs(const KOVRecordSetting& rs);
    KOVRecordSetting rs() const;

    int channelId() const { return m_channelId; }
    QString channelName() const { return m_channelName; }

    // VideoFileWriterDelegate: refuses the write at 95 % disk usage or more.
    // Runs with the state lock held (every writer call is made under it).
    void willWriteToDisk(const Notification& notification, bool* stop) override;

    // Packs one frame (FileFrameType) into the current buffer; false when both
    // buffers are full or the frame can never fit. Writer thread only (state lock held).
    bool writeBufferWithData(const void* data, std::uint64_t length, int type);

    // For tests and the benchmark: the present moment (also handed to the writers,
    // which test their time limit with it) and the disk usage probe.
    void setClock(Clock now);
    void setDiskUsageProbe(DiskUsageProbe probe);
    // Replaces the handler; once this returns, the previous one is not called any more.
    void setDiskFullHandler(DiskFullHandler handler);
    // Frames waiting for the writer thread, and their bytes in the queue. A pass
    // of the writer in progress is waited for, so 0 means that every frame fed so
    // far has been packed (and any full buffer written).
    std::uint64_t queuedFrames()
    {
        std::lock_guard state(m_stateLock);
        return m_queue.count();
    }
    std::uint64_t queuedBytes() const
    {
        return std::uint64_t(std::max<std::int64_t>(0, m_queuedBytes.load()));
    }
    // Bytes in the queue that wake the writer thread; 0 wakes it for every frame.
    void setWakeThreshold(std::uint64_t bytes) { m_wakeBytes.store(bytes); }
    // Applies `change` to writer `kind` under the state lock (tests set constraints).
    void withWriter(int kind, const std::function<void(VideoFileWriter&)>& change);

private:
    void recordRoutine();
    // Packs every frame queued now, writing each buffer that fills (state lock held).
    void packQueuedFrames();
    // Takes the next queued frame straight into the current buffer behind room for
    // its block header; false when the queue is empty or both buffers are full.
    bool packNextQueuedFrame();
    void finishBlock(VideoBuffer& buffer, std::uint64_t length, int type);
    void wakeWriter();
    void writeFullBuffer();
    void appendToKind(int kind, const VideoBuffer& buffer);
    void reportDiskFull(unsigned code);
    qint64 nowMSecs() const;
    QString rootFolder() const;
    void log(const QString& message, bool failure) const;

    const int m_channelId;
    const QString m_channelName;

    mutable std::mutex m_lifecycleLock; // start and stop, whole
    mutable std::mutex m_stateLock; // settings, buffers, writers, option changes
    KOVRecordSetting m_rs;
    std::atomic<std::uint64_t> m_option { 0 };
    std::array<std::unique_ptr<VideoFileWriter>, kKindCount> m_writers;
    std::array<std::unique_ptr<VideoBuffer>, 2> m_buffers;
    std::int64_t m_curBufIdx = 0;

    RingQueue m_queue;
    std::atomic<std::int64_t> m_queuedBytes { 0 }; // may dip below 0 for a moment: a hint only
    std::atomic<std::uint64_t> m_wakeBytes { kDefaultWakeBytes };
    std::atomic<bool> m_wakePending { false };

    std::mutex m_signalLock;
    std::condition_variable m_signal;
    bool m_signalled = false;
    bool m_quit = false;
    std::thread m_thread;

    Clock m_now; // empty: the system clock
    DiskUsageProbe m_diskUsage;
    DiskFullHandler m_diskFull; // may be empty
    bool m_refused = false; // willWriteToDisk refused a write since the last append began
    qint64 m_bootMSecs = 0;
};
