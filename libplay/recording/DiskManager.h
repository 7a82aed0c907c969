#pragma once

// How full the volume that holds a given folder is. Recording asks it for the
// recording folder (never the root volume: recordings often lie on a disk of
// their own). Class members only; thread-safe.

#include <QString>

class DiskManager {
public:
    // The disk usage at which recorders refuse to write and loop recording starts.
    static constexpr double kDiskTolerancePercent = 95.0;

    // Used share of the volume holding `folder`, in percent: 100 × (size − free) / size,
    // where free is what an unprivileged user may still write. A folder that does not
    // exist yet is measured on its nearest existing parent. 0 when nothing can be read.
    static double diskUsage(const QString& folder);
};
