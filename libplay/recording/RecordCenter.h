#pragma once

// The one object that decides what is recorded locally. It keeps a
// RecordingState with a channel recorder for every channel in the database and
// switches three kinds of recording per channel: scheduled (the weekly plans,
// scanned every 10 s), manual (a video cell's record button) and alarm (the
// alarm linkage). To record it takes a live-stream reference from the gateway
// and, as a frame observer, hands the stream's frames to the channel's recorder.
// It runs loop recording (LoopRecording: deleting the oldest recordings when the
// disk is full) or warns the user, follows setting, database and connection
// changes, and posts "record state did change notification" for every change of
// a channel.
//
// Thread-safe: one recursive lock guards the map, the states and the settings.
// Lock order: the centre's lock, then a recorder's locks (a frame is queued after
// the centre's lock is released, under the recorder's queue lock). The gateway is called
// with the lock held; its answers come later on the requesting queue.

#include "libplay/recording/LiveStreamSource.h"
#include "libplay/recording/LoopRecording.h"
#include "libplay/recording/RFile.h"
#include "libplay/recording/RecordingState.h"

#include "core/model/ScheduledTask.h"
#include "core/settings/KOVRecordSetting.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class DispatchQueue;
class KOVDatabase;

class RecordCenter : public LiveFrameObserver {
public:
    static constexpr int kScanIntervalSeconds = 10; // the application's timer
    static constexpr qint64 kDiskNoticeIntervalSeconds = 1800;

    // What the centre works with; every member has a default for the application.
    struct Environment {
        LiveStreamSource* streams = nullptr; // not owned; outlives the centre
        KOVDatabase* database = nullptr; // the shared database when absent
        QString settingsPath; // the settings file (KOVPathManager::kovConfPath()) when empty
        std::function<QDateTime()> now; // the system clock when empty
        std::function<double(const QString& folder)> diskUsage; // DiskManager::diskUsage when empty
        std::function<void(const QString& title, const QString& text)> notice; // DesktopNotice when empty
    };

    // The application's centre, made on first use from the environment set
    // before; without a stream source there, it records through the shared gateway.
    static RecordCenter& sharedRecordCenter();
    static void setSharedEnvironment(const Environment& environment);

    explicit RecordCenter(const Environment& environment);
    ~RecordCenter() override;
    RecordCenter(const RecordCenter&) = delete;
    RecordCenter& operator=(const RecordCenter&) = delete;

    // Switches kind `type` (one RecordTypeMask bit) of the channel on or off. The
    // gateway's answer to a start comes on `answerQueue`; without one, on the
    // queue the caller runs on (the scan queue, the main queue, else the global one).
    void switchRecordingState(bool on, int channelId, unsigned type, DispatchQueue* answerQueue = nullptr);
    // 1 when the channel records a kind of the mask; else 2 when a start of a kind
    // of the mask is pending (never for RecordTypeAll); else 0.
    int queryStateWithChannelId(int channelId, unsigned mask);

    void scanTasks(); // the plan scan, queued on scanQueue()
    void runPlanScan(); // the plan scan itself, on the calling thread
    void loopRecord(); // the disk check, queued on the global queue
    void runDiskCheck(); // the disk check itself, on the calling thread

    // Scheduled recording off on every channel (all devices removed).
    void shutdownScheduledRecording();
    // Application termination: every kind of every channel off, its stream given
    // back and its file closed under its final name; later answers start nothing.
    void shutdown();

    // LiveFrameObserver: hands the frame to the channel's recorder when recording
    // is enabled and the frame is of the stream the channel records from.
    void didRecivedData(
        const void* data, int length, int type, double timeStamp, int channelId, int streamType) override;

    void reportRecordingStateFromChannelId(int channelId);
    static QString labelWithRecordType(unsigned type);

    // Loop recording's operations (LoopRecording): one pass over the recordings
    // under the settings' folder, giving the bytes freed; the recording files
    // under a folder.
    qint64 excuteLoopRecordTrickWithRecordSetting(const KOVRecordSetting& settings);
    static QList<RFile> videoFilesInPath(const QString& folder);
    // The disk-full notice, at most once every kDiskNoticeIntervalSeconds; also
    // raised by a recorder whose file could not be made or written.
    void deliverDiskSpaceNotEnoughNotification();

    void loadScheduledTasks();
    void loadChannelInfo();

    void handleRecordingSettingChanged(const Notification& notification);
    void handleDatabaseChanged(const Notification& notification);
    void handleConnectionStateChangeNotification(const Notification& notification);
    void handleDeviceReloadNotification(const Notification& notification);

    // The serial queue of the plan scans (one for the process).
    DispatchQueue& scanQueue();
    KOVRecordSetting recording_setting() const;
    QList<ScheduledTask> scheduledRecordTasks();
    // The recorder of a channel (tests, the benchmark); nullptr without a state.
    std::shared_ptr<VideoRecorder> recorderForChannel(int channelId);
    QList<int> channelIds();

private:
    struct Shared; // the lock and a way back to the centre for late answers

    std::shared_ptr<RecordingState> stateFor(int channelId) const;
    QDateTime now() const;
    void switchLocked(
        bool on, const std::shared_ptr<RecordingState>& state, unsigned kind, DispatchQueue* queue);
    void answer(const std::shared_ptr<RecordingState>& state, unsigned kind,
        const std::shared_ptr<CDevice>& device, int channelIndex, int streamType, bool success);
    // Gives back the streams of every recording kind of the mask and stops them.
    void stopKinds(RecordingState& state, unsigned mask);
    void removeStatesOfDevice(int deviceId, bool allDevices);
    std::shared_ptr<RecordingState> makeState(const std::shared_ptr<Channel>& channel);

    Environment m_env;
    std::shared_ptr<Shared> m_shared;
    std::recursive_mutex& m_lock;
    QHash<int, std::shared_ptr<RecordingState>> m_recordingMap; // by channel uniqueId
    KOVRecordSetting m_settings;
    QList<ScheduledTask> m_scheduledRecordTasks;
    bool m_tasksLoaded = false;
    int m_weekday = 0;
    bool m_shutDown = false;

    struct DiskNotice; // the disk-full notice at most every half hour; recorders share it
    std::shared_ptr<DiskNotice> m_diskNotice;
    LoopRecording m_loop;

    std::vector<NotificationObserver> m_observers;
};
