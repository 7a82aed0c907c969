/*
 * Exercises the recording file name in both directions: parsing a name into a kind and two local
 * times, and building a name that parses back to the same values. A name outside the grammar must
 * leave all outputs alone, whereas a well-formed name with an impossible time still succeeds and
 * yields an invalid date. The last test covers the hour that occurs twice when summer time ends,
 * where the end time is chosen with regard to the begin.
 */
#include "core/helpers/KOVVideoFileName.h"

#include "tests/core/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

// Builds the expected times in the machine's local zone, because the names carry no zone and are
// read as local time.
QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Outputs preset to values a parse would never write, to see which ones it touched.
struct Outputs {
    int type = -99;
    QDateTime begin;
    QDateTime end;
    bool parse(const QString& name) { return KOVVideoFileName::getVideoType(name, &type, &begin, &end); }
    // All three outputs must still hold their presets; a parse that stored the kind and then
    // failed on a time would be caught here.
    bool untouched() const { return type == -99 && !begin.isValid() && !end.isValid(); }
};

} // namespace

TEST(KOVVideoFileNameTest, ReadsKindAndBothTimes)
{
    Outputs out;
    ASSERT_TRUE(out.parse(QStringLiteral("1__2017-03-05_10-00-00___2017-03-05_10-30-00.kov")));
    EXPECT_EQ(out.type, 1);
    EXPECT_EQ(out.begin, local(2017, 3, 5, 10, 0, 0));
    EXPECT_EQ(out.end, local(2017, 3, 5, 10, 30, 0));
}

TEST(KOVVideoFileNameTest, AcceptsWhatTheGrammarAllows)
{
    // Every row carries the same two times, so only the kind varies and the loop can share the
    // expected dates.
    const struct {
        const char* name;
        int type;
    } cases[] = {
        { "0__2017-03-05_10-00-00___2017-03-05_10-30-00", 0 }, // no extension
        { "2__2017-03-05_10-00-00___2017-03-05_10-30-00.kov.bak", 2 }, // rest ignored
        { " -7__2017-03-05_10-00-00___2017-03-05_10-30-00.kov", -7 }, // blanks and a sign
        { "+3__ 2017-03-05_10-00-00___2017-03-05_10-30-00.kov", 3 }, // blank before a time
    };
    for (const auto& c : cases) {
        Outputs out;
        EXPECT_TRUE(out.parse(QString::fromLatin1(c.name))) << c.name;
        EXPECT_EQ(out.type, c.type) << c.name;
        EXPECT_EQ(out.begin, local(2017, 3, 5, 10, 0, 0)) << c.name;
        EXPECT_EQ(out.end, local(2017, 3, 5, 10, 30, 0)) << c.name;
    }
}

TEST(KOVVideoFileNameTest, NamesOutsideTheGrammarWriteNothing)
{
    // The plain name has 48 characters, so 20 more make 68. The assertion below keeps this row
    // meaningful if the limit is ever raised.
    const QString tooLong
        = QStringLiteral("1__2017-03-05_10-00-00___2017-03-05_10-30-00.kov") + QString(20, u'x');
    ASSERT_GT(tooLong.size(), KOVVideoFileName::kMaxNameBytes);
    const QString names[] = {
        QStringLiteral("1__2017-03-05_10-00-00"), // still being written: no end part
        QStringLiteral("1__2017-03-05_10-00-00___"),
        QStringLiteral("1__2017-3-5_10-00-00___2017-03-05_10-30-00.kov"), // short begin part
        QStringLiteral("1_2017-03-05_10-00-00___2017-03-05_10-30-00.kov"),
        QStringLiteral("x__2017-03-05_10-00-00___2017-03-05_10-30-00.kov"),
        QStringLiteral("99999999999__2017-03-05_10-00-00___2017-03-05_10-30-00.kov"), // kind overflows
        QStringLiteral("1__2017-03-05_10-00-00___2017-03-05_10-30-00.k\u00f6v"), // not ASCII
        QStringLiteral("1__2017-03-05_10-00-00\u0000___2017-03-05_10-30-00.kov"),
        QStringLiteral(".DS_Store"),
        QString(),
        tooLong,
    };
    for (const QString& name : names) {
        // A fresh object for each name, so that one wrongly accepted name cannot spoil the check
        // of the next.
        Outputs out;
        EXPECT_FALSE(out.parse(name)) << qPrintable(name);
        EXPECT_TRUE(out.untouched()) << qPrintable(name);
    }
}

TEST(KOVVideoFileNameTest, LongestNameThatFitsIsRead)
{
    QString name = QStringLiteral("1__2017-03-05_10-00-00___2017-03-05_10-30-00.kov");
    // Pads to exactly the limit. The name is pure ASCII, so its character count equals its byte
    // count, and the padding falls after the end time, where the text is ignored.
    name += QString(KOVVideoFileName::kMaxNameBytes - name.size(), u'x');
    Outputs out;
    EXPECT_TRUE(out.parse(name));
    EXPECT_EQ(out.type, 1);
}

TEST(KOVVideoFileNameTest, TimesThatAreNotDatesAreWrittenAbsent)
{
    Outputs out;
    // Valid dates are put in first, so finding them invalid afterwards proves that the parse
    // overwrote them.
    out.begin = local(2000, 1, 1, 0, 0, 0);
    out.end = local(2000, 1, 1, 0, 0, 0);
    // 30 February fits the pattern but is no date, and the end part is too short to hold a full
    // time. A short end is tolerated, while a short begin part makes the whole name fail.
    ASSERT_TRUE(out.parse(QStringLiteral("2__2017-02-30_10-00-00___2017-03-05_1.kov")));
    EXPECT_EQ(out.type, 2);
    EXPECT_FALSE(out.begin.isValid());
    EXPECT_FALSE(out.end.isValid());
}

TEST(KOVVideoFileNameTest, WrittenNamesReadBack)
{
    const QDateTime begin = local(2017, 3, 5, 10, 0, 0);
    const QDateTime end = local(2017, 3, 5, 10, 30, 0);
    const QString name = KOVVideoFileName::videoFileName(1, begin, end);
    EXPECT_EQ(name, QStringLiteral("1__2017-03-05_10-00-00___2017-03-05_10-30-00.kov"));
    Outputs out;
    ASSERT_TRUE(out.parse(name));
    EXPECT_EQ(out.type, 1);
    EXPECT_EQ(out.begin, begin);
    EXPECT_EQ(out.end, end);
    // With no begin time there is nothing to write into the name, so the result is empty rather
    // than a name that could not be parsed.
    EXPECT_TRUE(KOVVideoFileName::videoFileName(0, QDateTime(), end).isEmpty());
}

TEST(KOVVideoFileNameTest, AnEndInTheRepeatedAutumnHourTakesTheReadingAfterTheBegin)
{
    // 2024-10-27 in Berlin: 03:00 summer time (01:00 UTC) is set back to 02:00, so
    // every time from 02:00 to 02:59 is read twice (00:xx and 01:xx UTC).
    const ScopedTimeZone zone("Europe/Berlin");
    // Expected instants are given in UTC, since a local 02:10 on this night would itself be
    // ambiguous.
    const auto utc
        = [](int d, int h, int mi) { return QDateTime(QDate(2024, 10, d), QTime(h, mi), Qt::UTC); };
    // In the first row the begin 02:50 is 00:50 UTC. The first reading of the end, 00:10 UTC,
    // would lie before it, so the second reading, 01:10 UTC, is taken and the recording lasts 20
    // minutes.
    const struct {
        const char* name;
        QDateTime begin;
        QDateTime end;
    } cases[] = {
        // Begun in the first 02:50, ended in the second 02:10.
        { "0__2024-10-27_02-50-00___2024-10-27_02-10-00.kov", utc(27, 0, 50), utc(27, 1, 10) },
        // Both readings of the end lie after the begin: the first one stays.
        { "0__2024-10-27_02-10-00___2024-10-27_02-50-00.kov", utc(27, 0, 10), utc(27, 0, 50) },
        { "0__2024-10-27_01-50-00___2024-10-27_02-10-00.kov", utc(26, 23, 50), utc(27, 0, 10) },
        { "0__2024-10-27_02-50-00___2024-10-27_03-10-00.kov", utc(27, 0, 50), utc(27, 2, 10) },
        // An end before the begin that is no repeated time is read as it is.
        { "0__2024-10-28_10-30-00___2024-10-28_10-00-00.kov", utc(28, 9, 30), utc(28, 9, 0) },
    };
    // Comparing UTC text tells the two readings of a repeated hour apart and prints them readably
    // on failure.
    const auto iso = [](const QDateTime& date) { return date.toUTC().toString(Qt::ISODate).toStdString(); };
    for (const auto& c : cases) {
        Outputs out;
        ASSERT_TRUE(out.parse(QString::fromLatin1(c.name))) << c.name;
        EXPECT_EQ(iso(out.begin), iso(c.begin)) << c.name;
        EXPECT_EQ(iso(out.end), iso(c.end)) << c.name;
    }
}
