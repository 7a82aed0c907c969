#pragma once

// Helpers of the channel recorder, recording control and alarm linkage tests:
// a temporary folder holding the database, the settings file and the recording
// folder; a clock the test moves; a fake live-stream source that keeps the
// requests until the test answers them; and readers of the recorded files.

#include "libplay/recording/LiveStreamSource.h"
#include "libplay/recording/RecordCenter.h"
#include "libplay/recording/RecordingNotifications.h"
#include "libplay/recording/VideoRecorder.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/VideoFileReader.h"

#include "core/db/KOVDatabase.h"
#include "core/model/RecordTypeMask.h"
#include "core/settings/KOVRecordSetting.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace rectest {

inline constexpr int kVideo = 1; // NET_FRAME_VIDEO
inline constexpr int kAudio = 2; // NET_FRAME_AUDIO

// A clock the test sets; safe to read from the writer threads.
class TestClock {
public:
    TestClock() { set(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0), Qt::LocalTime)); } // a Monday
    void set(const QDateTime& date) { m_ms.store(date.toMSecsSinceEpoch()); }
    void advanceSeconds(double seconds) { m_ms.fetch_add(qint64(seconds * 1000.0)); }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(m_ms.load()); }
    std::function<QDateTime()> function() const
    {
        return [this] { return now(); };
    }

private:
    std::atomic<qint64> m_ms { 0 };
};

// Holds every start until the test answers it; counts the references handed out.
class FakeStreamSource : public LiveStreamSource {
public:
    struct Request {
        int deviceId = -1;
        int channel = -1;
        int streamType = -1;
        Completion completion;
    };
    struct Stop {
        int deviceId = -1;
        int channel = -1;
        int streamType = -1;
    };

    bool startRealTimeVideo(const std::shared_ptr<CDevice>& device, int channel, int streamType,
        DispatchQueue&, Completion completion) override
    {
        std::lock_guard guard(m_lock);
        if (refuseAtOnce)
            return false;
        ++startCount;
        pending.push_back({ device ? device->uniqueId : -1, channel, streamType, std::move(completion) });
        lastStreamType = streamType;
        return true;
    }
    void stopRealTimeVideo(const std::shared_ptr<CDevice>& device, int channel, int streamType) override
    {
        std::lock_guard guard(m_lock);
        stops.push_back({ device ? device->uniqueId : -1, channel, streamType });
    }
    void addObserver(LiveFrameObserver* o) override
    {
        std::lock_guard guard(m_observerLock);
        observer = o;
    }
    void removeObserver(LiveFrameObserver* o) override
    {
        std::lock_guard guard(m_observerLock);
        if (observer == o)
            observer = nullptr;
    }

    // Answers the oldest pending start on the calling thread; false without one.
    bool answerNext(bool success)
    {
        Completion completion;
        {
            std::lock_guard guard(m_lock);
            if (pending.empty())
                return false;
            completion = std::move(pending.front().completion);
            pending.pop_front();
        }
        completion(success);
        return true;
    }
    void answerAll(bool success)
    {
        while (answerNext(success)) { }
    }
    std::size_t pendingCount()
    {
        std::lock_guard guard(m_lock);
        return pending.size();
    }
    std::size_t stopCount()
    {
        std::lock_guard guard(m_lock);
        return stops.size();
    }
    // A frame as the gateway delivers it.
    void feed(const QByteArray& frame, int type, int channelId, int streamType)
    {
        std::lock_guard guard(m_observerLock);
        if (observer)
            observer->didRecivedData(frame.constData(), int(frame.size()), type, 0.0, channelId, streamType);
    }

    bool refuseAtOnce = false;
    int startCount = 0;
    int lastStreamType = -1;
    std::deque<Request> pending;
    std::vector<Stop> stops;
    LiveFrameObserver* observer = nullptr;

private:
    std::recursive_mutex m_lock; // the requests
    // Held while a frame is delivered, so that removal waits for a frame in
    // delivery as the gateway's does; starts and stops (made under the centre's
    // lock) never take it.
    std::mutex m_observerLock;
};

// Counts the live video frames of one channel.
class FrameCount : public LiveFrameObserver {
public:
    explicit FrameCount(int channelId)
        : m_channelId(channelId)
    {
    }
    void didRecivedData(const void*, int length, int type, double, int channelId, int) override
    {
        if (channelId == m_channelId && type == kVideo && length > 0)
            ++frames;
    }
    std::atomic<int> frames { 0 };

private:
    const int m_channelId;
};

// A centre's environment over `streams` with a quiet disk: 10 % used, no notice.
inline RecordCenter::Environment quietEnvironment(
    LiveStreamSource* streams, KOVDatabase* database, const QString& settingsPath)
{
    RecordCenter::Environment environment;
    environment.streams = streams;
    environment.database = database;
    environment.settingsPath = settingsPath;
    environment.diskUsage = [](const QString&) { return 10.0; };
    environment.notice = [](const QString&, const QString&) {};
    return environment;
}

// Every file under `folder`, recursively, sorted by path.
inline QStringList allFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

inline QStringList filesEndingWith(const QString& folder, const QString& suffix)
{
    QStringList out;
    for (const QString& f : allFiles(folder))
        if (f.endsWith(suffix))
            out << f;
    return out;
}

struct ReadBlock {
    int type = -1;
    QByteArray payload;
};

// Every block of a closed recording file, in order.
inline std::vector<ReadBlock> readBlocks(const QString& path)
{
    std::vector<ReadBlock> blocks;
    VideoFileReader reader(path);
    if (!reader.open())
        return blocks;
    QByteArray buffer(int(VideoRecorder::kBufferCapacity), '\0');
    for (;;) {
        int type = -1;
        double time = 0;
        const auto n = reader.read(buffer.data(), std::uint64_t(buffer.size()), &type, &time);
        if (n == 0)
            break;
        blocks.push_back({ type, buffer.left(qsizetype(n)) });
    }
    return blocks;
}

// A frame of `size` bytes filled with `fill`.
inline QByteArray frame(int size, char fill) { return QByteArray(size, fill); }

// Counts "record state did change notification" per channel.
class StateNotices {
public:
    StateNotices()
        : m_observer(
            QString::fromLatin1(kRecordStateDidChangeNotification), nullptr, [this](const Notification& n) {
                std::lock_guard guard(m_lock);
                m_ids.push_back(n.userInfo.value(QString::fromLatin1(kRecordChannelIdKey)).toInt());
            })
    {
    }
    int countFor(int channelId)
    {
        std::lock_guard guard(m_lock);
        return int(std::count(m_ids.begin(), m_ids.end(), channelId));
    }
    void clear()
    {
        std::lock_guard guard(m_lock);
        m_ids.clear();
    }

private:
    std::mutex m_lock;
    std::vector<int> m_ids;
    NotificationObserver m_observer;
};

// A temporary database, settings file and recording folder, with devices whose
// plans arm nothing until a test arms them.
class RecordingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(db().openAtPath(m_folder.path() + QStringLiteral("/kov.db")));
        KOVRecordSetting settings(settingsPath());
        settings.setRecordingPathName(recordingFolder());
        settings.archive();
    }
    void TearDown() override
    {
        m_centre.reset();
        db().disconnect();
    }

    static KOVDatabase& db() { return KOVDatabase::sharedKOVDatabase(); }
    QString settingsPath() const { return m_folder.path() + QStringLiteral("/kov.ini"); }
    QString recordingFolder() const { return m_folder.path() + QStringLiteral("/rec"); }
    QString root() const { return RecordFilePaths::rootFolder(recordingFolder()); }
    KOVRecordSetting settings() const { return KOVRecordSetting(settingsPath()); }

    // A stored device whose channels have empty recording and alarm plans.
    std::shared_ptr<CDevice> addDevice(const QString& name, int channels, const QString& serial = QString())
    {
        auto device = std::make_shared<CDevice>(-1, name, channels > 1 ? DeviceTypeNVR : DeviceTypeIPC,
            QStringLiteral("127.0.0.1"), 80, QStringLiteral("admin"), QStringLiteral("pw"), 554, name, serial,
            0, channels, nullptr);
        EXPECT_GT(db().insertDeviceWithChannels(device), 0);
        for (int c = 0; c < channels; ++c)
            for (int day = 0; day < 7; ++day)
                db().updateScheduledData(0, channelId(device, c), day, QStringLiteral("t_rec_plan"));
        return device;
    }
    int channelId(const std::shared_ptr<CDevice>& device, int index)
    {
        return db().fetchChannelIdWithDeviceId(device->uniqueId, index);
    }
    // Half-hours [from, to) of the day, as plan bits.
    static std::int64_t halfHours(int from, int to)
    {
        std::int64_t bits = 0;
        for (int i = from; i < to; ++i)
            bits |= std::int64_t(1) << i;
        return bits;
    }

    RecordCenter& centre()
    {
        if (!m_centre) {
            RecordCenter::Environment environment;
            environment.streams = &streams;
            environment.database = &db();
            environment.settingsPath = settingsPath();
            environment.now = clock.function();
            environment.diskUsage = [this](const QString&) { return usage.load(); };
            environment.notice = [this](const QString& title, const QString&) {
                std::lock_guard guard(m_noticeLock);
                notices << title;
            };
            m_centre = std::make_unique<RecordCenter>(environment);
        }
        return *m_centre;
    }
    static void post(const char* name, const QVariantMap& info = {})
    {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, info);
    }
    int noticeCount()
    {
        std::lock_guard guard(m_noticeLock);
        return int(notices.size());
    }
    QTemporaryDir m_folder;
    TestClock clock;
    FakeStreamSource streams;
    std::atomic<double> usage { 10.0 };
    std::mutex m_noticeLock;
    QStringList notices;
    std::unique_ptr<RecordCenter> m_centre;
};

} // namespace rectest
