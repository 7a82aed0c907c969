/*
 * Checks the conversion between dates and day counts that start at local midnight on 30 December
 * 1899. The fraction is elapsed time, not clock time, so a day stays 24 hours across a clock
 * change. Stamps outside the usable range give an invalid date, and an invalid date gives stamp 0.
 */
#include "core/helpers/OleDate.h"
#include "tests/core/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(OleDateTest, StampsCountDaysFromTheEpoch)
{
    const QDateTime epoch = OleDate::date1899();
    EXPECT_EQ(epoch.toLocalTime().date(), QDate(1899, 12, 30));
    EXPECT_EQ(epoch.toLocalTime().time(), QTime(0, 0));
    EXPECT_EQ(OleDate::dateWithOleTimeStamp(0.0), epoch);
    // Half a day is 12 hours, so 1.5 is 36 hours after the epoch; the negative stamp below counts
    // 6 hours back from it.
    EXPECT_EQ(OleDate::dateWithOleTimeStamp(1.5), epoch.addSecs(36 * 3600));
    EXPECT_EQ(OleDate::dateWithOleTimeStamp(-0.25), epoch.addSecs(-6 * 3600));
    EXPECT_DOUBLE_EQ(OleDate::oleTimeStamp(epoch.addSecs(36 * 3600)), 1.5);
}

TEST(OleDateTest, RoundTripKeepsTheInstant)
{
    const QDateTime dates[] = {
        QDateTime(QDate(2017, 3, 5), QTime(10, 0, 0, 123)),
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59, 999)),
    };
    for (const QDateTime& date : dates)
        EXPECT_EQ(OleDate::dateWithOleTimeStamp(OleDate::oleTimeStamp(date)), date)
            << qPrintable(date.toString());
}

TEST(OleDateTest, ADayIsAlways86400SecondsAcrossDaylightSavingChanges)
{
    ScopedTimeZone zone("Europe/Berlin");
    // The night of 25 to 26 March 2017 lost an hour in this zone.
    const QDateTime before(QDate(2017, 3, 25), QTime(12, 0), Qt::LocalTime);
    const QDateTime after(QDate(2017, 3, 26), QTime(12, 0), Qt::LocalTime);
    // Noon to noon is only 23 hours here. Adding a full day to the first noon therefore lands on
    // 13:00 the next day.
    EXPECT_NEAR(OleDate::oleTimeStamp(after) - OleDate::oleTimeStamp(before), 23.0 / 24.0, 1e-9);
    EXPECT_EQ(OleDate::dateWithOleTimeStamp(OleDate::oleTimeStamp(before) + 1.0), after.addSecs(3600));
}

TEST(OleDateTest, StampsThatCannotBeDatesGiveNoDate)
{
    // Stamps come from recording files: damaged headers must not overflow the conversion.
    const double stamps[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        1e300,
        -1e18,
        OleDate::kMaxTimeStamp + 1.0,
    };
    for (double stamp : stamps)
        EXPECT_FALSE(OleDate::dateWithOleTimeStamp(stamp).isValid()) << stamp;
    EXPECT_TRUE(OleDate::dateWithOleTimeStamp(OleDate::kMaxTimeStamp - 1.0).isValid());
    // Stamp 0 also stands for the epoch itself, so an absent date does not survive a round trip.
    EXPECT_EQ(OleDate::oleTimeStamp(QDateTime()), 0.0);
}
