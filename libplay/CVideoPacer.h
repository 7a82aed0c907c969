#pragma once

// The pacing arithmetic of a port's video loop: how long to sleep after each
// picture so that pictures follow each other at the rhythm in which frames
// arrived, and how far the loop may fall behind before it catches up.
// Thread-local to the video loop; the clock it samples is passed in, so the
// arithmetic runs the same against a fake clock.

#include "libplay/CAVGQueue.h"
#include "libplay/CSampleMax.h"

#include <cstdint>
#include <functional>

class CVideoPacer {
public:
    // Frames that may wait in the ring before the pacer catches up.
    static constexpr int kDefaultAllowedDepth = 7;
    // Frame-interval average window (frames) and the long one for the depth.
    static constexpr int kIntervalWindow = 40;
    static constexpr int kLongWindow = 100;
    // Window of the interval peak sampler, in seconds.
    static constexpr double kPeakWindow = 2.0;
    // Gaps longer than this (seconds) count as this long.
    static constexpr double kMaxDelta = 1.0;

    explicit CVideoPacer(std::function<double()> clock);

    // Average frame interval (seconds); the loop reads it before taking a frame.
    double Interval() { return m_intervals.GetAVGQ(); }

    // After one frame with time stamp `ts` (seconds) that took `work` seconds
    // to decode, out of a batch of `waiting` frames found in the ring, and with
    // the interval read before the frame: the seconds the loop should sleep.
    double FrameDone(double ts, double interval, double work, uint64_t waiting, bool realtime);
    // The loop slept `seconds`: the difference is carried into the next sleep.
    void Slept(double seconds) { m_sleepAccount -= seconds; }
    // The ring was empty: no sleep debt is carried over the pause.
    void Idle() { m_sleepAccount = 0; }

    int AllowedDepth() const { return m_allowedDepth; }
    void SetAllowedDepth(int depth) { m_allowedDepth = depth; }
    void SetAutoDepth(bool on) { m_autoDepth = on; }

private:
    CAVGQueue m_intervals { kIntervalWindow };
    CAVGQueue m_longIntervals { kLongWindow };
    CSampleMax m_peaks;
    int m_allowedDepth = kDefaultAllowedDepth;
    bool m_autoDepth = true;
    double m_sleepAccount = 0;
    double m_previousTs = 0;
};
