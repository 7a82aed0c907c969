#pragma once

// Turns device alarms into the reactions the operator chose per channel: the
// alarm sound, a snapshot notice ("kov alarm snap notification") and alarm
// recording, but only while the channel's alarm plan of the day arms the
// present half-hour. One controller lives for the whole run of the application.
//
// Threads: the alarm notification arrives on the gateway's device queue; the
// linkage runs on the controller's own serial queue, so the starts and ends of
// one device are handled in the order they arrived; the gateway's answers to
// its recording starts come on the global queue. The database and the
// recording control centre take their own locks.

#include "platform/foundation/NotificationCenter.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <mutex>

class AlarmSound;
class DispatchQueue;
class KOVDatabase;
class RecordCenter;

inline constexpr char kKovAlarmSnapNotification[] = "kov alarm snap notification";
inline constexpr char kAlarmChannelIdKey[] = "alarm channel id";

class KOVAlarmController {
public:
    struct Environment {
        RecordCenter* recordCenter = nullptr; // the shared centre when absent
        KOVDatabase* database = nullptr; // the shared database when absent
        std::function<QDateTime()> now; // the system clock when empty
        // Loads the alarm sound; empty: the resource "Alarm" through SoundPlayer.
        std::function<std::unique_ptr<AlarmSound>()> loadRing;
    };

    KOVAlarmController();
    explicit KOVAlarmController(const Environment& environment);
    ~KOVAlarmController(); // stops observing, then waits for the linkage under way

    KOVAlarmController(const KOVAlarmController&) = delete;
    KOVAlarmController& operator=(const KOVAlarmController&) = delete;

    // "alarm state did change notificaiton": queues the linkage for "device_id",
    // "channel_id" (index on the device) and "alarm_state".
    void handleDispatchCenterNotification(const Notification& notification);

    // The linkage itself, on the calling thread.
    void runLinkage(int deviceId, int channelIndex, bool alarmState);

    // The alarm sound, loaded on first use; nullptr while it cannot be loaded
    // (the next use tries again).
    AlarmSound* ring();
    void setRing(std::unique_ptr<AlarmSound> ring);

    DispatchQueue& queue();

private:
    Environment m_env;
    std::mutex m_ringLock;
    std::unique_ptr<AlarmSound> m_ring;
    std::unique_ptr<DispatchQueue> m_queue;
    NotificationObserver m_observer;
};
