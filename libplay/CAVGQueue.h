#pragma once

// Moving average over the last N doubles (plus the average of every value
// ever added). The port's pacer keeps its frame-interval averages in these.
// Guarded by its own mutex.

#include "libplay/CBaseSDLMutex.h"

#include <vector>

class CAVGQueue {
public:
    static constexpr int kDefaultCount = 25;

    explicit CAVGQueue(int count = kDefaultCount);

    // N of 0 or less is ignored; otherwise N fresh slots and all sums reset.
    void SetQueueCount(int count);
    void Release();
    void En_Queue(double x);
    // Average of the last N values (0 before the first).
    double GetAVGQ();
    // Number of values added since the last reset.
    long Count();

private:
    std::vector<double> m_slots;
    int m_count = 0;
    int m_writeIndex = 0;
    double m_sumAll = 0;
    double m_avgAll = 0;
    long m_added = 0;
    double m_windowSum = 0;
    double m_windowAvg = 0;
    CBaseSDLMutex m_mutex;
};
