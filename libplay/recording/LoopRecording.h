#pragma once

// Loop recording for the recording centre: when the volume of the recording
// folder is nearly full, deletes the oldest of the system's own recordings, or
// raises the centre's disk-full notice when loop recording is off or deleting
// does not free the volume. Thread-safe; a queued check runs on the global
// queue, and the object waits for it before it goes away.

#include "libplay/recording/RFile.h"

#include "core/settings/KOVRecordSetting.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class LoopRecording {
public:
    // What the checks work with; every member must be set.
    struct Environment {
        std::function<KOVRecordSetting()> settings; // read at the start of every check
        std::function<double(const QString& folder)> diskUsage;
        std::function<void()> diskFull; // the disk-full notice (shown at most every half hour)
    };

    explicit LoopRecording(Environment environment);
    ~LoopRecording(); // waits for a queued check at work
    LoopRecording(const LoopRecording&) = delete;
    LoopRecording& operator=(const LoopRecording&) = delete;

    void loopRecord(); // the disk check, queued on the global queue unless one is at work
    void runDiskCheck(); // the disk check itself, on the calling thread
    // Until no check queued by loopRecord() is at work.
    void waitUntilIdle();
    // The settings changed: deleting is tried again even where it did not help.
    void settingsChanged() { m_ineffective.store(false); }

    // One pass over the recordings under the settings' folder; the bytes freed.
    qint64 excuteLoopRecordTrickWithRecordSetting(const KOVRecordSetting& settings);
    // The recording files under `folder`: regular files whose names are recording
    // names and end in ".kov"; links, hidden entries and folders whose names begin
    // with "_" are passed over and never followed.
    static QList<RFile> videoFilesInPath(const QString& folder);

private:
    Environment m_env;

    // A queued check is at work; its end is announced on m_passEnded.
    std::mutex m_passLock;
    std::condition_variable m_passEnded;
    bool m_passRunning = false;
    std::atomic<bool> m_ineffective { false }; // deleting did not lower the usage
};
