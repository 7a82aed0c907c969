/*
 * Records channels by pairing references to the gateway's live streams with one VideoRecorder per
 * channel, for three kinds of recording that start and stop separately. Plan scans and outside
 * callers both end in switchLocked(), which requests a stream and marks the kind pending; answer()
 * later starts the recorder or hands the stream back. Frames arrive through didRecivedData() and
 * go to their channel's recorder. One recursive lock guards the channel states, settings and plan
 * tasks, which the notification handlers also change.
 */
#include "libplay/recording/RecordCenter.h"

#include "libplay/recording/DiskManager.h"
#include "libplay/recording/DispatchCenterStreamSource.h"
#include "libplay/recording/RecordingNotifications.h"

#include "core/db/KOVDatabase.h"
#include "core/helpers/WmAdditions.h"
#include "core/model/DatabaseOperation.h"
#include "core/model/RecordTypeMask.h"
#include "core/settings/KOVPathManager.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/host/DesktopNotice.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcCenter, "kov.recording.center", QtInfoMsg)

constexpr unsigned kKinds[] = { RecordTypeScheduled, RecordTypeManual, RecordTypeAlarm };
constexpr int kNetStreamMain = 0;
constexpr int kNetStreamSub = 1;
constexpr char kScanQueueLabel[] = "com.kov.client.recording.scan";
constexpr char kPlanTable[] = "t_rec_plan";

bool isSingleKind(unsigned kind)
{
    return kind == RecordTypeScheduled || kind == RecordTypeManual || kind == RecordTypeAlarm;
}

std::mutex& sharedEnvironmentLock()
{
    static std::mutex lock;
    return lock;
}

RecordCenter::Environment& sharedEnvironment()
{
    static RecordCenter::Environment environment;
    return environment;
}

// The device of a "database changed notification": the record, or its id.
int deviceIdOf(const QVariant& value)
{
    if (value.canConvert<std::shared_ptr<CDevice>>()) {
        const auto device = value.value<std::shared_ptr<CDevice>>();
        if (device)
            return device->uniqueId;
    }
    bool ok = false;
    const int id = value.toInt(&ok);
    return ok ? id : -1;
}

} // namespace

// Owned apart from the centre because a gateway answer can come after the centre has gone. The
// mutex is recursive since locked methods call one another, as runPlanScan() does with
// loadScheduledTasks().
struct RecordCenter::Shared {
    std::recursive_mutex lock;
    RecordCenter* centre = nullptr; // cleared, under the lock, when the centre goes away
};

// Recorders raise the notice from their writer threads with their own locks
// held, so it takes no lock of the centre and lives as long as any of them.
struct RecordCenter::DiskNotice {
    std::function<QDateTime()> now;
    std::function<void(const QString& title, const QString& text)> show;
    std::mutex lock;
    QDateTime last;

    // The time is noted under the lock but the notice is shown outside it, so of two threads
    // arriving together only one shows it and the other does not wait for show().
    void deliver()
    {
        {
            std::lock_guard guard(lock);
            const QDateTime present = now ? now() : QDateTime::currentDateTime();
            if (last.isValid()) {
                const qint64 since = last.secsTo(present);
                // A negative difference means the clock was set back: with `last` at 12:00 and the
                // present at 11:00, `since` is -3600 and the notice is shown instead of staying
                // silent until the clock catches up.
                if (since >= 0 && since < kDiskNoticeIntervalSeconds)
                    return;
            }
            last = present;
        }
        show(QStringLiteral("系统磁盘空间不足，录像功能将受限"),
            QStringLiteral("系统设置里面开启循环录像功能"));
    }
};

// Takes effect only before the first call of sharedRecordCenter(), which copies the environment
// once and never reads it again.
void RecordCenter::setSharedEnvironment(const Environment& environment)
{
    std::lock_guard guard(sharedEnvironmentLock());
    sharedEnvironment() = environment;
}

RecordCenter& RecordCenter::sharedRecordCenter()
{
    // Lives to the end of the process: frames, answers and notifications may
    // reach it from other threads until the very end, so it is never destroyed.
    static RecordCenter* const centre = [] {
        Environment environment;
        {
            std::lock_guard guard(sharedEnvironmentLock());
            environment = sharedEnvironment();
        }
        if (!environment.streams) {
            static DispatchCenterStreamSource gateway(DispatchCenter::sharedDispatchCenter());
            environment.streams = &gateway;
        }
        return new RecordCenter(environment);
    }();
    return *centre;
}

namespace {
RecordCenter::Environment completed(RecordCenter::Environment environment)
{
    if (!environment.database)
        environment.database = &KOVDatabase::sharedKOVDatabase();
    if (environment.settingsPath.isEmpty())
        environment.settingsPath = KOVPathManager::kovConfPath();
    if (!environment.diskUsage)
        environment.diskUsage = [](const QString& folder) { return DiskManager::diskUsage(folder); };
    if (!environment.notice)
        environment.notice
            = [](const QString& title, const QString& text) { DesktopNotice::show(title, text); };
    return environment;
}
} // namespace

// m_lock refers to the mutex inside m_shared, and m_loop's handler copies m_diskNotice, so both
// must be built before their users. No disk check starts during construction, so the notice can be
// completed in the body.
RecordCenter::RecordCenter(const Environment& environment)
    : m_env(completed(environment))
    , m_shared(std::make_shared<Shared>())
    , m_lock(m_shared->lock)
    , m_settings(m_env.settingsPath)
    , m_diskNotice(std::make_shared<DiskNotice>())
    , m_loop({ [this] { return recording_setting(); }, m_env.diskUsage,
          [notice = m_diskNotice] { notice->deliver(); } })
{
    m_diskNotice->now = m_env.now;
    m_diskNotice->show = m_env.notice;
    {
        std::lock_guard guard(m_lock);
        m_shared->centre = this;
        auto observe = [this](const char* name, void (RecordCenter::*handler)(const Notification&)) {
            m_observers.emplace_back(QString::fromUtf8(name), nullptr,
                [this, handler](const Notification& notification) { (this->*handler)(notification); });
        };
        observe(kDatabaseChangedNotification, &RecordCenter::handleDatabaseChanged);
        observe(kRecordSettingDidChangeNotification, &RecordCenter::handleRecordingSettingChanged);
        observe(
            kConnectionStateDidChangeNotification, &RecordCenter::handleConnectionStateChangeNotification);
        observe(kDeviceReloadNotification, &RecordCenter::handleDeviceReloadNotification);
        loadChannelInfo();
        m_tasksLoaded = false;
    }
    // Not under the lock: adding waits for a frame in delivery, and the frame
    // entry takes the centre's lock inside it.
    if (m_env.streams)
        m_env.streams->addObserver(this);
}

// Frames and notifications are cut off first, then shutdown() bars new starts, and only then are
// queued scans and the disk check awaited, without the lock because they take it. Clearing
// `centre` under the lock lets an answer at work finish; a later one finds no centre.
RecordCenter::~RecordCenter()
{
    // Not under the lock: removal waits for a frame in delivery, which takes it.
    if (m_env.streams)
        m_env.streams->removeObserver(this);
    m_observers.clear();
    shutdown();
    scanQueue().sync([] {}); // the scans still queued run; they switch nothing on any more
    m_loop.waitUntilIdle(); // a queued disk check reads the settings of the centre
    std::lock_guard guard(m_lock);
    m_shared->centre = nullptr;
    m_recordingMap.clear();
}

QDateTime RecordCenter::now() const { return m_env.now ? m_env.now() : QDateTime::currentDateTime(); }

DispatchQueue& RecordCenter::scanQueue()
{
    // Answers of the gateway come on this queue, maybe after a centre has gone:
    // the queue lives as long as the process.
    static DispatchQueue queue(QString::fromLatin1(kScanQueueLabel));
    return queue;
}

KOVRecordSetting RecordCenter::recording_setting() const
{
    std::lock_guard guard(m_lock);
    return m_settings;
}

QList<ScheduledTask> RecordCenter::scheduledRecordTasks()
{
    std::lock_guard guard(m_lock);
    if (!m_tasksLoaded)
        loadScheduledTasks();
    return m_scheduledRecordTasks;
}

std::shared_ptr<RecordingState> RecordCenter::stateFor(int channelId) const
{
    if (channelId < 0)
        return nullptr;
    return m_recordingMap.value(channelId);
}

std::shared_ptr<VideoRecorder> RecordCenter::recorderForChannel(int channelId)
{
    std::lock_guard guard(m_lock);
    const auto state = stateFor(channelId);
    return state ? state->recorder : nullptr;
}

QList<int> RecordCenter::channelIds()
{
    std::lock_guard guard(m_lock);
    QList<int> ids = m_recordingMap.keys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The handler captures the notice instead of the centre, so a recorder that someone still holds
// can raise it after the centre has gone.
std::shared_ptr<RecordingState> RecordCenter::makeState(const std::shared_ptr<Channel>& channel)
{
    auto state = std::make_shared<RecordingState>(channel, m_settings);
    if (m_env.now)
        state->recorder->setClock(m_env.now);
    state->recorder->setDiskUsageProbe(m_env.diskUsage);
    state->recorder->setDiskFullHandler([notice = m_diskNotice] { notice->deliver(); });
    return state;
}

// States already in the map are kept and only get the newly fetched device and channel, so
// recorders at work and pending marks survive a reload. Nothing is dropped here; see
// removeStatesOfDevice().
void RecordCenter::loadChannelInfo()
{
    std::lock_guard guard(m_lock);
    for (const auto& device : m_env.database->fetchDevices()) {
        for (const auto& channel : m_env.database->fetchChannelsWithDevice(device)) {
            auto state = m_recordingMap.value(channel->uniqueId);
            if (!state) {
                state = makeState(channel);
                m_recordingMap.insert(channel->uniqueId, state);
            }
            state->device = device;
            state->channel = channel;
        }
    }
}

void RecordCenter::loadScheduledTasks()
{
    std::lock_guard guard(m_lock);
    m_weekday = WmAdditions::weekDay(now());
    m_scheduledRecordTasks
        = m_env.database->fetchScheduledTasksWithWeekday(m_weekday, QString::fromLatin1(kPlanTable));
    m_tasksLoaded = true;
}

QString RecordCenter::labelWithRecordType(unsigned type)
{
    switch (type) {
    case RecordTypeScheduled:
        return QStringLiteral("计划录像");
    case RecordTypeManual:
        return QStringLiteral("手动录像");
    case RecordTypeAlarm:
        return QStringLiteral("报警录像");
    default:
        return QStringLiteral("未知录像");
    }
}

void RecordCenter::reportRecordingStateFromChannelId(int channelId)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kRecordStateDidChangeNotification), this,
        { { QString::fromLatin1(kRecordChannelIdKey), channelId } });
}

// Without a given queue, the answer is delivered on the scan or main queue if the caller runs
// there, otherwise on the global one. A queue passed in must live until the answer comes.
void RecordCenter::switchRecordingState(bool on, int channelId, unsigned type, DispatchQueue* answerQueue)
{
    if (!answerQueue) {
        if (scanQueue().isCurrent())
            answerQueue = &scanQueue();
        else if (DispatchQueue::main().isCurrent())
            answerQueue = &DispatchQueue::main();
        else
            answerQueue = &DispatchQueue::global();
    }
    std::lock_guard guard(m_lock);
    if (!isSingleKind(type))
        return;
    switchLocked(on, stateFor(channelId), type, answerQueue);
}

// Needs the lock. `connections` holds the kinds whose start awaits an answer, `cancels` those of
// them switched off meanwhile. An alarm switched on and then off before the answer sets both bits;
// answer() clears both, gives the stream back and starts no recorder.
void RecordCenter::switchLocked(
    bool on, const std::shared_ptr<RecordingState>& state, unsigned kind, DispatchQueue* queue)
{
    if (!state || state->removed || !state->channel)
        return;
    VideoRecorder& recorder = *state->recorder;
    const auto& device = state->device;
    const int channelId = state->channel->uniqueId;
    const int channelIndex = state->channel->logicId;
    // Every kind of a channel shares one stream: the type is chosen anew only
    // while no kind holds or awaits one.
    if (state->connections == 0 && !recorder.isRecording(RecordTypeAll))
        state->streamType = device && !device->serialNumber.isEmpty() ? kNetStreamSub : kNetStreamMain;
    const bool recording = recorder.isRecording(kind);
    const bool pending = (state->connections & int(kind)) != 0;

    if (!on) {
        if (pending) {
            state->cancels |= int(kind);
        } else if (recording) {
            // The reference goes back in the type it was requested in, which setKindStreamType()
            // kept for this kind.
            m_env.streams->stopRealTimeVideo(device, channelIndex, state->kindStreamType(kind));
            recorder.stop(kind);
            reportRecordingStateFromChannelId(channelId);
        }
        return;
    }
    if (pending) {
        // Switched on again before the answer came: the last switch counts, so the
        // earlier switch-off is withdrawn (an alarm that ends and starts again
        // while its stream is being opened is still recorded).
        state->cancels &= ~int(kind);
        return;
    }
    if (recording || m_shutDown)
        return;
    // The gateway answers nothing when it refuses a request at once: such a
    // request must not leave the kind pending.
    if (!device || device->uniqueId < 0 || channelIndex < 0 || channelIndex >= device->channelCount) {
        // With a channel count of 4, index 3 passes and index 4 ends here; the report tells
        // observers to look at the unchanged state.
        reportRecordingStateFromChannelId(channelId);
        return;
    }
    const int streamType = state->streamType;
    // Marked before the request goes out, so the kind already counts as pending whenever the
    // answer is handled.
    state->connections |= int(kind);
    state->setKindStreamType(kind, streamType);
    // Weak references let the centre or a removed channel go while the request is open. Device,
    // index and stream type are copied, since answer() needs them even when the state no longer
    // exists.
    std::weak_ptr<Shared> shared = m_shared;
    std::weak_ptr<RecordingState> weakState = state;
    const bool taken = m_env.streams->startRealTimeVideo(device, channelIndex, streamType, *queue,
        [shared, weakState, kind, device, channelIndex, streamType](bool success) {
            // Declared before the guard, so the mutex outlives its unlocking. Holding that lock
            // keeps the centre from going away during answer().
            const auto alive = shared.lock();
            if (!alive)
                return;
            std::lock_guard guard(alive->lock);
            if (alive->centre)
                alive->centre->answer(weakState.lock(), kind, device, channelIndex, streamType, success);
        });
    // No completion follows a refusal, so the marks are cleared here; a bit left set would make
    // every later switch-on return early as pending.
    if (!taken) {
        state->connections &= ~int(kind);
        state->cancels &= ~int(kind);
        reportRecordingStateFromChannelId(channelId);
    }
}

// Called with the lock held. A successful answer brings one stream reference, which is either kept
// for the started kind or given back at once. After a failure, the next scan asks again for a
// scheduled kind that is still due.
void RecordCenter::answer(const std::shared_ptr<RecordingState>& state, unsigned kind,
    const std::shared_ptr<CDevice>& device, int channelIndex, int streamType, bool success)
{
    // Stays true when the state is gone, so the stream that came up for it is still given back.
    bool startNothing = true;
    if (state) {
        state->connections &= ~int(kind);
        startNothing = (state->cancels & int(kind)) != 0 || state->removed || m_shutDown;
        state->cancels &= ~int(kind); // consumed by the answer, whatever it is
    }
    if (success) {
        if (startNothing)
            m_env.streams->stopRealTimeVideo(device, channelIndex, streamType);
        else
            state->recorder->start(kind);
    }
    if (state && !state->removed && state->channel)
        reportRecordingStateFromChannelId(state->channel->uniqueId);
}

// Gives 1 for recording, 2 for a start awaiting its answer and 0 otherwise, unknown channels
// included. While just an alarm start is pending, the alarm mask gives 2 but RecordTypeAll gives
// 0.
int RecordCenter::queryStateWithChannelId(int channelId, unsigned mask)
{
    std::lock_guard guard(m_lock);
    const auto state = stateFor(channelId);
    if (!state)
        return 0;
    if (state->recorder->isRecording(mask))
        return 1;
    if (mask != RecordTypeAll && (state->connections & int(mask)) != 0)
        return 2;
    return 0;
}

// Needs the lock. Each recording kind holds its own stream reference, so each gives one back.
// Pending starts are left alone and settled by answer().
void RecordCenter::stopKinds(RecordingState& state, unsigned mask)
{
    for (unsigned kind : kKinds) {
        if (!(mask & kind) || !state.recorder->isRecording(kind))
            continue;
        if (state.channel)
            m_env.streams->stopRealTimeVideo(
                state.device, state.channel->logicId, state.kindStreamType(kind));
        state.recorder->stop(kind);
    }
}

void RecordCenter::scanTasks()
{
    scanQueue().async([this] { runPlanScan(); });
}

// Works out which channels a task covers now, then applies that through switchLocked(). One
// matching span is enough: with 08:00-12:00 and 11:00-14:00, 13:00 still sets shouldOpen. Manual
// and alarm recordings are not touched by the plan.
void RecordCenter::runPlanScan()
{
    std::lock_guard guard(m_lock);
    const QDateTime present = now();
    const QDateTime timeOfDay = WmAdditions::time(present);
    const int weekday = WmAdditions::weekDay(present);
    // The tasks are fetched for one weekday, so the first scan after midnight has to load the new
    // day's.
    if (weekday != m_weekday) {
        m_tasksLoaded = false;
        m_weekday = weekday;
    }
    if (!m_tasksLoaded)
        loadScheduledTasks();
    // Cleared for all channels first, so one whose task was deleted or has ended is switched off
    // below.
    for (const auto& state : std::as_const(m_recordingMap))
        state->shouldOpen = false;
    for (const ScheduledTask& task : std::as_const(m_scheduledRecordTasks)) {
        const auto state = stateFor(task.channelId);
        if (!state)
            continue;
        const QList<DateRange> spans = task.parser();
        if (std::any_of(spans.begin(), spans.end(),
                [&](const DateRange& span) { return span.isContainDate(timeOfDay); }))
            state->shouldOpen = true;
    }
    const auto states = m_recordingMap.values();
    for (const auto& state : states)
        switchLocked(state->shouldOpen, state, RecordTypeScheduled, &scanQueue());
}

// Whether a kind is recording is not asked here: while recording is enabled in the settings, every
// frame of the channel's chosen stream type goes to its recorder.
void RecordCenter::didRecivedData(
    const void* data, int length, int type, double timeStamp, int channelId, int streamType)
{
    Q_UNUSED(timeStamp);
    std::shared_ptr<VideoRecorder> recorder;
    {
        std::lock_guard guard(m_lock);
        if (m_settings.enable() == 0)
            return;
        const auto it = m_recordingMap.constFind(channelId);
        if (it == m_recordingMap.constEnd() || it.value()->streamType != streamType)
            return;
        // Holding the recorder by shared pointer keeps it alive after the unlock, even if its
        // channel is removed meanwhile.
        recorder = it.value()->recorder;
    }
    // The copy into the recorder's queue needs only the queue's own lock: frames of
    // different channels, delivered on different threads, are queued side by side.
    recorder->inputData(data, length, type);
}

// Unlike shutdown(), this sets no lasting bar: a later plan scan can start scheduled recording
// again.
void RecordCenter::shutdownScheduledRecording()
{
    std::lock_guard guard(m_lock);
    const auto states = m_recordingMap.values();
    for (const auto& state : states) {
        stopKinds(*state, RecordTypeScheduled);
        if (state->channel)
            reportRecordingStateFromChannelId(state->channel->uniqueId);
    }
}

void RecordCenter::shutdown()
{
    std::lock_guard guard(m_lock);
    // Set under the same lock as the stops below, so neither a queued scan nor an answer on its
    // way starts a recorder afterwards.
    m_shutDown = true;
    const auto states = m_recordingMap.values();
    for (const auto& state : states) {
        stopKinds(*state, RecordTypeAll);
        if (state->channel)
            reportRecordingStateFromChannelId(state->channel->uniqueId);
    }
}

void RecordCenter::loopRecord() { m_loop.loopRecord(); }

void RecordCenter::runDiskCheck() { m_loop.runDiskCheck(); }

QList<RFile> RecordCenter::videoFilesInPath(const QString& folder)
{
    return LoopRecording::videoFilesInPath(folder);
}

qint64 RecordCenter::excuteLoopRecordTrickWithRecordSetting(const KOVRecordSetting& settings)
{
    return m_loop.excuteLoopRecordTrickWithRecordSetting(settings);
}

void RecordCenter::deliverDiskSpaceNotEnoughNotification() { m_diskNotice->deliver(); }

// Existing recorders get the new settings here; those made later get them from makeState().
void RecordCenter::handleRecordingSettingChanged(const Notification& notification)
{
    Q_UNUSED(notification);
    std::lock_guard guard(m_lock);
    m_settings = KOVRecordSetting(m_env.settingsPath);
    for (const auto& state : std::as_const(m_recordingMap))
        state->recorder->setRs(m_settings);
    m_loop.settingsChanged();
}

// Needs the lock. The loop walks a copy because entries leave the map on the way. They leave
// before the report, so a receiver asking for the channel's state then gets 0.
void RecordCenter::removeStatesOfDevice(int deviceId, bool allDevices)
{
    const auto states = m_recordingMap.values();
    for (const auto& state : states) {
        if (!allDevices && (!state->device || state->device->uniqueId != deviceId))
            continue;
        // The kinds give their stream references back; pending starts find the
        // state removed and give theirs back when they are answered.
        stopKinds(*state, RecordTypeAll);
        state->removed = true;
        if (state->channel) {
            m_recordingMap.remove(state->channel->uniqueId);
            reportRecordingStateFromChannelId(state->channel->uniqueId);
        }
    }
}

// Removal comes before the reload: the old states go first, and channels still in the database
// then get new ones with new recorders.
void RecordCenter::handleDatabaseChanged(const Notification& notification)
{
    const int operation = notification.userInfo.value(QString::fromLatin1(kDatabaseOperationKey)).toInt();
    const int deviceId = deviceIdOf(notification.userInfo.value(QString::fromLatin1(kDatabaseDeviceKey)));
    std::lock_guard guard(m_lock);
    qCInfo(lcCenter).noquote() << QStringLiteral("录像中心:设备(%1),处理数据库变动通知").arg(deviceId);
    if (operation == DatabaseOperationAllDevicesRemoved)
        removeStatesOfDevice(-1, true);
    else if (operation == DatabaseOperationDeviceRemoved && deviceId >= 0)
        removeStatesOfDevice(deviceId, false);
    loadScheduledTasks();
    loadChannelInfo();
}

void RecordCenter::handleConnectionStateChangeNotification(const Notification& notification)
{
    const QVariantMap& info = notification.userInfo;
    const int deviceId = info.value(QString::fromLatin1(kDeviceIdKey), -1).toInt();
    // Despite the key's name, this is compared with the channel's logicId, its index on the
    // device, and not with its uniqueId.
    const int channelIndex = info.value(QString::fromLatin1(kChannelIdKey), -1).toInt();
    const bool connected = info.value(QString::fromLatin1(kConnectionStateKey)).toInt() != 0;
    if (connected)
        return; // scheduled recording comes back with the next plan scan
    std::lock_guard guard(m_lock);
    const auto states = m_recordingMap.values();
    for (const auto& state : states) {
        if (!state->device || !state->channel || state->device->uniqueId != deviceId
            || state->channel->logicId != channelIndex)
            continue;
        stopKinds(*state, RecordTypeAll);
        reportRecordingStateFromChannelId(state->channel->uniqueId);
    }
}

// Every channel of the device stops recording, but the states stay in the map, so the next plan
// scan can open scheduled recordings again.
void RecordCenter::handleDeviceReloadNotification(const Notification& notification)
{
    const int deviceId = notification.userInfo.value(QString::fromLatin1(kDeviceIdKey), -1).toInt();
    std::lock_guard guard(m_lock);
    const auto states = m_recordingMap.values();
    for (const auto& state : states) {
        if (!state->device || !state->channel || state->device->uniqueId != deviceId)
            continue;
        stopKinds(*state, RecordTypeAll);
        reportRecordingStateFromChannelId(state->channel->uniqueId);
    }
}
