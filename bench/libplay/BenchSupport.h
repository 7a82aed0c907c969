#pragma once

// Clocks and memory readings shared by the media engine's benchmarks.

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace benchsupport {

inline double clockSeconds(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
inline double processCpu() { return clockSeconds(CLOCK_PROCESS_CPUTIME_ID); }
inline double threadCpu() { return clockSeconds(CLOCK_THREAD_CPUTIME_ID); }
inline double wallSeconds() { return clockSeconds(CLOCK_MONOTONIC); }

// Resident memory of the process in MiB.
inline double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace benchsupport
