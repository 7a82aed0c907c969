#pragma once

// Scoped guard over a CBaseSDLMutex: locks it when made, unlocks it when it
// goes out of scope.

#include "libplay/CBaseSDLMutex.h"

class CAutoLockSDLMutex {
public:
    explicit CAutoLockSDLMutex(CBaseSDLMutex& mutex)
        : m_mutex(mutex)
    {
        m_mutex.lock();
    }
    ~CAutoLockSDLMutex() { m_mutex.unlock(); }
    CAutoLockSDLMutex(const CAutoLockSDLMutex&) = delete;
    CAutoLockSDLMutex& operator=(const CAutoLockSDLMutex&) = delete;

private:
    CBaseSDLMutex& m_mutex;
};
