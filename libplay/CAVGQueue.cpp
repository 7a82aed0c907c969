/*
 * Averages the last N values from a running sum over a ring: an add overwrites the oldest slot and
 * corrects the sum, so its cost does not grow with N.
 */
#include "libplay/CAVGQueue.h"

#include "libplay/CAutoLockSDLMutex.h"

#include <cstddef>

CAVGQueue::CAVGQueue(int count) { SetQueueCount(count); }

void CAVGQueue::SetQueueCount(int count)
{
    if (count <= 0)
        return;
    CAutoLockSDLMutex lock(m_mutex);
    m_slots.assign(static_cast<std::size_t>(count), 0.0);
    m_count = count;
    m_writeIndex = 0;
    m_sumAll = m_avgAll = m_windowSum = m_windowAvg = 0;
    m_added = 0;
}

void CAVGQueue::Release()
{
    CAutoLockSDLMutex lock(m_mutex);
    m_slots.clear();
    m_count = 0;
    m_writeIndex = 0;
    m_sumAll = m_avgAll = m_windowSum = m_windowAvg = 0;
    m_added = 0;
}

void CAVGQueue::En_Queue(double x)
{
    CAutoLockSDLMutex lock(m_mutex);
    // With no slots, as after Release, values are dropped until SetQueueCount gives a new size.
    if (m_count <= 0)
        return;
    const double old = m_slots[static_cast<std::size_t>(m_writeIndex)];
    m_slots[static_cast<std::size_t>(m_writeIndex)] = x;
    ++m_added;
    m_sumAll += x;
    m_avgAll = m_sumAll / static_cast<double>(m_added);
    m_windowSum += x;
    // Until the ring has filled, the divisor is the number of values so far. With N = 2, adding 4,
    // 6 and 8 gives 4/1, 10/2 and then (18 - 4)/2 = 7.
    int divisor;
    if (m_added > m_count) {
        m_windowSum -= old;
        divisor = m_count;
    } else {
        divisor = m_writeIndex + 1;
    }
    m_windowAvg = m_windowSum / divisor;
    m_writeIndex = (m_writeIndex + 1) % m_count;
}

double CAVGQueue::GetAVGQ()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_windowAvg;
}

long CAVGQueue::Count()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_added;
}
