/*
 * Checks how a day's schedule, held as a bit mask of 48 half hours, becomes time spans, and how a
 * moment is tested against them. HalfHour supplies the span bounds, WmAdditions reduces a full
 * date to a comparable time of day, and DateRange does the inclusive test. The last span of a day
 * ends at 23:59:59, since midnight would count as the start of the day.
 */
#include "core/model/ScheduledTask.h"
#include "core/helpers/WmAdditions.h"
#include "core/model/HalfHour.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Both ends are included: bits(16, 19) sets four bits, the half hours from 08:00 to 10:00. The 1
// is widened before the shift because positions run past 31.
int64_t bits(int first, int last)
{
    int64_t mask = 0;
    for (int i = first; i <= last; ++i)
        mask |= int64_t(1) << i;
    return mask;
}

// Joins the spans as "start-end" separated by blanks, showing times only; an empty list gives an
// empty text.
QString spansText(const QList<DateRange>& spans)
{
    QStringList parts;
    for (const DateRange& span : spans)
        parts << span.startDate.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('-')
                + span.endDate.time().toString(QStringLiteral("HH:mm:ss"));
    return parts.join(QLatin1Char(' '));
}

struct MaskCase {
    const char* label;
    int64_t data;
    const char* spans;
};

} // namespace

TEST(ScheduledTaskTest, MaskTurnsIntoOneSpanPerRunOfHalfHours)
{
    // Bit i stands for the half hour that starts i × 30 minutes after midnight. Neighbouring set
    // bits merge into one span, and bits from 48 upwards are ignored, so -1 reads as a full day.
    const MaskCase cases[] = {
        { "empty day", 0, "" },
        { "full day", ScheduledTask::kFullDay, "00:00:00-23:59:59" },
        { "first half hour", 1, "00:00:00-00:30:00" },
        { "last half hour", int64_t(1) << 47, "23:30:00-23:59:59" },
        { "morning and late evening", bits(16, 19) | bits(46, 47), "08:00:00-10:00:00 23:00:00-23:59:59" },
        { "bits above the day only", ~ScheduledTask::kFullDay, "" },
        { "negative value keeps its low bits", int64_t(-1), "00:00:00-23:59:59" },
        { "high bits beside a run", bits(2, 3) | (int64_t(1) << 60), "01:00:00-02:00:00" },
    };
    for (const MaskCase& c : cases) {
        const ScheduledTask task(1, 0, 1, c.data);
        EXPECT_EQ(spansText(task.parser()), QString::fromLatin1(c.spans)) << c.label;
    }
}

TEST(ScheduledTaskTest, AlternateHalfHoursGiveSeparateSpans)
{
    // With every second bit set no two are neighbours, so the 24 bits must give 24 spans.
    int64_t even = 0;
    for (int i = 0; i < 48; i += 2)
        even |= int64_t(1) << i;
    const QList<DateRange> spans = ScheduledTask(1, 3, 1, even).parser();
    ASSERT_EQ(spans.size(), 24);
    for (int k = 0; k < spans.size(); ++k) {
        EXPECT_EQ(spans[k].startDate, HalfHour::dateFromHalfHour(2 * k));
        // A span ends where the next half hour starts: for k = 23, bit 46 runs from 23:00 to
        // 23:30.
        EXPECT_EQ(spans[k].endDate, HalfHour::dateFromHalfHour(2 * k + 1));
        if (k > 0) {
            EXPECT_LT(spans[k - 1].endDate, spans[k].startDate);
        }
    }
}

TEST(ScheduledTaskTest, PresentTimeReducedToTimeOfDayIsTestedAgainstTheSpans)
{
    const QList<DateRange> spans = ScheduledTask(1, 0, 1, bits(16, 19)).parser();
    ASSERT_EQ(spans.size(), 1);
    const QDate day(2017, 3, 5);
    // The 999 milliseconds must be dropped by the reduction; otherwise 10:00:00.999 would fall
    // after the 10:00:00 end and the second check would fail.
    auto at = [&day](int h, int m, int s) { return WmAdditions::time(QDateTime(day, QTime(h, m, s, 999))); };
    EXPECT_TRUE(spans[0].isContainDate(at(8, 0, 0)));
    EXPECT_TRUE(spans[0].isContainDate(at(10, 0, 0)));
    EXPECT_TRUE(spans[0].isContainDate(at(9, 15, 30)));
    EXPECT_FALSE(spans[0].isContainDate(at(7, 59, 59)));
    EXPECT_FALSE(spans[0].isContainDate(at(10, 0, 1)));

    const QList<DateRange> lastHalfHour = ScheduledTask(1, 0, 1, int64_t(1) << 47).parser();
    // Together with the dropped milliseconds, the 23:59:59 end covers the day's final second
    // completely.
    EXPECT_TRUE(lastHalfHour[0].isContainDate(at(23, 59, 59)));
}

TEST(DateRangeTest, IncludesBothEndsAndNothingWhenABoundIsAbsent)
{
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
    const QDateTime end(QDate(2020, 1, 1), QTime(9, 0));
    const DateRange range = DateRange::dateRangeWithStartDate(start, end);
    EXPECT_TRUE(range.isContainDate(start));
    EXPECT_TRUE(range.isContainDate(end));
    EXPECT_FALSE(range.isContainDate(end.addMSecs(1)));
    EXPECT_FALSE(range.isContainDate(start.addMSecs(-1)));

    // A missing bound does not mean an open range: with either one absent, nothing is contained.
    EXPECT_FALSE(DateRange(QDateTime(), end).isContainDate(start));
    EXPECT_FALSE(DateRange(start, QDateTime()).isContainDate(start));
    EXPECT_FALSE(DateRange().isContainDate(start));
}

TEST(HalfHourTest, StartsOfHalfHoursAndTheLastSecondOfTheDay)
{
    EXPECT_EQ(HalfHour::dateFromHalfHour(0), WmAdditions::timeOfDay(0, 0, 0));
    EXPECT_EQ(HalfHour::dateFromHalfHour(1), WmAdditions::timeOfDay(0, 30, 0));
    EXPECT_EQ(HalfHour::dateFromHalfHour(47), WmAdditions::timeOfDay(23, 30, 0));
    // 48 is accepted because it serves as the end of a run that reaches the last half hour; 49 and
    // -1 lie outside the day.
    EXPECT_EQ(HalfHour::dateFromHalfHour(48), WmAdditions::timeOfDay(23, 59, 59));
    EXPECT_FALSE(HalfHour::dateFromHalfHour(-1).isValid());
    EXPECT_FALSE(HalfHour::dateFromHalfHour(49).isValid());
}
