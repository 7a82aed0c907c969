/*
 * pthread_auto_lock: a scoped guard over a POSIX mutex.
 *
 * Locks the mutex when made and unlocks it when destroyed. Plain and
 * recursive mutexes both work (a recursive mutex may be guarded again by the
 * thread that already holds it). A null mutex makes a guard that does nothing.
 * C++ only; the C part of the device library does not see it.
 */
#ifndef PTHREAD_AUTO_LOCK_H
#define PTHREAD_AUTO_LOCK_H

#ifdef __cplusplus

#include <pthread.h>

class pthread_auto_lock {
public:
    explicit pthread_auto_lock(pthread_mutex_t* mutex) noexcept
        : mutex_(mutex)
    {
        if (mutex_ != nullptr && pthread_mutex_lock(mutex_) != 0) {
            mutex_ = nullptr; /* not locked: nothing to unlock */
        }
    }

    ~pthread_auto_lock()
    {
        if (mutex_ != nullptr) {
            pthread_mutex_unlock(mutex_);
        }
    }

    pthread_auto_lock(const pthread_auto_lock&) = delete;
    pthread_auto_lock& operator=(const pthread_auto_lock&) = delete;
    pthread_auto_lock(pthread_auto_lock&&) = delete;
    pthread_auto_lock& operator=(pthread_auto_lock&&) = delete;

    /* true when the guard holds its mutex */
    bool locked() const noexcept { return mutex_ != nullptr; }

private:
    pthread_mutex_t* mutex_;
};

#endif /* __cplusplus */

#endif /* PTHREAD_AUTO_LOCK_H */
