/*
 * A post collects the matching observer entries, in order of registration, under the centre's lock
 * and then calls their handlers with that lock released. Each entry has its own lock, a removed
 * flag and a list of the threads now inside its handler; delivery and removal meet there, not in
 * the centre. NotificationObserver ties one registration to the lifetime of an object by keeping
 * the centre's address and the token, so the centre must outlive it.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One registered observer. Deliveries in progress are counted per thread, so
// that removal can wait for the other threads while the handler's own thread
// (removing itself from inside the handler) does not wait for itself.
struct ObserverEntry {
    QString name;
    const void* object = nullptr;
    NotificationCenter::Handler handler;

    std::mutex mutex;
    std::condition_variable idle;
    bool removed = false;
    // A handler that posts its own notification again puts its thread here twice, so this is a
    // list and not a set.
    std::vector<std::thread::id> delivering; // one element per delivery in progress

    bool matches(const Notification& n) const
    {
        return (name.isEmpty() || name == n.name) && (!object || object == n.object);
    }

    // The test of `removed` and the entry into `delivering` share one lock: a concurrent remove()
    // either stops this call or sees it and waits for it.
    void deliver(const Notification& n)
    {
        const auto self = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex);
            if (removed)
                return;
            delivering.push_back(self);
        }
        // Called without the entry's lock, so the handler may remove its own observer or cause a
        // nested delivery to itself.
        handler(n);
        std::lock_guard lock(mutex);
        // Erases a single element, so that an outer delivery on the same thread stays counted.
        delivering.erase(std::find(delivering.begin(), delivering.end(), self));
        idle.notify_all();
    }

    void remove()
    {
        const auto self = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        removed = true;
        // With threads A and B delivering, a removal called from A's handler waits until B has
        // left and then passes with only A in the list.
        idle.wait(lock, [&] {
            return std::all_of(
                delivering.begin(), delivering.end(), [&](std::thread::id id) { return id == self; });
        });
    }
};

} // namespace

struct NotificationCenter::Impl {
    std::mutex mutex;
    // Starts at 1 because 0 means no observer: addObserver() returns it for an empty handler and
    // reset() skips it.
    Token nextToken = 1;
    std::map<Token, std::shared_ptr<ObserverEntry>> observers; // in order of registration
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers and posters may outlive static destruction order.
    static NotificationCenter* const center = new NotificationCenter();
    return *center;
}

NotificationCenter::NotificationCenter()
    : d(std::make_unique<Impl>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Token NotificationCenter::addObserver(
    const QString& name, const void* object, Handler handler)
{
    if (!handler)
        return 0;
    auto entry = std::make_shared<ObserverEntry>();
    entry->name = name;
    entry->object = object;
    entry->handler = std::move(handler);
    std::lock_guard lock(d->mutex);
    const Token token = d->nextToken++;
    d->observers.emplace(token, std::move(entry));
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::shared_ptr<ObserverEntry> entry;
    {
        std::lock_guard lock(d->mutex);
        auto it = d->observers.find(token);
        if (it == d->observers.end())
            return;
        entry = std::move(it->second);
        d->observers.erase(it);
    }
    // Waits after the centre's lock is released; a handler on another thread may need that lock to
    // finish.
    entry->remove();
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification { name, object, userInfo });
}

void NotificationCenter::post(const Notification& notification)
{
    // Shared ownership keeps an entry alive when it is removed during the post. Observers added by
    // a handler miss this notification.
    std::vector<std::shared_ptr<ObserverEntry>> targets;
    {
        std::lock_guard lock(d->mutex);
        for (const auto& [token, entry] : d->observers) {
            if (entry->matches(notification))
                targets.push_back(entry);
        }
    }
    // Delivered without the centre's lock, so handlers may post, add and remove.
    for (const auto& entry : targets)
        entry->deliver(notification);
}

NotificationObserver::NotificationObserver(
    const QString& name, const void* object, NotificationCenter::Handler handler, NotificationCenter& center)
    : m_center(&center)
    , m_token(center.addObserver(name, object, std::move(handler)))
{
}

NotificationObserver::~NotificationObserver() { reset(); }

NotificationObserver::NotificationObserver(NotificationObserver&& other) noexcept
    : m_center(other.m_center)
    , m_token(other.m_token)
{
    // Emptied so that the destructor of `other` does not remove the observer that has moved here.
    other.m_center = nullptr;
    other.m_token = 0;
}

NotificationObserver& NotificationObserver::operator=(NotificationObserver&& other) noexcept
{
    if (this != &other) {
        reset();
        m_center = other.m_center;
        m_token = other.m_token;
        other.m_center = nullptr;
        other.m_token = 0;
    }
    return *this;
}

void NotificationObserver::reset()
{
    if (m_center && m_token)
        m_center->removeObserver(m_token);
    m_center = nullptr;
    m_token = 0;
}
