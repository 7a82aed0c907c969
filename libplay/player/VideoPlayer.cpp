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

namespace {
// One frame of a recording file is read into a buffer of this size; larger blocks end the file.
constexpr std::size_t kFrameBufferSize = 1024 * 1024;
// A time stamp gap above this (seconds) starts a new time reference instead of a wait.
constexpr double kMaxFrameGapSeconds = 100.0;

// The player whose channel thread runs on this thread, if any.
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
    bool hasThread = false; // set by play() before the thread runs
    // The channel waits on it in syncChannels(), under m_timestampLock.
    std::condition_variable syncSignal;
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
        m_playSourceCount = sourceCount;
    }
    m_shouldStopPlaying = false;
    setSpeed(1.0);
    // Held while the threads start: a stop() from the first thread's observer
    // waits until every handle is filed.
    std::lock_guard control(m_controlLock);
    // Every run state exists before any thread runs, so that a seek reaches
    // every channel and no channel starts before all have read their first frame.
    std::vector<std::shared_ptr<RunState>> states;
    for (const PlaySource& source : m_playSources) {
        auto state = std::make_shared<RunState>();
        state->channelId = source.channelId;
        states.push_back(state);
    }
    {
        std::lock_guard guard(m_timestampLock);
        m_playerRunArgcs = states;
    }
    for (std::size_t i = 0; i < m_playSources.size(); ++i) {
        try {
            {
                std::lock_guard guard(m_timestampLock);
                states[i]->hasThread = true;
            }
            {
                std::lock_guard guard(m_frameLock);
                ++m_liveThreads;
            }
            m_threads.emplace_back(&VideoPlayer::playRoutine, this, states[i], m_playSources[i].files);
        } catch (const std::system_error& error) {
            qWarning() << "failed to start the playing thread of channel" << m_playSources[i].channelId
                       << error.what();
            {
                std::lock_guard guard(m_frameLock);
                --m_liveThreads;
            }
            std::lock_guard guard(m_timestampLock);
            states[i]->hasThread = false;
            states[i]->endFiles = true; // nothing plays for it; the others do not wait for it
            wakeSyncCandidate();
        }
    }
    return true;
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
    // Each thread pauses after its current frame; one waiting for its next
    // frame's due time (up to 100 s / speed) or for the other channels is woken
    // to do so at once.
    {
        std::lock_guard guard(m_frameLock);
        m_shouldPausePlaying = true;
        m_frameSignal.notify_all();
    }
    wakeSyncingChannels();
}

void VideoPlayer::resume()
{
    std::lock_guard guard(m_frameLock);
    m_shouldPausePlaying = false;
    m_frameSignal.notify_all();
}

void VideoPlayer::nextFrame()
{
    {
        std::lock_guard timestamps(m_timestampLock);
        std::lock_guard guard(m_frameLock);
        for (const auto& state : m_playerRunArgcs)
            state->nextFrame = true;
        m_shouldPausePlaying = true;
    }
    m_frameSignal.notify_all();
    wakeSyncingChannels();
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
        }
    }
    if (changed) {
        m_frameSignal.notify_all();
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
        }
    }
    if (changed) {
        m_frameSignal.notify_all();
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
    }
    m_frameSignal.notify_all();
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
            if (state->hasThread) {
                state->endFiles = false;
                state->curTimeStamp.reset();
            }
        }
    }
    m_frameSignal.notify_all();
    wakeSyncingChannels();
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
    }
    m_frameSignal.notify_all();
    wakeSyncingChannels();
    std::vector<std::thread> threads;
    {
        std::lock_guard control(m_controlLock);
        threads.swap(m_threads);
        m_playSources.clear();
    }
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id()) {
            // Called from an observer on a channel thread: that thread cannot be
            // joined from itself; it ends by itself after this call.
            qWarning() << "VideoPlayer::stop called on a channel thread";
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

void VideoPlayer::playRoutine(const std::shared_ptr<RunState>& state, const QList<VideoFileInfo>& files)
{
    RunState& rs = *state;
    t_channelThreadOf = this;
    postNotification(kVideoPlayerWillPlayNotification);
    while (!m_shouldStopPlaying.load()) {
        bool restart = false;
        bool stopped = false;
        for (const VideoFileInfo& file : files) {
            QDateTime seekDate;
            double speed = 1.0;
            {
                std::lock_guard guard(m_frameLock);
                seekDate = rs.seekDate;
                speed = m_speed;
            }
            if (seekDate.isValid() && seekDate > file.dateEnd)
                continue;
            {
                std::lock_guard guard(m_timestampLock);
                rs.speed = speed;
                rs.filePath = file.filePath;
                rs.endFiles = false;
            }
            const PlayResult result = playFile(rs, file, speed);
            if (result == PlayEnded) {
                std::lock_guard guard(m_frameLock);
                rs.seekDate = {};
                continue;
            }
            if (result == PlaySeek) {
                std::lock_guard guard(m_timestampLock);
                rs.curTimeStamp.reset();
                restart = true;
            } else {
                stopped = true;
            }
            break;
        }
        if (restart)
            continue;
        if (stopped || m_shouldStopPlaying.load())
            break; // a stop is not the end of the files
        bool seekPending = false;
        {
            // A seek that came after the last frame restarts at once: the
            // channel does not count as ended in between.
            std::lock_guard timestamps(m_timestampLock);
            std::lock_guard guard(m_frameLock);
            seekPending = rs.seek;
            if (!seekPending) {
                rs.endFiles = true;
                wakeSyncCandidate(); // the others no longer wait for this channel
            }
        }
        if (!seekPending)
            postNotification(kVideoPlayerAllFileAreCompletedNotification);
        // Out of files: only a seek or a stop wakes the thread, and the flags are
        // tested under the lock, so a broadcast that came early is not lost.
        std::unique_lock guard(m_frameLock);
        m_frameSignal.wait(guard, [&] { return m_shouldStopPlaying.load() || rs.seek; });
        if (m_shouldStopPlaying.load())
            break;
        rs.seek = false;
        rs.seekDate = m_seekDate;
        guard.unlock();
        std::lock_guard timestamps(m_timestampLock);
        rs.curTimeStamp.reset();
    }
    log(rs.channelId, QStringLiteral("播放线程退出!"));
    t_channelThreadOf = nullptr;
    std::lock_guard guard(m_frameLock);
    --m_liveThreads;
    // Announced under the lock: a waiting release may free the player as soon
    // as the lock is let go, and this thread touches nothing of it afterwards.
    m_threadsEnded.notify_all();
}

VideoPlayer::PlayResult VideoPlayer::playFile(RunState& rs, const VideoFileInfo& file, double speed)
{
    QDateTime seekDate;
    {
        std::lock_guard guard(m_frameLock);
        seekDate = rs.seekDate;
    }
    const int channelId = rs.channelId;
    log(channelId, QStringLiteral("开始播放文件"));
    if (speed <= 0.0 || channelId < 0 || file.filePath.isEmpty())
        return PlayEnded;

    VideoFileReader reader(file.filePath);
    reader.open();
    reader.seekWithDate(seekDate);
    std::vector<unsigned char> buffer(kFrameBufferSize, 0);

    PlayClock clock;
    bool keepFrame = false;
    int type = -1;
    double stamp = 0.0;
    std::uint64_t length = 0;
    PlayResult result = PlayEnded;
    bool recheck = false;

    for (;;) {
        double delay = 0.0;
        if (recheck) {
            // Woken early: what woke the channel is looked at before another frame is read.
            recheck = false;
        } else {
            if (!keepFrame) {
                length = reader.read(buffer.data(), buffer.size(), &type, &stamp);
                if (length == 0)
                    break;
            }
            keepFrame = false; // taken; kept again only if it does not leave now
            if (type == FILE_FRAME_AUDIO) {
                broadcastFrame(buffer.data(), length, FILE_FRAME_AUDIO, stamp, channelId);
            } else if (type == FILE_FRAME_VIDEO) {
                if (static_cast<int>(speed) >= 2
                    && video_frame_type(buffer.data(), length) >= VIDEO_FRAME_P) {
                    // fast play shows parameter sets and I slices only
                } else {
                    {
                        std::lock_guard guard(m_timestampLock);
                        rs.curTimeStamp = stamp;
                        wakeSyncCandidate();
                    }
                    if (!syncChannels(rs)) {
                        keepFrame = true;
                    } else {
                        broadcastFrame(buffer.data(), length, FILE_FRAME_VIDEO, stamp, channelId);
                        delay = frameDelay(clock, stamp, speed, channelId);
                        // The next frame is read before the wait and a video frame's
                        // stamp shown: the channels after this one go on at once
                        // instead of each waking when it comes out of its wait. At
                        // the end it is read again after the wait.
                        length = reader.read(buffer.data(), buffer.size(), &type, &stamp);
                        keepFrame = length != 0;
                        if (keepFrame && type == FILE_FRAME_VIDEO) {
                            std::lock_guard guard(m_timestampLock);
                            rs.curTimeStamp = stamp;
                            wakeSyncCandidate();
                        }
                    }
                }
            }
        }
        if (const std::optional<PlayResult> ended = controlStep(rs, speed, delay, clock, recheck)) {
            result = *ended;
            break;
        }
    }
    log(channelId, QStringLiteral("结束播放文件"));
    return result;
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

std::optional<VideoPlayer::PlayResult> VideoPlayer::controlStep(
    RunState& rs, double& speed, double delay, PlayClock& clock, bool& recheck)
{
    const int channelId = rs.channelId;
    std::unique_lock guard(m_frameLock);
    if (m_shouldStopPlaying.load()) {
        log(channelId, QStringLiteral("截获到STOP事件!!"));
        return PlayStop;
    }
    if (rs.seek) {
        log(channelId, QStringLiteral("截获到SEEK事件!!"));
        rs.seek = false;
        rs.seekDate = m_seekDate;
        return PlaySeek;
    }
    if (m_speed != speed) {
        log(channelId, QStringLiteral("截获到SPEED事件!!"));
        speed = m_speed;
        clock.newReference = true;
        return std::nullopt;
    }
    if (rs.nextFrame) {
        log(channelId, QStringLiteral("截获到NEXT_FRAME事件!!"));
        rs.nextFrame = false;
        return std::nullopt;
    }
    if (m_shouldPausePlaying) {
        log(channelId, QStringLiteral("截获到PAUSE事件!!"));
        const bool allPaused = ++m_pausingChannelCount == m_playSourceCount;
        if (allPaused) {
            guard.unlock();
            postNotification(kVideoPlayerWillPauseNotification);
            guard.lock();
        }
        m_frameSignal.wait(guard,
            [&] { return !m_shouldPausePlaying || m_shouldStopPlaying.load() || rs.seek || rs.nextFrame; });
        log(channelId, QStringLiteral("截获到RESUME事件!!"));
        clock.newReference = true;
        recheck = rs.seek || m_shouldStopPlaying.load();
        const bool allResumed = --m_pausingChannelCount == 0;
        if (allResumed) {
            guard.unlock();
            postNotification(kVideoPlayerDidResumeNotification);
        }
        return std::nullopt;
    }
    // Until the frame is due; a stop, seek, step, pause or speed change ends the wait early.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(delay);
    const double fileSpeed = speed;
    recheck = m_frameSignal.wait_until(guard, deadline, [&] {
        return m_shouldStopPlaying.load() || rs.seek || rs.nextFrame || m_speed != fileSpeed
            || m_shouldPausePlaying;
    });
    return std::nullopt;
}

void VideoPlayer::wakeSyncingChannels()
{
    // Under the lock: a channel between its look at the flags and its wait
    // holds it, so it cannot miss the signal.
    std::lock_guard guard(m_timestampLock);
    for (const auto& state : m_playerRunArgcs)
        state->syncSignal.notify_all();
}

VideoPlayer::RunState* VideoPlayer::syncCandidate() const
{
    RunState* candidate = nullptr;
    for (const auto& state : m_playerRunArgcs) {
        if (state->endFiles)
            continue;
        if (!state->curTimeStamp)
            return nullptr;
        if (!candidate || *state->curTimeStamp < *candidate->curTimeStamp)
            candidate = state.get();
    }
    return candidate;
}

void VideoPlayer::wakeSyncCandidate() const
{
    if (RunState* candidate = syncCandidate())
        candidate->syncSignal.notify_all();
}

bool VideoPlayer::syncChannels(RunState& rs)
{
    std::unique_lock timestamps(m_timestampLock);
    for (;;) {
        if (syncCandidate() == &rs)
            return true;
        bool seek = false;
        bool pausing = false;
        {
            // Looked at on every wake: a seek or pause that comes while this
            // channel waits for the others ends the wait.
            std::lock_guard guard(m_frameLock);
            seek = rs.seek;
            pausing = m_shouldPausePlaying;
        }
        if (seek || pausing || m_shouldStopPlaying.load())
            return false;
        rs.syncSignal.wait(timestamps);
    }
}
