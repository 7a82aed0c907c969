#pragma once

// The two time scales of recording files: OLE automation dates in the header
// (StartTime, EndTime) and milliseconds since the host's boot, modulo 2^32, in
// the index and the block headers.

#include <QDateTime>

#include <cstdint>

class RecordFileTime {
public:
    static double oleTimeStamp(const QDateTime& date);
    static QDateTime dateWithOleTimeStamp(double days);

    // (date - boot) in milliseconds, truncated towards zero, modulo 2^32.
    static std::uint32_t millisecondsSince(const QDateTime& boot, const QDateTime& date);

    // The host's boot time; the Unix epoch when the host does not tell.
    static QDateTime bootDate();

    // Seconds since 1970 as a double.
    static double secondsSince1970(const QDateTime& date);
};
