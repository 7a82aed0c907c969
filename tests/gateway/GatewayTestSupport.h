#pragma once

// Shared pieces of the gateway tests: a clock advanced by hand, a recorder of posted notifications,
// device records with channels, and waits for the asynchronous gateway calls.

#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "gateway/DeviceNode.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayClock.h"
#include "platform/foundation/NotificationCenter.h"

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace gwtest {

// Delayed work runs only when the test advances the clock; pauses return at once and are summed.
class FakeClock final : public GatewayClock {
public:
    void after(DispatchQueue& queue, std::chrono::milliseconds delay, DispatchQueue::Task task) override;
    void pause(std::chrono::milliseconds delay) override;

    // Moves time forward and queues every task that came due, in order of their due times.
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds paused() const;
    int pending() const;
    // Called on the pausing thread with the number of the pause (1, 2, ...), before it returns.
    void setPauseHook(std::function<void(int)> hook);

private:
    struct Entry {
        std::chrono::milliseconds due;
        unsigned long sequence;
        DispatchQueue* queue; // kept alive by the task, which holds the device node
        DispatchQueue::Task task;
    };
    mutable std::mutex m_mutex;
    std::chrono::milliseconds m_now { 0 };
    std::chrono::milliseconds m_paused { 0 };
    unsigned long m_sequence = 0;
    int m_pauses = 0;
    std::function<void(int)> m_pauseHook;
    std::vector<Entry> m_entries;
};

// Every notification posted while it lives, in order.
class NotificationLog {
public:
    NotificationLog();
    std::vector<Notification> named(const QString& name) const;
    std::vector<Notification> all() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Notification> m_notes;
    NotificationObserver m_observer;
};

// A device record with `channels` channels (uniqueIds id * 100 + index, logic ids 0..channels-1).
std::shared_ptr<CDevice> makeDevice(int id, DeviceType type, const QString& ip, int channels, int port = 80);

// Waits until everything queued so far on the device's queue has run.
void drain(DispatchCenter& center, int deviceId);

// Starts a stream and waits for its completion.
bool startAndWait(DispatchCenter& center, const CDevice* device, int channel, int streamType);
bool beginAndWait(DispatchCenter& center, const CDevice* device);

// The refCnt of every login of a device, in order (after a drain).
std::vector<int> loginCounts(DispatchCenter& center, int deviceId);

} // namespace gwtest
