#pragma once

// Observers that any number of threads deliver to at once. A delivery reads the current snapshot of
// the list: no lock, no allocation, nothing written that another thread reads on its way. add() and
// remove() swap in a new snapshot (copy-on-write) and then wait for the deliveries in progress on
// other threads, so an observer is never called once its removal has returned (a removal that finds
// the observer gone already waits the same way). A delivery in progress on the calling thread is not
// waited for: an observer may add or remove observers, itself included, from inside its own call; the
// rest of that delivery then skips whoever was removed.
// Two threads that each change the list from inside a delivery of it wait for each other.
// Observers are not owned; the same observer may be added more than once. No delivery may be in
// progress when the list is destroyed. Header-only, no Qt.

#include "platform/foundation/DeliveryTracker.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

template <typename T> class ObserverList {
public:
    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    // Appends `observer`; null is ignored.
    void add(T* observer)
    {
        if (!observer)
            return;
        change([observer](std::vector<T*>& items) {
            items.push_back(observer);
            return true;
        });
    }

    // Removes every occurrence of `observer`.
    void remove(T* observer)
    {
        change([observer](std::vector<T*>& items) { return std::erase(items, observer) != 0; });
    }

    // Calls `call(T*)` for every observer, in the order they were added, on the calling thread.
    template <typename Call> void forEach(Call&& call) const
    {
        const DeliveryTracker::Scope delivery(this);
        const Snapshot* snapshot = m_current.load(std::memory_order_acquire);
        if (!snapshot)
            return;
        // A snapshot is never empty, and its first observer cannot have been removed yet.
        auto observer = snapshot->items.begin();
        call(*observer);
        for (++observer; observer != snapshot->items.end(); ++observer) {
            const Snapshot* now = m_current.load(std::memory_order_acquire);
            if (now != snapshot) [[unlikely]] {
                if (!now || !now->contains(*observer))
                    continue; // removed since this delivery began
            }
            call(*observer);
        }
    }

    bool empty() const
    {
        const Snapshot* snapshot = m_current.load(std::memory_order_acquire);
        return !snapshot || snapshot->items.empty();
    }

private:
    struct Snapshot {
        std::vector<T*> items;
        std::uint64_t retiredAt = 0; // the change that replaced it

        bool contains(const T* observer) const
        {
            return std::find(items.begin(), items.end(), observer) != items.end();
        }
    };

    // `edit` changes a copy of the items and says whether it changed anything.
    template <typename Edit> void change(Edit edit)
    {
        std::uint64_t number = 0;
        {
            std::lock_guard lock(m_changeLock);
            auto next = std::make_unique<Snapshot>();
            if (m_owned)
                next->items = m_owned->items;
            // A removal that finds nothing still waits below: the observer may have been removed
            // just now (from inside its own call, or by another thread) while that call still runs.
            if (edit(next->items)) {
                if (next->items.empty())
                    next.reset();
                number = ++m_changes;
                if (m_owned) {
                    m_owned->retiredAt = number;
                    m_retired.push_back(std::move(m_owned));
                }
                m_owned = std::move(next);
                m_current.store(m_owned.get(), std::memory_order_release);
            }
        }
        // Not under the lock: an observer on another thread may change the list from inside the
        // delivery waited for here.
        const bool ownDelivery = DeliveryTracker::waitForOtherDeliveries(this);
        if (ownDelivery || number == 0)
            return; // that delivery may still read any older snapshot; a later change frees it
        std::lock_guard lock(m_changeLock);
        std::erase_if(m_retired, [number](const auto& old) { return old->retiredAt <= number; });
    }

    alignas(64) std::atomic<const Snapshot*> m_current { nullptr }; // null: no observers
    alignas(64) std::mutex m_changeLock;
    std::unique_ptr<Snapshot> m_owned;
    // Snapshots replaced while deliveries may still read them.
    std::vector<std::unique_ptr<Snapshot>> m_retired;
    std::uint64_t m_changes = 0;
};
