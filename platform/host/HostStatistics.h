#pragma once

// Statistics of the host: processor load, boot time and disk space.

#include <QDateTime>
#include <QString>

#include <cstdint>

class HostStatistics {
public:
    // Share of processor time in use (0.0 to 1.0) since the previous call
    // (since boot at the first call), from /proc/stat. Negative when unreadable.
    static double processorLoad();

    // When the host started, from /proc/stat's "btime". Invalid when unreadable.
    static QDateTime bootTime();

    // Bytes free to an unprivileged user, and bytes in all, on the volume that
    // holds `path` (statvfs). -1 when `path` cannot be examined.
    static std::int64_t freeBytes(const QString& path);
    static std::int64_t totalBytes(const QString& path);
};
