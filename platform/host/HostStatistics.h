#pragma once

// Statistics of the host: processor load, boot time and disk space.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The time one processor spent since boot, in clock ticks, in the four kinds a
// load display tells apart.
struct ProcessorTicks {
    std::uint64_t user = 0;
    std::uint64_t system = 0; // kernel, interrupts, stolen by a hypervisor
    std::uint64_t idle = 0; // idle and waiting for input or output
    std::uint64_t nice = 0;
};

class HostStatistics {
public:
    // Share of processor time in use (0.0 to 1.0) since the previous call
    // (since boot at the first call), from /proc/stat. Negative when unreadable.
    static double processorLoad();

    // The counters of every processor (the "cpuN" lines of /proc/stat), in
    // processor order; nothing when they cannot be read.
    static std::optional<std::vector<ProcessorTicks>> processorTicks();

    // When the host started, from /proc/stat's "btime". Invalid when unreadable.
    static QDateTime bootTime();

    // Bytes free to an unprivileged user, and bytes in all, on the volume that
    // holds `path` (statvfs). -1 when `path` cannot be examined.
    static std::int64_t freeBytes(const QString& path);
    static std::int64_t totalBytes(const QString& path);
};
