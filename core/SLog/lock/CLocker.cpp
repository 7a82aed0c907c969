/*
 * Construction blocks until the mutex is free; the mutex must outlive this object.
 */
#include "core/SLog/lock/CLocker.h"

#include "core/SLog/lock/CMutex.h"

CLocker::CLocker(CMutex& mutex)
    : m_mutex(mutex)
{
    m_mutex.Lock();
}

CLocker::~CLocker() { m_mutex.Unlock(); }
