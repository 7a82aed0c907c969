#include "libplay/player/VideoPlayer.h"

#include "libplay/player/VideoFrameType.h"
#include "libplay/player/VideoPlayerProtocol.h"
#include "libplay/recording/file/RecordFileFormat.h"
#include "libplay/recording/file/VideoFileReader.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <utility>

namespace {
// One frame of a recording file is read into a buffer of this size; larger blocks end the file.
constexpr std::size_t kFrameBufferSize = 1024 * 1024;
// A time stamp gap above this (seconds) starts a new time reference instead of a wait.
constexpr double kMaxFrameGapSeconds = 100.0;

// The player whose playing thread runs on this thread, if any.
thread_local const VideoPlayer* t_channelThreadOf = nullptr;

double wallSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
} // namespace

struct VideoPlayer::RunState {
    int channelId = -1;
    // Under m_frameLock.
    bool seek = false;
    QDateTime seekDate;
    bool nextFrame = false;
    // Under m_timestampLock.
    std::optional<double> curTimeStamp;
    double speed = 1.0;
    QString filePath;
    bool endFiles = false;
};

// Where a channel stands on the playing thread, and what it waits for there.
enum class ChannelPhase {
    Start, // announces the play
    OpenNext, // opens its next file
    Reading, // takes its next frame (the one kept, or one read)
    Control, // looks at the controls between two frames
    Timed, // until its next frame is due, or a control ends the wait early
    Paused, // until a resume, step, seek or stop
    Syncing, // until its video frame is the lowest of the channels, or a seek, pause or stop
    AtEnd, // out of files
    Ended, // until a seek or stop
    Stopped,
};

struct VideoPlayer::ChannelRun {
    std::shared_ptr<RunState> state;
    QList<VideoFileInfo> files;
    ChannelPhase phase = ChannelPhase::Start;
    qsizetype fileIndex = 0;
    std::unique_ptr<VideoFileReader> reader;
    // Not cleared: only the bytes of the frame read are looked at, and the pages
    // a small frame does not reach are never touched.
    std::unique_ptr<unsigned char[]> buffer;
    PlayClock clock;
    double speed = 1.0; // the speed it plays at: its file's, until a change is taken in
    // The frame read and not yet delivered.
    bool keepFrame = false;
    int type = -1;
    double stamp = 0.0;
    std::uint64_t length = 0;
    double delay = 0.0; // seconds from the control step until the next frame is due
    std::chrono::steady_clock::time_point due;
    bool resumed = false; // left a pause in this pass (for a resume, step or seek)
};

VideoPlayer::VideoPlayer() { setSpeed(1.0); }

VideoPlayer::~VideoPlayer()
{
    qDebug().noquote()
        << QStringLiteral("Running in %1,'%2'").arg(QStringLiteral("VideoPlayer"), QStringLiteral("dealloc"));
    stop();
    waitForEndedThreads();
}

void VideoPlayer::waitForEndedThreads()
{
    const std::int64_t own = t_channelThreadOf == this ? 1 : 0;
    std::unique_lock guard(m_frameLock);
    m_threadsEnded.wait(guard, [&] { return m_liveThreads <= own; });
}

void VideoPlayer::log(int channelId, const QString& message) const
{
    qDebug().noquote() << QStringLiteral("播放器:通道(%1）%2").arg(channelId).arg(message);
}

void VideoPlayer::postNotification(const char* name)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), this);
}

void VideoPlayer::addObserver(VideoPlayerProtocol* observer) { m_observers.add(observer); }

void VideoPlayer::removeObserver(VideoPlayerProtocol* observer) { m_observers.remove(observer); }

bool VideoPlayer::addChannelWithId(int channelId, const QList<VideoFileInfo>& multyVideoFileInfo)
{
    if (channelId < 0)
        return false;
    for (const VideoFileInfo& info : multyVideoFileInfo) {
        if (info.filePath.isEmpty())
            return false;
    }
    PlaySource source { channelId, multyVideoFileInfo };
    std::stable_sort(source.files.begin(), source.files.end(),
        [](const VideoFileInfo& a, const VideoFileInfo& b) { return a.dateBegin < b.dateBegin; });
    std::lock_guard control(m_controlLock);
    m_playSources.push_back(std::move(source));
    return true;
}

bool VideoPlayer::play()
{
    if (!m_shouldStopPlaying.load() || t_channelThreadOf == this)
        return false;
    // Threads of an earlier run have been joined by stop(), but for one that
    // stopped the player from its observer call: it must not see the new run.
    waitForEndedThreads();
    std::int64_t sourceCount = 0;
    {
        std::lock_guard control(m_controlLock);
        sourceCount = static_cast<std::int64_t>(m_playSources.size());
    }
    if (sourceCount == 0)
        return false;
    {
        std::lock_guard guard(m_frameLock);
        m_shouldPausePlaying = false;
        m_pausingChannelCount = 0;
        m_seekDate = {};
    }
    m_shouldStopPlaying = false;
    setSpeed(1.0);
    // Held while the thread starts: a stop() from its first observer call
    // waits until the handle is filed.
    std::lock_guard control(m_controlLock);
    // Every run state exists before the thread runs, so that a seek reaches
    // every channel and no channel starts before all have read their first frame.
    std::vector<std::shared_ptr<RunState>> states;
    std::vector<QList<VideoFileInfo>> files;
    for (const PlaySource& source : m_playSources) {
        auto state = std::make_shared<RunState>();
        state->channelId = source.channelId;
        states.push_back(state);
        files.push_back(source.files);
    }
    {
        std::lock_guard guard(m_timestampLock);
        m_playerRunArgcs = states;
    }
    {
        std::lock_guard guard(m_frameLock);
        ++m_liveThreads;
    }
    try {
        m_threads.emplace_back(&VideoPlayer::runRoutine, this, states, std::move(files));
    } catch (const std::system_error& error) {
        // Nothing plays: the player stays stopped and says so. Its channels are
        // let go as a stop lets them go: a caller registers them again to retry.
        qWarning() << "failed to start the playing thread" << error.what();
        {
            std::lock_guard guard(m_frameLock);
            --m_liveThreads;
            m_shouldStopPlaying = true;
        }
        m_playSources.clear();
        std::lock_guard guard(m_timestampLock);
        m_playerRunArgcs.clear();
        return false;
    }
    return true;
}

void VideoPlayer::controlChanged()
{
    ++m_controlGeneration;
    m_frameSignal.notify_all();
}

bool VideoPlayer::isPlaying() const { return !m_shouldStopPlaying.load(); }

bool VideoPlayer::isPausing() const
{
    std::lock_guard guard(m_frameLock);
    return m_shouldPausePlaying;
}

bool VideoPlayer::existPausingChannel() const
{
    std::lock_guard guard(m_frameLock);
    return m_pausingChannelCount != 0;
}

void VideoPlayer::pause()
{
    // Each channel pauses after its current frame; one waiting for its next
    // frame's due time (up to 100 s / speed) or for the other channels does so
    // at once.
    std::lock_guard guard(m_frameLock);
    m_shouldPausePlaying = true;
    controlChanged();
}

void VideoPlayer::resume()
{
    std::lock_guard guard(m_frameLock);
    m_shouldPausePlaying = false;
    controlChanged();
}

void VideoPlayer::nextFrame()
{
    {
        std::lock_guard timestamps(m_timestampLock);
        std::lock_guard guard(m_frameLock);
        for (const auto& state : m_playerRunArgcs)
            state->nextFrame = true;
        m_shouldPausePlaying = true;
        controlChanged();
    }
}

void VideoPlayer::slow()
{
    bool changed = false;
    {
        std::lock_guard guard(m_frameLock);
        if (m_speed > kMinSpeed) {
            m_speed *= 0.5;
            m_shouldPausePlaying = false;
            changed = true;
            controlChanged();
        }
    }
    if (changed) {
        postNotification(kVideoPlayerSpeedDidChangeNotification);
    }
}

void VideoPlayer::fast()
{
    bool changed = false;
    {
        std::lock_guard guard(m_frameLock);
        if (m_speed < kMaxSpeed) {
            m_speed *= 2.0;
            m_shouldPausePlaying = false;
            changed = true;
            controlChanged();
        }
    }
    if (changed) {
        postNotification(kVideoPlayerSpeedDidChangeNotification);
    }
}

double VideoPlayer::speed() const
{
    std::lock_guard guard(m_frameLock);
    return m_speed;
}

void VideoPlayer::setSpeed(double speed)
{
    {
        std::lock_guard guard(m_frameLock);
        if (m_speed == speed)
            return;
        m_speed = speed;
        controlChanged();
    }
    postNotification(kVideoPlayerSpeedDidChangeNotification);
}

QDateTime VideoPlayer::seekDate() const
{
    std::lock_guard guard(m_frameLock);
    return m_seekDate;
}

void VideoPlayer::setSeekDate(const QDateTime& date)
{
    {
        std::lock_guard timestamps(m_timestampLock);
        std::lock_guard guard(m_frameLock);
        m_seekDate = date;
        for (const auto& state : m_playerRunArgcs) {
            state->seek = true;
            // Every channel plays again from the date: none may count as ended
            // or keep its old stamp, or the first to wake would run ahead alone.
            state->endFiles = false;
            state->curTimeStamp.reset();
        }
        controlChanged();
    }
}

QDateTime VideoPlayer::progressDate() const
{
    if (!m_hasProgress.load())
        return {};
    return QDateTime::fromMSecsSinceEpoch(m_progressMSecs.load());
}

std::vector<PlayerRunArgcs> VideoPlayer::playerRunArgcs() const
{
    std::vector<PlayerRunArgcs> result;
    std::lock_guard timestamps(m_timestampLock);
    std::lock_guard guard(m_frameLock);
    for (const auto& state : m_playerRunArgcs) {
        PlayerRunArgcs copy;
        copy.channelId = state->channelId;
        copy.seek = state->seek;
        copy.seekDate = state->seekDate;
        copy.curTimeStamp = state->curTimeStamp;
        copy.speed = state->speed;
        copy.filePath = state->filePath;
        copy.endFiles = state->endFiles;
        copy.nextFrame = state->nextFrame;
        result.push_back(copy);
    }
    return result;
}

void VideoPlayer::stop()
{
    {
        // Tested and set under the lock: of two stops at once (the controlling
        // thread's and one from an observer) only one goes on.
        std::lock_guard guard(m_frameLock);
        if (m_shouldStopPlaying.load())
            return;
        m_seekDate = {};
        m_shouldStopPlaying = true;
        m_shouldPausePlaying = false;
        controlChanged();
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard control(m_controlLock);
        threads.swap(m_threads);
        m_playSources.clear();
    }
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id()) {
            // Called from an observer on the playing thread: that thread cannot be
            // joined from itself; it ends by itself after this call.
            qWarning() << "VideoPlayer::stop called on the playing thread";
            thread.detach();
        } else if (thread.joinable()) {
            thread.join();
        }
    }
    {
        std::lock_guard guard(m_timestampLock);
        m_playerRunArgcs.clear();
    }
    postNotification(kVideoPlayerDidStopNotification);
}

void VideoPlayer::broadcastFrame(
    const void* data, unsigned long length, int type, double timestamp, int channelId)
{
    if (!data || length == 0)
        return;
    // Channels deliver side by side; removal waits for deliveries in progress.
    m_observers.forEach([&](VideoPlayerProtocol* observer) {
        observer->videoPlayer(this, data, length, type, timestamp, channelId);
    });
    if (std::isfinite(timestamp)) {
        m_progressMSecs = static_cast<qint64>(std::llround(timestamp * 1000.0));
        m_hasProgress = true;
    }
}

void VideoPlayer::runRoutine(
    std::vector<std::shared_ptr<RunState>> states, std::vector<QList<VideoFileInfo>> files)
{
    using SteadyClock = std::chrono::steady_clock;
    t_channelThreadOf = this;
    {
        std::vector<ChannelRun> channels(states.size());
        for (std::size_t i = 0; i < states.size(); ++i) {
            channels[i].state = states[i];
            channels[i].files = std::move(files[i]);
            channels[i].buffer = std::make_unique_for_overwrite<unsigned char[]>(kFrameBufferSize);
        }
        bool announcedPaused = false;
        for (;;) {
            std::uint64_t seen = 0;
            {
                std::lock_guard guard(m_frameLock);
                seen = m_controlGeneration;
            }
            bool moved = false;
            for (ChannelRun& channel : channels)
                moved = stepChannel(channel) || moved;
            announcePause(channels, announcedPaused);
            if (m_shouldStopPlaying.load())
                break;
            if (moved)
                continue; // one channel's frame may let another go on
            std::optional<SteadyClock::time_point> wake;
            for (const ChannelRun& channel : channels) {
                if (channel.phase == ChannelPhase::Timed && (!wake || channel.due < *wake))
                    wake = channel.due;
            }
            // Until the earliest due frame, or a control change made since the
            // channels were looked at.
            std::unique_lock guard(m_frameLock);
            const auto changed = [&] { return m_controlGeneration != seen || m_shouldStopPlaying.load(); };
            if (wake)
                m_frameSignal.wait_until(guard, *wake, changed);
            else
                m_frameSignal.wait(guard, changed);
        }
        for (const ChannelRun& channel : channels)
            log(channel.state->channelId, QStringLiteral("播放线程退出!"));
    }
    t_channelThreadOf = nullptr;
    std::lock_guard guard(m_frameLock);
    --m_liveThreads;
    // Announced under the lock: a waiting release may free the player as soon
    // as the lock is let go, and this thread touches nothing of it afterwards.
    m_threadsEnded.notify_all();
}

void VideoPlayer::announcePause(std::vector<ChannelRun>& channels, bool& announced)
{
    // Paused: every channel not out of files (a seek resets that) is, and one is at least.
    bool anyPaused = false;
    bool resumed = false;
    for (ChannelRun& channel : channels) {
        anyPaused = anyPaused || channel.phase == ChannelPhase::Paused;
        resumed = std::exchange(channel.resumed, false) || resumed;
    }
    bool allPaused = false;
    if (anyPaused) {
        std::lock_guard guard(m_timestampLock);
        allPaused = std::all_of(channels.begin(), channels.end(), [](const ChannelRun& channel) {
            return channel.phase == ChannelPhase::Paused || channel.state->endFiles;
        });
    }
    // A channel that left its pause and took it again in this pass (a step, a
    // seek) played for a moment: a resume and a pause for the player.
    if (announced && (resumed || !allPaused)) {
        announced = false;
        postNotification(kVideoPlayerDidResumeNotification);
    }
    if (!announced && allPaused) {
        announced = true;
        postNotification(kVideoPlayerWillPauseNotification);
    }
}

bool VideoPlayer::openNextFile(ChannelRun& channel)
{
    RunState& rs = *channel.state;
    while (channel.fileIndex < channel.files.size()) {
        const VideoFileInfo& file = channel.files[channel.fileIndex];
        QDateTime seekDate;
        double speed = 1.0;
        {
            std::lock_guard guard(m_frameLock);
            seekDate = rs.seekDate;
            speed = m_speed;
        }
        if (seekDate.isValid() && seekDate > file.dateEnd) {
            ++channel.fileIndex;
            continue;
        }
        {
            std::lock_guard guard(m_timestampLock);
            rs.speed = speed;
            rs.filePath = file.filePath;
            rs.endFiles = false;
        }
        log(rs.channelId, QStringLiteral("开始播放文件"));
        if (speed <= 0.0 || rs.channelId < 0 || file.filePath.isEmpty()) {
            endFile(channel);
            continue;
        }
        channel.reader = std::make_unique<VideoFileReader>(file.filePath);
        channel.reader->open();
        channel.reader->seekWithDate(seekDate);
        channel.clock = {};
        channel.speed = speed;
        channel.keepFrame = false;
        return true;
    }
    return false;
}

void VideoPlayer::restartAtSeek(ChannelRun& channel)
{
    RunState& rs = *channel.state;
    {
        std::lock_guard guard(m_frameLock);
        rs.seek = false;
        rs.seekDate = m_seekDate;
    }
    if (channel.reader)
        log(rs.channelId, QStringLiteral("结束播放文件"));
    channel.reader.reset();
    channel.keepFrame = false;
    {
        std::lock_guard timestamps(m_timestampLock);
        rs.curTimeStamp.reset();
    }
    channel.fileIndex = 0;
    channel.phase = ChannelPhase::OpenNext;
}

void VideoPlayer::endFile(ChannelRun& channel)
{
    if (channel.reader)
        log(channel.state->channelId, QStringLiteral("结束播放文件"));
    channel.reader.reset();
    channel.keepFrame = false;
    ++channel.fileIndex;
    std::lock_guard guard(m_frameLock);
    channel.state->seekDate = {};
}

bool VideoPlayer::stepChannel(ChannelRun& channel)
{
    // Due frames this close together go in one wake: the channels' clocks
    // started microseconds apart.
    constexpr auto kDueSlack = std::chrono::milliseconds(2);
    RunState& rs = *channel.state;
    const int channelId = rs.channelId;
    bool moved = false;
    for (;;) {
        if (channel.phase == ChannelPhase::Stopped)
            return moved;
        if (m_shouldStopPlaying.load() && channel.phase != ChannelPhase::Start) {
            if (channel.phase == ChannelPhase::Paused) {
                std::lock_guard guard(m_frameLock);
                --m_pausingChannelCount;
            }
            log(channelId, QStringLiteral("截获到STOP事件!!"));
            channel.phase = ChannelPhase::Stopped;
            return moved;
        }
        switch (channel.phase) {
        case ChannelPhase::Start:
            postNotification(kVideoPlayerWillPlayNotification);
            channel.fileIndex = 0;
            channel.phase = ChannelPhase::OpenNext;
            break;
        case ChannelPhase::OpenNext:
            channel.phase = openNextFile(channel) ? ChannelPhase::Reading : ChannelPhase::AtEnd;
            break;
        case ChannelPhase::Reading: {
            if (!channel.keepFrame) {
                channel.length = channel.reader->read(
                    channel.buffer.get(), kFrameBufferSize, &channel.type, &channel.stamp);
                if (channel.length == 0) {
                    endFile(channel);
                    channel.phase = ChannelPhase::OpenNext;
                    break;
                }
            }
            channel.keepFrame = false; // taken; kept again only if it does not leave now
            channel.delay = 0.0;
            channel.phase = ChannelPhase::Control;
            const unsigned char* data = channel.buffer.get();
            if (channel.type == FILE_FRAME_AUDIO) {
                broadcastFrame(data, channel.length, FILE_FRAME_AUDIO, channel.stamp, channelId);
                break;
            }
            if (channel.type != FILE_FRAME_VIDEO)
                break;
            if (static_cast<int>(channel.speed) >= 2
                && video_frame_type(data, channel.length) >= VIDEO_FRAME_P)
                break; // fast play shows parameter sets and I slices only
            bool goes = false;
            {
                std::lock_guard guard(m_timestampLock);
                rs.curTimeStamp = channel.stamp;
                goes = isSyncCandidate(rs);
            }
            if (!goes) {
                channel.keepFrame = true;
                // It waits for the other channels, unless a seek or pause is to be taken in first.
                std::lock_guard guard(m_frameLock);
                if (!rs.seek && !m_shouldPausePlaying)
                    channel.phase = ChannelPhase::Syncing;
                break;
            }
            broadcastFrame(data, channel.length, FILE_FRAME_VIDEO, channel.stamp, channelId);
            channel.delay = frameDelay(channel.clock, channel.stamp, channel.speed, channelId);
            // The next frame is read before the wait and a video frame's stamp
            // shown: the channels after this one go on at once. At the end it
            // is read again after the wait.
            channel.length
                = channel.reader->read(channel.buffer.get(), kFrameBufferSize, &channel.type, &channel.stamp);
            channel.keepFrame = channel.length != 0;
            if (channel.keepFrame && channel.type == FILE_FRAME_VIDEO) {
                std::lock_guard guard(m_timestampLock);
                rs.curTimeStamp = channel.stamp;
            }
            break;
        }
        case ChannelPhase::Control:
            controlStep(channel);
            break;
        case ChannelPhase::Timed: {
            bool early = false;
            {
                std::lock_guard guard(m_frameLock);
                early = rs.seek || rs.nextFrame || m_speed != channel.speed || m_shouldPausePlaying;
            }
            if (early) {
                // Woken early: what woke the channel is looked at before another frame is read.
                channel.delay = 0.0;
                channel.phase = ChannelPhase::Control;
                break;
            }
            if (std::chrono::steady_clock::now() + kDueSlack < channel.due)
                return moved;
            channel.phase = ChannelPhase::Reading;
            break;
        }
        case ChannelPhase::Paused: {
            std::unique_lock guard(m_frameLock);
            if (m_shouldPausePlaying && !rs.seek && !rs.nextFrame)
                return moved;
            log(channelId, QStringLiteral("截获到RESUME事件!!"));
            channel.clock.newReference = true;
            const bool recheck = rs.seek;
            --m_pausingChannelCount;
            guard.unlock();
            channel.resumed = true;
            channel.delay = 0.0;
            channel.phase = recheck ? ChannelPhase::Control : ChannelPhase::Reading;
            break;
        }
        case ChannelPhase::Syncing: {
            bool goes = false;
            {
                std::lock_guard guard(m_timestampLock);
                goes = isSyncCandidate(rs);
            }
            bool seekPending = false;
            {
                // Looked at on every pass: a seek or pause that comes while this
                // channel waits for the others ends the wait.
                std::lock_guard guard(m_frameLock);
                seekPending = rs.seek;
                if (!goes && !seekPending && !m_shouldPausePlaying)
                    return moved;
            }
            // The kept frame is from before a pending seek: the seek is taken in
            // first, or the frame could leave as the lowest stamp once the
            // channels before this one have restarted at a later date.
            channel.phase = seekPending ? ChannelPhase::Control : ChannelPhase::Reading;
            break;
        }
        case ChannelPhase::AtEnd: {
            bool seekPending = false;
            {
                // A seek that came after the last frame restarts at once: the
                // channel does not count as ended in between.
                std::lock_guard timestamps(m_timestampLock);
                std::lock_guard guard(m_frameLock);
                seekPending = rs.seek;
                if (!seekPending)
                    rs.endFiles = true; // the others no longer wait for this channel
            }
            if (!seekPending)
                postNotification(kVideoPlayerAllFileAreCompletedNotification);
            channel.phase = ChannelPhase::Ended;
            break;
        }
        case ChannelPhase::Ended: {
            // Out of files: only a seek or a stop moves the channel on.
            {
                std::lock_guard guard(m_frameLock);
                if (!rs.seek)
                    return moved;
            }
            restartAtSeek(channel);
            break;
        }
        case ChannelPhase::Stopped:
            return moved;
        }
        moved = true;
    }
}

double VideoPlayer::frameDelay(PlayClock& clock, double stamp, double speed, int channelId) const
{
    const double now = wallSeconds();
    if (clock.newReference) {
        log(channelId, QStringLiteral("重置参考时间"));
        clock.referenceWall = now;
        clock.referenceStamp = stamp;
    }
    const double gap = clock.previousStamp == 0.0 ? 0.0 : stamp - clock.previousStamp;
    clock.previousStamp = stamp;
    if (gap > kMaxFrameGapSeconds) {
        qDebug() << "span greater than 100.0 sec";
        clock.newReference = true;
        return 0.0;
    }
    if (gap < 0.0) {
        // Stamps that step back (a clock set back while recording, or a
        // damaged file) start a new reference too: measured against the
        // old one, every frame up to the old stamps would be due at once.
        clock.newReference = true;
        return 0.0;
    }
    clock.newReference = false;
    return std::max(0.0, (stamp - clock.referenceStamp) / speed - (now - clock.referenceWall));
}

void VideoPlayer::controlStep(ChannelRun& channel)
{
    RunState& rs = *channel.state;
    const int channelId = rs.channelId;
    std::unique_lock guard(m_frameLock);
    if (m_shouldStopPlaying.load()) {
        log(channelId, QStringLiteral("截获到STOP事件!!"));
        channel.phase = ChannelPhase::Stopped;
        return;
    }
    if (rs.seek) {
        log(channelId, QStringLiteral("截获到SEEK事件!!"));
        guard.unlock();
        restartAtSeek(channel);
        return;
    }
    if (m_speed != channel.speed) {
        log(channelId, QStringLiteral("截获到SPEED事件!!"));
        channel.speed = m_speed;
        channel.clock.newReference = true;
        channel.phase = ChannelPhase::Reading;
        return;
    }
    if (rs.nextFrame) {
        log(channelId, QStringLiteral("截获到NEXT_FRAME事件!!"));
        rs.nextFrame = false;
        channel.phase = ChannelPhase::Reading;
        return;
    }
    if (m_shouldPausePlaying) {
        log(channelId, QStringLiteral("截获到PAUSE事件!!"));
        ++m_pausingChannelCount;
        channel.phase = ChannelPhase::Paused;
        return;
    }
    // Until the frame is due; a seek, step, pause or speed change ends the wait early.
    if (channel.delay <= 0.0) {
        channel.phase = ChannelPhase::Reading;
        return;
    }
    channel.due = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(channel.delay));
    channel.phase = ChannelPhase::Timed;
}

bool VideoPlayer::isSyncCandidate(const RunState& rs) const
{
    const RunState* candidate = nullptr;
    for (const auto& state : m_playerRunArgcs) {
        if (state->endFiles)
            continue;
        if (!state->curTimeStamp)
            return false;
        if (!candidate || *state->curTimeStamp < *candidate->curTimeStamp)
            candidate = state.get();
    }
    return candidate == &rs;
}
