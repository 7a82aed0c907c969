#pragma once

// Peak sampler: the largest value seen in each window of a few seconds, and
// the average of the last ten window peaks. The pacer uses it to measure how
// bursty frame arrivals are. Used by one thread.

#include "libplay/CAVGQueue.h"
#include "libplay/CPrecisionTime.h"

#include <functional>

class CSampleMax {
public:
    static constexpr double kDefaultWindow = 2.0;

    // `clock` gives seconds; without one the sampler keeps its own clock.
    explicit CSampleMax(std::function<double()> clock = {});

    void En_Data(double x);
    double GetAVGQValue() { return m_peaks.GetAVGQ(); }
    void SetSampleTime(double seconds) { m_window = seconds; }
    double LastPeak() const { return m_lastPeak; }

private:
    double m_peak = 0;
    double m_lastPeak = 0;
    double m_window = kDefaultWindow;
    double m_windowStart = 0;
    CPrecisionTime m_time;
    std::function<double()> m_clock;
    CAVGQueue m_peaks { 10 };
};
