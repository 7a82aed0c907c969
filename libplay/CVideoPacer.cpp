/*
 * Turns frame time stamps into sleep time: each frame can add its step less its decode time to an
 * account that Slept reduces, and recent gap peaks set how many waiting frames are tolerated.
 */
#include "libplay/CVideoPacer.h"

#include <algorithm>

namespace {
constexpr double kTiny = 1e-7;
constexpr double kMinStep = 1e-6;
}

CVideoPacer::CVideoPacer(std::function<double()> clock)
    : m_peaks(std::move(clock))
{
    m_peaks.SetSampleTime(kPeakWindow);
}

double CVideoPacer::FrameDone(double ts, double interval, double work, uint64_t waiting, bool realtime)
{
    double delta = m_previousTs < kTiny ? 0.0 : ts - m_previousTs;
    delta = std::min(delta, kMaxDelta);
    m_peaks.En_Data(delta);
    if (m_autoDepth && m_longIntervals.Count() >= 1) {
        const double avg = m_longIntervals.GetAVGQ();
        if (avg > 0) {
            // An average peak of 0.1 s over an average interval of 0.04 s gives 2.5 + 1, so depth
            // 3.
            const int d = static_cast<int>(m_peaks.GetAVGQValue() / avg + 1.0);
            if (d > 1)
                m_allowedDepth = d;
        }
    }
    if (delta > kTiny) {
        m_intervals.En_Queue(delta);
        m_longIntervals.En_Queue(delta);
    }
    double step = interval;
    // With depth 7 and 14 frames waiting, the step is half the interval.
    if (realtime && static_cast<uint64_t>(m_allowedDepth) < waiting)
        step = interval * m_allowedDepth / static_cast<double>(waiting);
    const double diff = step - work;
    if (diff >= kMinStep)
        m_sleepAccount += diff;
    m_previousTs = ts;
    return m_sleepAccount;
}
