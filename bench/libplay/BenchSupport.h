#pragma once

// Clocks and memory readings shared by the media engine's benchmarks.

#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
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

// The times the process's threads named `name` went to sleep of their own
// accord (each such sleep ends in a wake-up), summed, and how many there are.
struct ThreadSleeps {
    long threads = 0;
    long sleeps = 0;
};
inline ThreadSleeps threadSleeps(const char* name)
{
    ThreadSleeps total;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return total;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        const std::string folder = std::string("/proc/self/task/") + task->d_name;
        char comm[64] = {};
        if (FILE* f = std::fopen((folder + "/comm").c_str(), "r")) {
            if (!std::fgets(comm, sizeof comm, f))
                comm[0] = 0;
            std::fclose(f);
        }
        comm[std::strcspn(comm, "\n")] = 0;
        if (std::strcmp(comm, name) != 0)
            continue;
        FILE* f = std::fopen((folder + "/status").c_str(), "r");
        if (!f)
            continue;
        char line[256];
        long sleeps = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &sleeps) == 1)
                break;
        std::fclose(f);
        ++total.threads;
        total.sleeps += sleeps;
    }
    closedir(tasks);
    return total;
}

} // namespace benchsupport
