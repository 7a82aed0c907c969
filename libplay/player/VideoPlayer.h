#pragma once

// Plays the local recording files of several channels at once, in step by time
// stamp: one playing thread reads every channel's files (VideoFileReader) and
// hands every frame to the observers when it is due, the channels' frames of one
// moment one after the other (one wake for all of them, the observers' work kept
// warm on one thread). Controlled from one thread (the main thread), which must
// not be needed by observers or notification receivers while it is inside
// stop(), since stop() joins the playing thread.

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

// The run state of one channel, as playerRunArgcs() reports it.
struct PlayerRunArgcs {
    int channelId = -1;
    bool seek = false;
    QDateTime seekDate; // invalid: none
    std::optional<double> curTimeStamp; // the video frame the channel wants to deliver
    double speed = 1.0; // speed its current file started with
    QString filePath;
    bool endFiles = false; // the channel has no more files to play
    bool nextFrame = false;
};

class VideoPlayer {
public:
    static constexpr double kMinSpeed = 0.125;
    static constexpr double kMaxSpeed = 8.0;

    VideoPlayer();
    ~VideoPlayer(); // stops, and waits for a playing thread that stopped from its observer call

    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Receivers of frames; null is ignored. Once removeObserver() has returned,
    // that observer is not called again: removal waits for deliveries in
    // progress on the playing thread, except one on the calling thread (an
    // observer may remove itself, or another, from inside the frame method).
    void addObserver(VideoPlayerProtocol* observer);
    void removeObserver(VideoPlayerProtocol* observer);

    // Registers a channel for the next play(), its files sorted by begin. False
    // (nothing registered) for an id below 0 or an entry without a path.
    bool addChannelWithId(int channelId, const QList<VideoFileInfo>& multyVideoFileInfo);

    // False when no channel is registered or playback runs (also while called
    // from an observer on the playing thread of the stopped run, which must end
    // first), or when the playing thread cannot start (the channels are then let
    // go, as after stop()).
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
    struct ChannelRun;
    struct PlaySource {
        int channelId = -1;
        QList<VideoFileInfo> files;
    };

    // The one playing thread of a run: it steps every channel in turn and sleeps
    // only when none can go on before the earliest due frame or a control change.
    void runRoutine(std::vector<std::shared_ptr<RunState>> states, std::vector<QList<VideoFileInfo>> files);
    // Takes `channel` as far as it goes without waiting; true when it moved.
    bool stepChannel(ChannelRun& channel);
    // Opens the channel's next file that the seek date does not pass over; false when none is left.
    bool openNextFile(ChannelRun& channel);
    void endFile(ChannelRun& channel);
    // Takes the channel's pending seek: it drops its file and frame and plays
    // again from its first file the seek date does not pass over.
    void restartAtSeek(ChannelRun& channel);
    // After a pass over the channels: announces a pause when every channel not
    // out of files has become paused, and a resume when one left its pause
    // since; `announced` is the run's announced state.
    void announcePause(std::vector<ChannelRun>& channels, bool& announced);
    // The time reference of one file's frames: wall time and stamp of the frame
    // that started it, and the stamp delivered last.
    struct PlayClock {
        bool newReference = true;
        double previousStamp = 0.0;
        double referenceWall = 0.0;
        double referenceStamp = 0.0;
    };

    // Seconds until the frame after the video frame `stamp`, delivered just now,
    // may follow at `speed`; a jump in the stamps starts a new reference instead.
    double frameDelay(PlayClock& clock, double stamp, double speed, int channelId) const;
    // What the controls ask of a channel between two frames: a stop or seek ends
    // the file; a speed change, step or pause is taken in; otherwise the channel
    // waits until its next frame is due, its wait ended early by any of them.
    void controlStep(ChannelRun& channel);
    // Whether the video frame of `rs` goes next: the lowest stamp of the channels
    // not ended (the first of them on a tie), once every one of them has a stamp.
    // Under m_timestampLock.
    bool isSyncCandidate(const RunState& rs) const;
    // Until no playing thread but the calling one runs.
    void waitForEndedThreads();
    // Under m_frameLock: a control changed; the playing thread looks at its channels again.
    void controlChanged();
    void broadcastFrame(const void* data, unsigned long length, int type, double timestamp, int channelId);
    void postNotification(const char* name);
    void log(int channelId, const QString& message) const;

    // Guards the control flags, the run states' seek, seek date and step, the
    // speed and the pausing count; the playing thread waits on m_frameSignal
    // for a change of m_controlGeneration (or its next due frame).
    mutable std::mutex m_frameLock;
    std::condition_variable m_frameSignal;
    std::uint64_t m_controlGeneration = 0;
    bool m_shouldPausePlaying = false;
    double m_speed = 0.0; // the constructor sets 1, announcing it once
    QDateTime m_seekDate;
    std::int64_t m_pausingChannelCount = 0;
    // Playing threads not yet ended, one that stop() could not join (stopped
    // from its own observer call) included; their end is announced on m_threadsEnded.
    std::int64_t m_liveThreads = 0;
    std::condition_variable m_threadsEnded;

    std::atomic<bool> m_shouldStopPlaying { true };

    // Guards the run states' time stamps, end flags, speed and file, and the list itself.
    mutable std::mutex m_timestampLock;
    std::vector<std::shared_ptr<RunState>> m_playerRunArgcs;

    // Guards the play sources and the thread handles: the controlling thread
    // uses them, and so does stop() when an observer calls it on the playing thread.
    std::mutex m_controlLock;
    std::vector<PlaySource> m_playSources;
    std::vector<std::thread> m_threads;

    ObserverList<VideoPlayerProtocol> m_observers;

    std::atomic<qint64> m_progressMSecs { 0 };
    std::atomic<bool> m_hasProgress { false };
};
