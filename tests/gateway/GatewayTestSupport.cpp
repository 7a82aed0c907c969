/*
 * Gives tests hand control over the gateway's time and turns its asynchronous calls into blocking
 * ones. Delayed tasks wait in the clock until an advance hands them to their own queues; the
 * advance does not wait for them, so a test drains the device's queue before it checks results.
 * Clock and notification log lock their state because the gateway may reach them from queue
 * threads. The waits block on a future or on the device's queue, so a completion that never comes
 * hangs the test.
 */
#include "tests/gateway/GatewayTestSupport.h"

#include <algorithm>

namespace gwtest {

void FakeClock::after(DispatchQueue& queue, std::chrono::milliseconds delay, DispatchQueue::Task task)
{
    std::lock_guard lock(m_mutex);
    // The sequence number breaks ties, so two tasks due at the same time are queued in the order
    // they were handed in.
    m_entries.push_back({ m_now + delay, m_sequence++, &queue, std::move(task) });
}

void FakeClock::pause(std::chrono::milliseconds delay)
{
    std::function<void(int)> hook;
    int number = 0;
    {
        std::lock_guard lock(m_mutex);
        m_paused += delay;
        number = ++m_pauses;
        hook = m_pauseHook;
    }
    // The hook is copied under the lock and called outside it, so it can itself use the clock
    // without deadlocking.
    if (hook)
        hook(number);
}

void FakeClock::setPauseHook(std::function<void(int)> hook)
{
    std::lock_guard lock(m_mutex);
    m_pauseHook = std::move(hook);
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    std::vector<Entry> due;
    {
        std::lock_guard lock(m_mutex);
        m_now += by;
        // A task due exactly now counts as due: with the clock at 0, a delay of 500 ms runs on
        // advance(500) but stays pending on advance(499).
        auto split = std::stable_partition(
            m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.due > m_now; });
        std::move(split, m_entries.end(), std::back_inserter(due));
        m_entries.erase(split, m_entries.end());
    }
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    // Queued after the lock is released, since a task may call after() again. Such a new delay
    // counts from the time already advanced to and waits for a later advance.
    for (auto& entry : due)
        entry.queue->async(std::move(entry.task));
}

std::chrono::milliseconds FakeClock::paused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

int FakeClock::pending() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

// The observer is the last member, so the mutex and the list exist before the first notification
// and outlive the observer on destruction.
NotificationLog::NotificationLog()
    : m_observer(QString(), nullptr, [this](const Notification& n) {
        std::lock_guard lock(m_mutex);
        m_notes.push_back(n);
    })
{
}

std::vector<Notification> NotificationLog::named(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Notification> found;
    std::copy_if(m_notes.begin(), m_notes.end(), std::back_inserter(found),
        [&](const auto& n) { return n.name == name; });
    return found;
}

std::vector<Notification> NotificationLog::all() const
{
    std::lock_guard lock(m_mutex);
    return m_notes;
}

void NotificationLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_notes.clear();
}

std::shared_ptr<CDevice> makeDevice(int id, DeviceType type, const QString& ip, int channels, int port)
{
    auto device = std::make_shared<CDevice>(id, QStringLiteral("dev%1").arg(id), type, ip, port,
        QStringLiteral("admin"), QStringLiteral("secret"), 554, QStringLiteral("00:11:22:33:44:55"),
        QString(), 0, channels, nullptr);
    QList<std::shared_ptr<TreeNode>> list;
    for (int i = 0; i < channels; ++i) {
        list.append(std::make_shared<Channel>(
            id * 100 + i, Channel::defaultName(*device, i), 0, i, 0, 0, QString(), QString(), -1, device));
    }
    device->addChildren(list);
    return device;
}

// An empty task run synchronously returns once the work ahead of it is done. A device without a
// node has no queue, and the call returns at once.
void drain(DispatchCenter& center, int deviceId)
{
    if (const auto node = center.findNode(deviceId))
        node->queue().sync([] {});
}

bool startAndWait(DispatchCenter& center, const CDevice* device, int channel, int streamType)
{
    // Shared with the completion, so the promise lives until set_value has returned, even if the
    // waiting thread wakes and leaves first.
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future();
    center.startRealTimeVideoFromDevice(
        device, channel, streamType, DispatchQueue::global(), [done](bool ok) { done->set_value(ok); });
    return result.get();
}

bool beginAndWait(DispatchCenter& center, const CDevice* device)
{
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future();
    center.beginConfigDevice(device, DispatchQueue::global(), [done](bool ok) { done->set_value(ok); });
    return result.get();
}

std::vector<int> loginCounts(DispatchCenter& center, int deviceId)
{
    std::vector<int> counts;
    const auto node = center.findNode(deviceId);
    if (!node)
        return counts;
    // The logins are read on the device's own queue, so that the gateway's work there does not
    // change them meanwhile.
    node->queue().sync([&] {
        for (const auto& user : node->users())
            counts.push_back(user->refCnt);
    });
    return counts;
}

} // namespace gwtest
