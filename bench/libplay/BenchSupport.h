#pragma once

// Clocks, memory readings and the clip shared by the media engine's benchmarks.

#include "devsim/media/TestPattern.h"
#include "devsim/media/VideoClip.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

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

// The frames the benchmarks feed: the simulated cameras' moving test picture
// coded like a camera's sub stream (640x360, 768 kbit/s, a key frame every two
// seconds), ten seconds of it. No frames when the encoder is missing.
struct CameraClip {
    std::vector<std::vector<uint8_t>> frames;
};
inline CameraClip cameraClip()
{
    kov::devsim::ClipSettings settings;
    settings.frames = 250;
    settings.keyFrameInterval = 50;
    settings.preset = "veryfast";
    settings.rateControl = "bitrate=768:vbv-maxrate=768:vbv-bufsize=768";
    CameraClip clip;
    if (const auto encoded = kov::devsim::VideoClip::encode(settings, &kov::devsim::TestPattern::draw)) {
        for (const auto& unit : encoded->units)
            clip.frames.push_back(unit.data);
    }
    return clip;
}

} // namespace benchsupport
