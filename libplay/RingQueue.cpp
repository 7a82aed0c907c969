/*
 * Stores variable-length records in one mapped buffer, each in a single piece. enqueue writes at
 * end_index_ and dequeue reads at beg_index_; a record that does not fit in the tail goes to
 * offset 0, and the zeroed tail tells the reader to follow. Equal indexes mean either empty or
 * full, and is_full_ tells which. A consumer blocks in waitForRecord and then calls dequeue, while
 * abort releases it for shutdown.
 */
#include "libplay/RingQueue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {

// The indexes are only ever written by this class: a broken one is a fault of
// ours, and going on would read or write outside the buffer.
void ringCheck(bool ok, const char* condition)
{
    // Unlike assert(), this check stays in when NDEBUG is defined.
    if (ok)
        return;
    std::fprintf(stderr, "RingQueue: assertion failed: %s\n", condition);
    std::abort();
}

uint64_t readWord(const uint8_t* at)
{
    // Records start at any byte offset, so the word may be unaligned and is copied instead of read
    // through a cast pointer.
    uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

} // namespace

RingQueue::~RingQueue() { free(); }

void RingQueue::reset()
{
    // The caller holds mutex_. aborted_ is not touched, so cleanUp() empties the ring without
    // ending an abort.
    beg_index_ = 0;
    end_index_ = 0;
    count_ = 0;
    is_full_ = false;
}

uint64_t RingQueue::init(uint64_t capacity)
{
    std::lock_guard lock(mutex_);
    if (capacity == 0 || data_)
        return 0;
    // Pages of its own, mapped zeroed on first touch: a port costs memory only for the part of the
    // ring its stream actually uses, and no time for zeroing. (calloc would take a ring freed
    // earlier from the heap once the allocator's mapping threshold has grown past the ring's
    // size, and clear all of it: 2 MiB per port started, on the thread that starts it.)
    void* pages = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return 0;
    data_ = static_cast<uint8_t*>(pages);
    capacity_ = capacity;
    aborted_ = false;
    reset();
    return capacity;
}

void RingQueue::free()
{
    std::lock_guard lock(mutex_);
    if (data_)
        ::munmap(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
    aborted_ = false;
    reset();
}

void RingQueue::recycle()
{
    std::lock_guard lock(mutex_);
    if (data_)
        ::madvise(data_, capacity_, MADV_DONTNEED);
    aborted_ = false;
    reset();
}

void RingQueue::cleanUp()
{
    std::lock_guard lock(mutex_);
    reset();
}

uint64_t RingQueue::count()
{
    std::lock_guard lock(mutex_);
    return count_;
}

uint64_t RingQueue::capacity()
{
    std::lock_guard lock(mutex_);
    return capacity_;
}

uint64_t RingQueue::begIndex()
{
    std::lock_guard lock(mutex_);
    return beg_index_;
}

uint64_t RingQueue::endIndex()
{
    std::lock_guard lock(mutex_);
    return end_index_;
}

bool RingQueue::isFull()
{
    std::lock_guard lock(mutex_);
    return is_full_;
}

int RingQueue::waiters()
{
    std::lock_guard lock(mutex_);
    return waiters_;
}

uint64_t RingQueue::enqueue(const void* payload, uint64_t length, double value)
{
    std::unique_lock lock(mutex_);
    if (length == 0 || !payload || !data_ || is_full_)
        return 0;
    ringCheck(capacity_ >= end_index_, "capacity >= end_index_");
    ringCheck(capacity_ >= beg_index_, "capacity >= beg_index_");
    // Also keeps the sum below from overflowing on a huge length.
    if (length > capacity_)
        return 0;
    const uint64_t r = length + header_length + user_info_lenght;
    uint64_t at;
    if (end_index_ >= beg_index_) {
        // With capacity 100, beg 40 and end 80, a 10-byte payload needs 26 bytes but the tail has
        // 20. The tail is zeroed, 26 fits below 40, and the record goes to 0 with end_index_
        // becoming 26.
        if (r <= capacity_ - end_index_) {
            at = end_index_;
        } else {
            // The tail holds no record at this point, so it may be cleared even if the record is
            // then refused.
            std::memset(data_ + end_index_, 0, capacity_ - end_index_);
            if (r > beg_index_)
                return 0;
            at = 0;
        }
    } else {
        // The writer has wrapped: the only free space is the gap up to the oldest unread record.
        if (r > beg_index_ - end_index_)
            return 0;
        at = end_index_;
    }
    std::memcpy(data_ + at, &r, sizeof r);
    std::memcpy(data_ + at + header_length, &value, sizeof value);
    std::memcpy(data_ + at + header_length + user_info_lenght, payload, length);
    end_index_ = at + r;
    ++count_;
    // After a write, equal indexes can only mean that the gap was filled exactly.
    is_full_ = end_index_ == beg_index_;
    const bool wake = waiters_ > 0;
    // Unlocked before notifying, so that the woken thread does not run straight into a held mutex.
    lock.unlock();
    if (wake)
        recordQueued_.notify_all();
    return length;
}

bool RingQueue::waitForRecord()
{
    std::unique_lock lock(mutex_);
    ++waiters_;
    // The predicate is tested under the lock before sleeping and after each wake-up, so a record
    // queued earlier is not missed and a spurious wake-up does not end the wait.
    recordQueued_.wait(lock, [this] { return aborted_ || count_ > 0; });
    --waiters_;
    return !aborted_ && count_ > 0;
}

void RingQueue::abort()
{
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    recordQueued_.notify_all();
}

uint64_t RingQueue::dequeue(void* destination, uint64_t size, double* value)
{
    std::lock_guard lock(mutex_);
    if (!destination || size == 0 || !data_)
        return 0;
    if (!is_full_ && beg_index_ == end_index_) {
        count_ = 0;
        return 0;
    }
    ringCheck(beg_index_ <= capacity_, "beg_index_ <= capacity");
    ringCheck(end_index_ <= capacity_, "end_index_ <= capacity");
    ringCheck(count_ > 0, "count_ > 0");
    uint64_t at = beg_index_;
    // The size test comes first: with fewer than 8 bytes left, reading the length word would run
    // past the buffer.
    if (capacity_ - at < header_length || readWord(data_ + at) == 0)
        at = 0;
    const uint64_t length_to_read = readWord(data_ + at);
    ringCheck(length_to_read > 0, "length_to_read > 0");
    ringCheck(length_to_read <= capacity_ - at, "length_to_read <= capacity");
    ringCheck(length_to_read > header_length + user_info_lenght,
        "length_to_read > (header_length + user_info_lenght)");
    const uint64_t payload = length_to_read - header_length - user_info_lenght;
    // Returns before any index moves, so the caller can retry with a larger destination.
    if (payload > size)
        return 0;
    double v;
    std::memcpy(&v, data_ + at + header_length, sizeof v);
    std::memcpy(destination, data_ + at + header_length + user_info_lenght, payload);
    if (value)
        *value = v;
    beg_index_ = at + length_to_read;
    // Once drained, the ring restarts at 0, which gives the next record the whole buffer in one
    // piece.
    if (beg_index_ == end_index_) {
        beg_index_ = 0;
        end_index_ = 0;
    }
    is_full_ = false;
    --count_;
    return payload;
}
