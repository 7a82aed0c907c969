/*
 * Checks the date helpers of WmAdditions and the DatePattern writer and reader. The first group
 * covers weekday numbers, the limits of a day, the time of day and the shift from GMT; the second
 * covers patterns, called directly or through stringWithFormatter and dateFromString. Bad input
 * gives a value the caller can test, such as -1, an invalid date or an empty text. Expected dates
 * are mostly built in local time, and a test that depends on the rules of one zone creates a
 * ScopedTimeZone first.
 */
#include "core/helpers/WmAdditions.h"
#include "core/helpers/DatePattern.h"
#include "tests/core/ScopedTimeZone.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The value is built in the zone in force at the call, so a ScopedTimeZone has to exist before
// this is used.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

} // namespace

TEST(WmAdditionsTest, WeekDayCountsFromSunday)
{
    // Sunday is the edge of this scale: QDate numbers Monday 1 to Sunday 7, so 7 has to become 0
    // while 1 to 6 stay as they are.
    const struct {
        QDate date;
        int weekDay;
    } cases[] = {
        { QDate(2017, 3, 5), 0 }, // Sunday
        { QDate(2017, 3, 6), 1 },
        { QDate(2017, 3, 11), 6 }, // Saturday
        { QDate(2000, 1, 1), 6 },
        { QDate(2024, 2, 25), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WmAdditions::weekDay(QDateTime(c.date, QTime(12, 0))), c.weekDay)
            << qPrintable(c.date.toString());
    // -1 lies outside 0 to 6, so a caller can tell a missing date from a Sunday.
    EXPECT_EQ(WmAdditions::weekDay(QDateTime()), -1);
}

TEST(WmAdditionsTest, BeginningAndEndOfTheLocalDay)
{
    const QDateTime date = local(2017, 3, 5, 10, 0, 0, 250);
    EXPECT_EQ(WmAdditions::dateByMovingToBeginningOfDay(date), local(2017, 3, 5));
    // The end of the day is its last whole second, 23:59:59.000. A moment such as 23:59:59.500
    // therefore lies after it.
    EXPECT_EQ(WmAdditions::dateByMovingToEndOfDay(date), local(2017, 3, 5, 23, 59, 59));
    EXPECT_EQ(WmAdditions::dateByMovingToEndOfDay(date).time().msec(), 0);
    EXPECT_FALSE(WmAdditions::dateByMovingToBeginningOfDay(QDateTime()).isValid());
}

TEST(WmAdditionsTest, BeginningOfADayWhoseMidnightIsSkipped)
{
    // Clocks went from 00:00 straight to 01:00 in this zone on that day.
    ScopedTimeZone zone("America/Sao_Paulo");
    // 15:00 exists on that day but 00:00 does not. The day has to begin at its first existing
    // time, 01:00, and not become invalid or slip to the day before.
    const QDateTime begin = WmAdditions::dateByMovingToBeginningOfDay(local(2018, 11, 4, 15));
    ASSERT_TRUE(begin.isValid());
    EXPECT_EQ(begin.date(), QDate(2018, 11, 4));
    EXPECT_EQ(begin.time(), QTime(1, 0));
}

TEST(WmAdditionsTest, TimeOfDayDropsTheDayAndFractions)
{
    // Only 10:00:00 counts in both values; the different days and the 999 ms in the first must not
    // make them differ.
    const QDateTime a = WmAdditions::time(local(2017, 3, 5, 10, 0, 0, 999));
    const QDateTime b = WmAdditions::time(local(1999, 12, 31, 10, 0, 0));
    EXPECT_EQ(a, b);
    // Results share one day, which is what lets times of day be compared as ordinary dates.
    EXPECT_EQ(a.date(), WmAdditions::referenceDay());
    EXPECT_EQ(WmAdditions::time(local(2017, 3, 5, 10, 0, 1)).toSecsSinceEpoch() - a.toSecsSinceEpoch(), 1);
    EXPECT_LT(WmAdditions::time(local(2030, 1, 1, 9, 59, 59)), a);
}

TEST(WmAdditionsTest, ShiftsAGmtReadingToLocalWallClock)
{
    ScopedTimeZone zone("Europe/Berlin");
    // Both readings are 02:00 UTC. Berlin is one hour ahead in January and two in July, so the
    // offset has to be that of the date itself, not of the day the test runs.
    const QDateTime winter(QDate(2017, 1, 10), QTime(2, 0), Qt::UTC);
    const QDateTime summer(QDate(2017, 7, 10), QTime(2, 0), Qt::UTC);
    // The result is another instant: 02:00 UTC becomes 03:00 UTC. Merely showing the same instant
    // in local time would still compare equal to `winter` and fail here.
    EXPECT_EQ(WmAdditions::convertDateToLocalTime(winter), winter.addSecs(3600));
    EXPECT_EQ(WmAdditions::convertDateToLocalTime(summer), summer.addSecs(7200));
}

TEST(DatePatternTest, WritesThePatternsInUse)
{
    // The single-digit parts show the padding: month 3 is written 03 for MM and 3 for M, and 45 ms
    // becomes 045 for SSS.
    const QDateTime date = local(2017, 3, 5, 9, 7, 3, 45);
    // Letters in single quotes are copied as they are, and a doubled quote writes one quote, so
    // 'o''clock' gives o'clock.
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        { "yyyy-MM-dd HH:mm:ss", "2017-03-05 09:07:03" },
        { "yyyy-MM-dd_HH-mm-ss", "2017-03-05_09-07-03" },
        { "YYYY-MM-dd_HH:mm:ss", "2017-03-05_09:07:03" },
        { "yy/M/d H:m:s.SSS", "17/3/5 9:7:3.045" },
        { "EEE, d MMM yyyy h a", "Sun, 5 Mar 2017 9 AM" },
        { "EEEE MMMM", "Sunday March" },
        { "yyyy'T'HH 'o''clock'", "2017T09 o'clock" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatePattern::format(date, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text))
            << c.pattern;
}

TEST(DatePatternTest, WeekBasedYearLettersWriteTheCalendarYear)
{
    // 2019-12-30 lies in the first week of 2020 and 2021-01-01 in the last week of 2020.
    const QString pattern = QStringLiteral("YYYY-MM-dd_HH:mm:ss");
    // A week-based year would write 2020-12-30 here, a date a whole year later.
    EXPECT_EQ(WmAdditions::stringWithFormatter(local(2019, 12, 30, 8), pattern),
        QStringLiteral("2019-12-30_08:00:00"));
    EXPECT_EQ(WmAdditions::stringWithFormatter(local(2021, 1, 1, 8), pattern),
        QStringLiteral("2021-01-01_08:00:00"));
}

TEST(DatePatternTest, TheUsersLocaleDoesNotChangeTheText)
{
    const QLocale previous;
    // This locale writes numbers with Arabic-Indic digits, so text that followed the default
    // locale would not match the ASCII digits expected below.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString text
        = WmAdditions::stringWithFormatter(local(2017, 3, 5, 10), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QDateTime read = WmAdditions::dateFromString(
        QStringLiteral("2017-03-05_10-00-00"), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // The default locale belongs to the whole process, so it is put back before the checks and
    // later tests do not inherit it.
    QLocale::setDefault(previous);
    EXPECT_EQ(text, QStringLiteral("2017-03-05_10-00-00"));
    EXPECT_EQ(read, local(2017, 3, 5, 10));
}

TEST(DatePatternTest, ReadsTextThatFitsThePattern)
{
    // Reading is looser than writing: MM takes 3, HH takes 7, and month names and am/pm match in
    // any case. Without separators each part ends at its letter count, so yyyyMM splits 201703
    // into 2017 and 03. Parts missing from the pattern come from 1970-01-01 00:00:00. That day was
    // a Thursday, so the Sun case shows that a weekday is read but does not move the date.
    const struct {
        const char* text;
        const char* pattern;
        QDateTime date;
    } cases[] = {
        { "2017-03-05 10:00:00", "yyyy-MM-dd HH:mm:ss", local(2017, 3, 5, 10) },
        { "2017-03-05_23-59-59", "yyyy-MM-dd_HH-mm-ss", local(2017, 3, 5, 23, 59, 59) },
        { "2017-3-5 7:05:00", "yyyy-MM-dd HH:mm:ss", local(2017, 3, 5, 7, 5) },
        { "20170305101500", "yyyyMMddHHmmss", local(2017, 3, 5, 10, 15) },
        { "5 mar 2017 12 pm", "d MMM yyyy h a", local(2017, 3, 5, 12) },
        { "12:30 AM", "h:mm a", local(1970, 1, 1, 0, 30) },
        { "Sun 10:00:00.5", "EEE HH:mm:ss.S", local(1970, 1, 1, 10, 0, 0, 500) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            WmAdditions::dateFromString(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern)), c.date)
            << c.text;
}

TEST(DatePatternTest, TextThatDoesNotFitGivesNoDate)
{
    const QString pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The text has to fit from end to end, so a trailing space is enough to refuse it. Values out
    // of range are not carried over either: 30 February does not become 2 March, nor 24:00:00 the
    // next midnight.
    const char* texts[] = {
        "",
        "2017-03-05 10:00",
        "2017-03-05 10:00:00 ",
        "2017-03-05T10:00:00",
        "2017-02-30 10:00:00",
        "2017-13-01 10:00:00",
        "2017-03-05 24:00:00",
        "2017-03-05 10:60:00",
        "abcd-03-05 10:00:00",
        "2017-03-05 10:00:0x",
    };
    for (const char* text : texts)
        EXPECT_FALSE(WmAdditions::dateFromString(QString::fromLatin1(text), pattern).isValid()) << text;
    // Digits of other scripts are not read as numbers.
    EXPECT_FALSE(
        WmAdditions::dateFromString(QStringLiteral("\u0662\u0660\u0661\u0667-03-05 10:00:00"), pattern)
            .isValid());
}

TEST(DatePatternTest, PatternsWithLettersItDoesNotKnowAreRefused)
{
    // One unknown letter spoils the whole result: the text is empty, not the date with a gap after
    // it. A quote that is never closed has the same effect.
    EXPECT_TRUE(DatePattern::format(local(2017, 3, 5), QStringLiteral("yyyy-MM-dd zzz")).isEmpty());
    EXPECT_FALSE(DatePattern::parse(QStringLiteral("2017 1"), QStringLiteral("yyyy Q")).isValid());
    EXPECT_TRUE(DatePattern::format(local(2017, 3, 5), QStringLiteral("yyyy 'open")).isEmpty());
    EXPECT_TRUE(DatePattern::format(QDateTime(), QStringLiteral("yyyy")).isEmpty());
}

TEST(DatePatternTest, WrittenTextReadsBackToTheSameSecond)
{
    const QString pattern = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
    // Read as UTC, 2038-01-19 03:14:08 is the first second that no longer fits a signed 32-bit
    // count from 1970.
    for (const QDateTime& date :
        { local(2017, 3, 5, 10), local(1999, 12, 31, 23, 59, 59), local(2038, 1, 19, 3, 14, 8) })
        EXPECT_EQ(DatePattern::parse(DatePattern::format(date, pattern), pattern), date);
}
