/*
 * Converts dates to and from the day counts and millisecond stamps of recording files; both OLE
 * conversions share one local-time epoch, so they undo each other.
 */
#include "libplay/recording/file/RecordFileTime.h"

#include "platform/host/HostStatistics.h"

#include <cmath>

namespace {
constexpr double kSecondsPerDay = 86400.0;

QDateTime oleEpoch() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime); }
} // namespace

double RecordFileTime::oleTimeStamp(const QDateTime& date)
{
    return double(oleEpoch().msecsTo(date)) / 1000.0 / kSecondsPerDay;
}

QDateTime RecordFileTime::dateWithOleTimeStamp(double days)
{
    // NaN has to be caught here, as it would pass the range check below.
    if (!std::isfinite(days))
        return {};
    const double msecs = days * kSecondsPerDay * 1000.0;
    // Beyond about ±290,000 years a date cannot be held; such a header is not ours.
    if (std::fabs(msecs) > 9.0e15)
        return {};
    // Rounding restores the millisecond that the division into days may have left slightly short.
    return oleEpoch().addMSecs(static_cast<qint64>(std::llround(msecs)));
}

std::uint32_t RecordFileTime::millisecondsSince(const QDateTime& boot, const QDateTime& date)
{
    const qint64 ms = boot.msecsTo(date);
    // 4,294,968,296 ms after boot becomes 1,000; 1 ms before boot becomes 4,294,967,295.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

QDateTime RecordFileTime::bootDate()
{
    const QDateTime boot = HostStatistics::bootTime();
    return boot.isValid() ? boot : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

double RecordFileTime::secondsSince1970(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}
