#include "core/helpers/OleDate.h"

#include <cmath>

namespace {
constexpr double kMsecsPerDay = 86400.0 * 1000.0;
}

QDateTime OleDate::date1899() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime); }

QDateTime OleDate::dateWithOleTimeStamp(double days)
{
    // The stamp comes from a file: refuse what cannot be a date instead of overflowing.
    if (!std::isfinite(days) || days < kMinTimeStamp || days > kMaxTimeStamp)
        return QDateTime();
    return date1899().addMSecs(std::llround(days * kMsecsPerDay));
}

double OleDate::oleTimeStamp(const QDateTime& date)
{
    if (!date.isValid())
        return 0.0;
    return double(date1899().msecsTo(date)) / kMsecsPerDay;
}
