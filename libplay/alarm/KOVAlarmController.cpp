/*
 * Receives alarm state notifications and carries out the linkage configured for the channel. The
 * handler only copies the values out and queues them; runLinkage() then does the database lookups
 * and the reactions on the controller's serial queue. An alarm end goes straight to switching
 * recording off, while a start has to pass the day's plan before its link settings are read. The
 * sound is loaded lazily through ring(), under a lock of its own.
 */
#include "libplay/alarm/KOVAlarmController.h"

#include "libplay/alarm/AlarmSound.h"
#include "libplay/recording/RecordCenter.h"
#include "libplay/recording/RecordingNotifications.h"

#include "core/db/KOVDatabase.h"
#include "core/helpers/WmAdditions.h"
#include "core/model/AlarmLinkLinkage.h"
#include "core/model/RecordTypeMask.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QFile>

namespace {
constexpr char kAlarmPlanTable[] = "t_alarm_plan";
constexpr char kQueueLabel[] = "com.kov.client.alarm.linkage";
} // namespace

// The sounds are compiled into a static library: register them explicitly
// (the macro must stand outside any namespace).
static void initSoundResources() { Q_INIT_RESOURCE(sounds); }

KOVAlarmController::KOVAlarmController()
    : KOVAlarmController(Environment {})
{
}

KOVAlarmController::KOVAlarmController(const Environment& environment)
    : m_env(environment)
    , m_queue(std::make_unique<DispatchQueue>(QString::fromLatin1(kQueueLabel)))
{
    if (!m_env.recordCenter)
        m_env.recordCenter = &RecordCenter::sharedRecordCenter();
    if (!m_env.database)
        m_env.database = &KOVDatabase::sharedKOVDatabase();
    // Registration comes before any load, because the default loader opens the sound by its
    // resource path, later, from ring().
    if (!m_env.loadRing) {
        initSoundResources();
        m_env.loadRing = [] { return AlarmSound::load(AlarmSound::resourcePath()); };
    }
    // The controller implements no frame method, so it does not join the
    // gateway's frame observers: it would receive nothing there.
    m_observer = NotificationObserver(QString::fromLatin1(kAlarmStateDidChangeNotification), nullptr,
        [this](const Notification& notification) { handleDispatchCenterNotification(notification); });
}

KOVAlarmController::~KOVAlarmController()
{
    // The observer goes first, so that it queues nothing on a queue already gone. The queued
    // blocks use m_env and m_ring, which outlive this body.
    m_observer.reset();
    m_queue.reset(); // runs what is queued, then joins
}

DispatchQueue& KOVAlarmController::queue() { return *m_queue; }

void KOVAlarmController::handleDispatchCenterNotification(const Notification& notification)
{
    if (notification.name != QLatin1String(kAlarmStateDidChangeNotification))
        return;
    const QVariantMap& info = notification.userInfo;
    // A missing id becomes -1, and a missing alarm state reads as false, that is, as an alarm end.
    const int deviceId = info.value(QString::fromLatin1(kDeviceIdKey), -1).toInt();
    const int channelIndex = info.value(QString::fromLatin1(kChannelIdKey), -1).toInt();
    const bool alarmState = info.value(QString::fromLatin1(kAlarmStateKey)).toBool();
    m_queue->async(
        [this, deviceId, channelIndex, alarmState] { runLinkage(deviceId, channelIndex, alarmState); });
}

AlarmSound* KOVAlarmController::ring()
{
    // Held during the load too, so that two first users do not both load the sound. The pointer
    // returned is valid until setRing() replaces the sound.
    std::lock_guard guard(m_ringLock);
    if (!m_ring)
        m_ring = m_env.loadRing();
    return m_ring.get();
}

void KOVAlarmController::setRing(std::unique_ptr<AlarmSound> ring)
{
    std::lock_guard guard(m_ringLock);
    m_ring = std::move(ring);
}

void KOVAlarmController::runLinkage(int deviceId, int channelIndex, bool alarmState)
{
    KOVDatabase& db = *m_env.database;
    RecordCenter& centre = *m_env.recordCenter;
    // Taken once, so that the weekday and the time of day below belong to the same moment even
    // around midnight.
    const QDateTime present = m_env.now ? m_env.now() : QDateTime::currentDateTime();
    const int channelId = db.fetchChannelIdWithDeviceId(deviceId, channelIndex);
    if (!alarmState) {
        // An alarm end switches alarm recording off, armed or not; a sound plays to its end.
        centre.switchRecordingState(false, channelId, RecordTypeAlarm, &DispatchQueue::global());
        return;
    }
    if (channelId < 0)
        return;
    const QDateTime timeOfDay = WmAdditions::time(present);
    const auto plans = db.fetchScheduledTasksWithWeekday(
        WmAdditions::weekDay(present), QString::fromLatin1(kAlarmPlanTable));
    // The rows cover the whole weekday, for all channels in the plan. The break below ends only
    // the span loop, so a later row of this channel is still looked at.
    for (const ScheduledTask& plan : plans) {
        if (plan.channelId != channelId)
            continue;
        for (const DateRange& span : plan.parser()) {
            if (!span.isContainDate(timeOfDay))
                continue;
            const auto link = db.fetchAlarmLinkWithChannelId(channelId);
            if (!link)
                return;
            // The linkage is a set of bits, so one alarm can cause several reactions; a sound that
            // cannot be loaded does not hold back the other two.
            if (link->linkage & AlarmLinkSound) {
                if (AlarmSound* sound = ring())
                    sound->playUnlessPlaying();
            }
            if (link->linkage & AlarmLinkSnapshot)
                NotificationCenter::defaultCenter().post(QString::fromLatin1(kKovAlarmSnapNotification), this,
                    { { QString::fromLatin1(kAlarmChannelIdKey), plan.channelId } });
            if (link->linkage & AlarmLinkRecord)
                centre.switchRecordingState(true, channelId, RecordTypeAlarm, &DispatchQueue::global());
            break; // the spans of a row never overlap
        }
    }
}
