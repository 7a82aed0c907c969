#pragma once

// Plays the local recording files of several channels at once, in step by time
// stamp: one thread per channel reads its files (VideoFileReader) and hands every
// frame to the observers. Controlled from one thread (the main thread), which
// must not be needed by observers or notification receivers while it is inside
// stop(), since stop() joins the channel threads.

#include "platform/foundation/ObserverList.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class VideoPlayerProtocol;

// Notifications of the player (object: the player, no user info).
inline constexpr char kVideoPlayerWillPlayNotification[] = "video player will play notification";
inline constexpr char kVideoPlayerWillPauseNotification[] = "video player will pause notification";
inline constexpr char kVideoPlayerDidResumeNotification[] = "video player did resume notification";
inline constexpr char kVideoPlayerAllFileAreCompletedNotification[]
    = "video player all file are completed notification";
inline constexpr char kVideoPlayerSpeedDidChangeNotification[] = "video player speed did change notification";
inline constexpr char kVideoPlayerDidStopNotification[] = "video player did stop notification";

// One recording file of a play source ("date_begin", "date_end", "file_path").
struct VideoFileInfo {
    QDateTime dateBegin;
    QDateTime dateEnd;
    QString filePath;
};

// The run state of one channel thread, as playerRunArgcs() reports it.
struct PlayerRunArgcs {
    int channelId = -1;
    bool seek = false;
    QDateTime seekDate; // invalid: none
    std::optional<double> curTimeStamp; // the video frame the thread wants to deliver
    double speed = 1.0; // speed its current file started with
    QString filePath;
    bool endFiles = false; // the thread has no more files to play
    bool nextFrame = false;
};

class VideoPlayer {
public:
    static constexpr double kMinSpeed = 0.125;
    static constexpr double kMaxSpeed = 8.0;

    VideoPlayer();
    ~VideoPlayer(); // stops, and waits for a channel thread that stopped from its observer call

    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Receivers of frames; null is ignored. Once removeObserver() has returned,
    // that observer is not called again: removal waits for deliveries in
    // progress on the channel threads, except one on the calling thread (an
    // observer may remove itself, or another, from inside the frame method).
    void addObserver(VideoPlayerProtocol* observer);
    void removeObserver(VideoPlayerProtocol* observer);

    // Registers a channel for the next play(), its files sorted by begin. False
    // (nothing registered) for an id below 0 or an entry without a path.
    bool addChannelWithId(int channelId, const QList<VideoFileInfo>& multyVideoFileInfo);

    // False when no channel is registered or playback runs (also while called
    // from an observer on a channel thread of the stopped run, which must end first).
    bool play();
    bool isPlaying() const;
    bool isPausing() const;
    bool existPausingChannel() const;

    void pause();
    void resume();
    void nextFrame();
    void slow();
    void fast();
    void stop();

    double speed() const;
    void setSpeed(double speed);
    QDateTime seekDate() const;
    void setSeekDate(const QDateTime& date);
    QDateTime progressDate() const; // moment of the frame delivered last; invalid before

    std::vector<PlayerRunArgcs> playerRunArgcs() const;

private:
    struct RunState;
    struct PlaySource {
        int channelId = -1;
        QList<VideoFileInfo> files;
    };
    enum PlayResult { PlayEnded = 0, PlaySeek = 1, PlayStop = 2 };

    void playRoutine(const std::shared_ptr<RunState>& state, const QList<VideoFileInfo>& files);
    // The time reference of one file's frames: wall time and stamp of the frame
    // that started it, and the stamp delivered last.
    struct PlayClock {
        bool newReference = true;
        double previousStamp = 0.0;
        double referenceWall = 0.0;
        double referenceStamp = 0.0;
    };

    PlayResult playFile(RunState& state, const VideoFileInfo& file, double speed);
    // Seconds until the frame after the video frame `stamp`, delivered just now,
    // may follow at `speed`; a jump in the stamps starts a new reference instead.
    double frameDelay(PlayClock& clock, double stamp, double speed, int channelId) const;
    // What the controls ask of a channel between two frames: a stop or seek ends
    // the file (returned); a speed change, step or pause is taken in; otherwise
    // the channel waits `delay` seconds, woken early by any of them. `recheck`
    // is set when what woke it is to be looked at before another frame is read.
    std::optional<PlayResult> controlStep(
        RunState& state, double& speed, double delay, PlayClock& clock, bool& recheck);
    bool syncChannels(RunState& state);
    // The channel whose video frame goes next: the lowest stamp of the channels
    // not ended, once every one of them has a stamp; null before. Under m_timestampLock.
    RunState* syncCandidate() const;
    // Under m_timestampLock, after a stamp or end flag changed: wakes the channel
    // whose turn it now is, and only that one.
    void wakeSyncCandidate() const;
    // Wakes every channel waiting in syncChannels() after a change that ends
    // their wait (a seek, a pause, a step, a stop). Takes m_timestampLock.
    void wakeSyncingChannels();
    // Until no channel thread but the calling one runs.
    void waitForEndedThreads();
    void broadcastFrame(const void* data, unsigned long length, int type, double timestamp, int channelId);
    void postNotification(const char* name);
    void log(int channelId, const QString& message) const;

    // Guards the control flags, the run states' seek, seek date and step, the
    // speed and the pausing count; channel threads wait on m_frameSignal.
    mutable std::mutex m_frameLock;
    std::condition_variable m_frameSignal;
    bool m_shouldPausePlaying = false;
    double m_speed = 0.0; // the constructor sets 1, announcing it once
    QDateTime m_seekDate;
    std::int64_t m_pausingChannelCount = 0;
    std::int64_t m_playSourceCount = 0;
    // Channel threads not yet ended, one that stop() could not join (stopped
    // from its own observer call) included; their end is announced on m_threadsEnded.
    std::int64_t m_liveThreads = 0;
    std::condition_variable m_threadsEnded;

    std::atomic<bool> m_shouldStopPlaying { true };

    // Guards the run states' time stamps, end flags, speed and file, and the list itself.
    // A channel waiting for the others waits on its run state's own signal: a
    // change of a time stamp or end flag wakes only the channel whose turn it
    // then is (one wake a frame, not one for every waiting channel); a seek,
    // pause, step and stop wake them all.
    mutable std::mutex m_timestampLock;
    std::vector<std::shared_ptr<RunState>> m_playerRunArgcs;

    // Guards the play sources and the thread handles: the controlling thread
    // uses them, and so does stop() when an observer calls it on a channel thread.
    std::mutex m_controlLock;
    std::vector<PlaySource> m_playSources;
    std::vector<std::thread> m_threads;

    ObserverList<VideoPlayerProtocol> m_observers;

    std::atomic<qint64> m_progressMSecs { 0 };
    std::atomic<bool> m_hasProgress { false };
};
