#pragma once

// A seconds clock over SDL's performance counter, with millisecond sleeps.
// Each object is used by one thread, except the port clock, which other
// threads only read.

#include "libplay/CAVGQueue.h"

#include <atomic>
#include <cstdint>

class CPrecisionTime {
public:
    CPrecisionTime();

    void SetBaseTime();
    bool IsSetBase() const { return m_baseSet.load(); }
    // Seconds since the base; 0 before a base is set.
    double GetCurrentTimeInSec() const;
    // Sleeps the whole milliseconds in `seconds` (nothing below 1 us) and
    // returns the time actually slept.
    double mSleep(double seconds);
    // Sleeps close to `seconds`, spinning for the last part; returns the time spent.
    double uSleep(double seconds);
    // Spins until `seconds` have passed; returns the time spent.
    double Loop(double seconds);
    double GetSleepaccurate() const { return m_inaccuracy; }
    double usWait(double seconds) const { return seconds; }

private:
    std::atomic<uint64_t> m_frequency { 1 };
    std::atomic<uint64_t> m_base { 0 };
    std::atomic<bool> m_baseSet { false };
    double m_inaccuracy = 0.004999999888241291;
    CAVGQueue m_oversleep { 100 };
};
