#pragma once

// Which threads are inside a delivery to which observer list, so that a change of a list can wait
// for the deliveries in progress on other threads and for none on its own. A delivery writes only to
// its own thread's record: no lock, no read-modify-write on memory other threads share. The ordering
// between a delivering thread and a waiting one is paid for by the waiting side (a process-wide
// memory barrier, membarrier(2)); where the kernel lacks it, every delivery takes a full fence
// instead. Header-only, no Qt; used through ObserverList.

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class DeliveryTracker {
    // One per thread that has delivered, reused by a later thread once its thread ends. Records are
    // never freed: a waiter may still be reading one whose thread has just ended.
    struct alignas(64) Record {
        static constexpr int kLevels = 8;

        bool delivers(const void* list) const
        {
            for (const auto& level : levels)
                if (level.load(std::memory_order_relaxed) == list)
                    return true;
            return overflow.load(std::memory_order_relaxed) != 0;
        }

        // The list delivered at each nesting level; null: none.
        std::atomic<const void*> levels[kLevels] = {};
        std::atomic<int> overflow { 0 }; // deliveries nested beyond kLevels
        // Owned by the thread that uses the record; read by no other thread.
        int depth = 0;
        bool asymmetric = false;
        std::atomic<bool> inUse { false };
        Record* next = nullptr; // set before the record is published, then never changed
        // Deliveries ended at each level (the last: beyond kLevels) while a change was waiting.
        std::mutex mutex;
        std::uint64_t ends[kLevels + 1] = {};
        std::condition_variable ended;
    };

    struct Registry {
        std::mutex mutex; // taking and giving back records, choosing the barriers
        std::atomic<Record*> head { nullptr };
        std::atomic<int> barriers { 0 }; // 0: not chosen yet, 1: membarrier, 2: fences
        alignas(64) std::atomic<int> waiters { 0 };
    };

public:
    // Marks the calling thread as delivering for `list` while it lives. Deliveries nest (an observer
    // of one list may deliver on another, or on the same one).
    class Scope {
    public:
        explicit Scope(const void* list)
            : m_record(threadRecord())
            , m_level(m_record.depth++)
        {
            if (m_level < Record::kLevels) [[likely]]
                m_record.levels[m_level].store(list, std::memory_order_release);
            else
                m_record.overflow.fetch_add(1, std::memory_order_release);
            // Before the caller reads its list: a waiter either sees this delivery, or the delivery
            // sees the waiter's change.
            lightBarrier(m_record);
        }
        ~Scope()
        {
            if (m_level < Record::kLevels) [[likely]]
                m_record.levels[m_level].store(nullptr, std::memory_order_release);
            else
                m_record.overflow.fetch_sub(1, std::memory_order_release);
            --m_record.depth;
            lightBarrier(m_record);
            // A change that began before this delivery ended may wait for it.
            if (registry().waiters.load(std::memory_order_relaxed) != 0) [[unlikely]]
                announceEnd(m_record, m_level);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Record& m_record;
        const int m_level;
    };

    // Call once the change of `list` is visible to new deliveries. Returns when every delivery for
    // `list` that was in progress on another thread has ended (deliveries begun later see the
    // change). True when the calling thread is itself inside a delivery for `list`, which it does
    // not wait for.
    static bool waitForOtherDeliveries(const void* list)
    {
        registry().waiters.fetch_add(1, std::memory_order_seq_cst);
        // From here on, every delivery that ends announces it, and every delivery that begins sees
        // the change.
        heavyBarrier();
        const Record* own = t_record;
        bool ownDelivery = false;
        for (Record* record = registry().head.load(std::memory_order_acquire); record;
             record = record->next) {
            if (record == own) {
                ownDelivery = own->delivers(list);
                continue;
            }
            for (int level = 0; level < Record::kLevels; ++level) {
                if (record->levels[level].load(std::memory_order_acquire) != list)
                    continue;
                std::unique_lock lock(record->mutex);
                const std::uint64_t seen = record->ends[level];
                // Still the same delivery, or a later one whose end is as good to wait for.
                if (record->levels[level].load(std::memory_order_acquire) == list)
                    record->ended.wait(lock, [&] { return record->ends[level] != seen; });
            }
            // Deliveries nested too deep to be told apart: wait until there are none.
            if (record->overflow.load(std::memory_order_acquire) != 0) {
                std::unique_lock lock(record->mutex);
                record->ended.wait(
                    lock, [&] { return record->overflow.load(std::memory_order_acquire) == 0; });
            }
        }
        registry().waiters.fetch_sub(1, std::memory_order_release);
        return ownDelivery;
    }

    // Changes waiting for deliveries on other threads right now (for diagnostics and tests).
    static int waitingChanges() { return registry().waiters.load(std::memory_order_acquire); }

private:
    [[gnu::noinline]] static void announceEnd(Record& record, int level)
    {
        {
            std::lock_guard lock(record.mutex);
            ++record.ends[level < Record::kLevels ? level : Record::kLevels];
        }
        record.ended.notify_all();
    }

    // Gives the thread's record back when the thread ends.
    struct ThreadRelease {
        ~ThreadRelease()
        {
            if (t_record)
                t_record->inUse.store(false, std::memory_order_release);
            t_record = nullptr;
        }
    };

    // Whether deliveries get by with a compiler barrier because changes use membarrier(2); chosen
    // once, before the first delivery.
    static bool asymmetricBarriers()
    {
        int barriers = registry().barriers.load(std::memory_order_acquire);
        if (barriers == 0) {
            std::lock_guard lock(registry().mutex);
            barriers = registry().barriers.load(std::memory_order_relaxed);
            if (barriers == 0) {
                barriers
                    = syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0 ? 1 : 2;
                registry().barriers.store(barriers, std::memory_order_release);
            }
        }
        return barriers == 1;
    }

    static Record& threadRecord()
    {
        if (Record* record = t_record) [[likely]]
            return *record;
        return takeRecord();
    }

    // The calling thread's first delivery.
    [[gnu::noinline]] static Record& takeRecord()
    {
        const bool asymmetric = asymmetricBarriers();
        std::lock_guard lock(registry().mutex);
        Record* record = registry().head.load(std::memory_order_relaxed);
        while (record && record->inUse.load(std::memory_order_acquire))
            record = record->next;
        if (!record) {
            auto made = std::make_unique<Record>();
            made->next = registry().head.load(std::memory_order_relaxed);
            record = made.release(); // kept by the registry for the rest of the process
            registry().head.store(record, std::memory_order_release);
        }
        record->inUse.store(true, std::memory_order_relaxed);
        record->asymmetric = asymmetric;
        t_record = record;
        thread_local ThreadRelease release;
        (void)release;
        return *record;
    }

    static void lightBarrier(const Record& record)
    {
        if (record.asymmetric)
            std::atomic_signal_fence(std::memory_order_seq_cst);
        else
            std::atomic_thread_fence(std::memory_order_seq_cst);
    }

    static void heavyBarrier()
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (asymmetricBarriers())
            syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    }

    static Registry& registry()
    {
        // Constant-initialised and trivially destroyed: usable by threads that deliver while the
        // process ends.
        static constinit Registry instance {};
        return instance;
    }

    static inline thread_local Record* t_record = nullptr;
};
