/*
 * Measures seconds from a base and offers waits that trade accuracy against processor time. The
 * waits time themselves with the same clock, so SetBaseTime must come first: without a base, time
 * reads 0 and Loop returns at once. uSleep keeps an average of how far SDL_Delay misses, sleeps
 * short by that much and spins through the rest.
 */
#include "libplay/CPrecisionTime.h"

#include <SDL2/SDL_timer.h>

#include <cmath>
#include <unistd.h>

namespace {
constexpr double kMinSleep = 1e-6;
}

CPrecisionTime::CPrecisionTime() { m_oversleep.En_Queue(m_inaccuracy); }

void CPrecisionTime::SetBaseTime()
{
    m_frequency = SDL_GetPerformanceFrequency();
    m_base = SDL_GetPerformanceCounter();
    // Set last, so a reader that sees the flag go up also finds the frequency and base in place.
    m_baseSet = true;
}

double CPrecisionTime::GetCurrentTimeInSec() const
{
    if (!m_baseSet)
        return 0;
    const uint64_t now = SDL_GetPerformanceCounter();
    return static_cast<double>(now - m_base.load()) / static_cast<double>(m_frequency.load());
}

double CPrecisionTime::mSleep(double seconds)
{
    if (seconds < kMinSleep)
        return 0;
    const double t0 = GetCurrentTimeInSec();
    SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
    return GetCurrentTimeInSec() - t0;
}

double CPrecisionTime::Loop(double seconds)
{
    const double t0 = GetCurrentTimeInSec();
    double spent = 0;
    while (spent < seconds && m_baseSet)
        spent = GetCurrentTimeInSec() - t0;
    return spent;
}

double CPrecisionTime::uSleep(double seconds)
{
    const double t0 = GetCurrentTimeInSec();
    if (seconds < m_inaccuracy)
        return Loop(seconds);
    if (m_inaccuracy < kMinSleep) {
        usleep(static_cast<useconds_t>(seconds * 1e6));
        return 0;
    }
    m_inaccuracy = m_oversleep.GetAVGQ();
    // Leaves the average miss plus 1 ms for spinning: 40 ms with an average of 5 ms sleeps 34 ms,
    // and if that takes 35 ms, a miss of 1 ms joins the average.
    const int ms = static_cast<int>(seconds * 1000.0 - (m_inaccuracy + 0.001) * 1000.0);
    if (ms >= 1) {
        const double before = GetCurrentTimeInSec();
        SDL_Delay(static_cast<Uint32>(ms));
        const double elapsed = GetCurrentTimeInSec() - before;
        m_oversleep.En_Queue(std::fabs(elapsed - ms / 1000.0));
    }
    const double rest = seconds - (GetCurrentTimeInSec() - t0);
    if (rest > 0)
        Loop(rest);
    return GetCurrentTimeInSec() - t0;
}
