#pragma once

// A byte ring of variable-length records (payload plus one double of user
// data), used by the playback ports for encoded frames and audio chunks and by
// the channel recorder. Every operation takes the ring's own recursive lock, so
// one thread may put records in while another takes them out; the taking thread
// may wait for a record, and an enqueue wakes it.
//
// Record layout, native byte order: u64 record length (payload + 16), double
// user value, payload. A record never wraps; a zero length word, or fewer than
// 8 bytes before the end of the buffer, means the next record starts at 0.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class RingQueue {
public:
    static constexpr uint64_t header_length = 8;
    static constexpr uint64_t user_info_lenght = 8;

    RingQueue() = default;
    ~RingQueue();
    RingQueue(const RingQueue&) = delete;
    RingQueue& operator=(const RingQueue&) = delete;

    // Allocates a zeroed buffer of `capacity` bytes when none exists; returns
    // the capacity, or 0 when a buffer exists already or capacity is 0.
    uint64_t init(uint64_t capacity);
    // Frees the buffer and ends an abort (the taking thread has been joined).
    void free();
    // Empties the ring and ends an abort like free(), but keeps the buffer: its pages go back to
    // the system (they are mapped zeroed again on first touch) and the next use needs no new
    // mapping, which init() leaves as it is.
    void recycle();
    void cleanUp();
    uint64_t count();
    uint64_t capacity();

    // Payload length when stored, 0 when the record was dropped (no room).
    uint64_t enqueue(const void* payload, uint64_t length, double value);
    // Payload length when a record was taken, 0 otherwise (empty ring, or a
    // destination too small for the next record, which then stays in place).
    uint64_t dequeue(void* destination, uint64_t size, double* value);

    // Blocks until a record is in the ring or the ring is aborted; true when a
    // record is there. Only an enqueue or an abort ends the wait.
    bool waitForRecord();
    // Ends every wait in progress and every later one until the next init() or
    // free(): the taking thread is being told to stop.
    void abort();

    // For tests: the two offsets, the full flag and the threads in waitForRecord().
    uint64_t begIndex();
    uint64_t endIndex();
    bool isFull();
    int waiters();

private:
    void reset();

    uint64_t beg_index_ = 0;
    uint64_t end_index_ = 0;
    uint64_t count_ = 0;
    uint64_t capacity_ = 0;
    bool is_full_ = false;
    uint8_t* data_ = nullptr;
    bool aborted_ = false;
    // Threads in waitForRecord(): an enqueue signals only when there is one.
    int waiters_ = 0;
    std::recursive_mutex mutex_;
    std::condition_variable_any recordQueued_;
};
