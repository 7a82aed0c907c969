/*
 * Keeps a running peak of the samples and queues it once the window has run out; the sample that
 * closes a window still counts in it.
 */
#include "libplay/CSampleMax.h"

#include <algorithm>

CSampleMax::CSampleMax(std::function<double()> clock)
    : m_clock(std::move(clock))
{
    m_time.SetBaseTime();
}

void CSampleMax::En_Data(double x)
{
    const double now = m_clock ? m_clock() : m_time.GetCurrentTimeInSec();
    if (m_windowStart < 1e-7)
        m_windowStart = now;
    m_peak = std::max(m_peak, x);
    if (now - m_windowStart > m_window) {
        m_windowStart = now;
        m_lastPeak = m_peak;
        m_peaks.En_Queue(m_peak);
        m_peak = 0;
    }
}
