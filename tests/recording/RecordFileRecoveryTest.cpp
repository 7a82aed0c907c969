// A placeholder left behind by a crash is turned into a closed file (or moved
// aside) before the writer reuses its name; its blocks are never emptied.

#include "tests/recording/RecordFileFixture.h"

#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/RecordFileRecovery.h"
#include "libplay/recording/file/VideoFileReader.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <utime.h>

using namespace recordfiletest;

namespace {

// The bytes a writer had on disk after one append of five blocks 40 ms apart
// from each of `begins`, as a crash leaves them.
QByteArray crashedPlaceholder(WriterFixture& f, const QList<QDateTime>& begins, QByteArray* blocks)
{
    EXPECT_EQ(f.writer.createFileForChannel(6, QStringLiteral("Dock"), f.root()), 0u);
    for (const QDateTime& begin : begins) {
        const QByteArray buffer = f.buffer(begin, 5);
        blocks->append(buffer);
        EXPECT_EQ(
            f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), begin, begin.addMSecs(160)), 0u);
    }
    const QByteArray onDisk = readAll(f.writer.placeholderPath());
    f.writer.setEndDate({}); // the crashed run never closes: forget the file quietly
    f.writer.close();
    return onDisk;
}

// The same after `buffers` appends two seconds apart.
QByteArray crashedPlaceholder(WriterFixture& f, int buffers, QByteArray* blocks)
{
    QList<QDateTime> begins;
    for (int b = 0; b < buffers; ++b)
        begins.push_back(f.start.addSecs(2 * b));
    return crashedPlaceholder(f, begins, blocks);
}

void setModified(const QString& path, const QDateTime& when)
{
    utimbuf times {};
    times.actime = times.modtime = static_cast<time_t>(when.toSecsSinceEpoch());
    ASSERT_EQ(utime(path.toLocal8Bit().constData(), &times), 0);
}

} // namespace

TEST(RecordFileRecovery, CrashLeftPlaceholderBecomesAClosedFileBeforeTheNextOne)
{
    WriterFixture f(RecordFileScheduled);
    QByteArray blocks;
    const QByteArray crashed = crashedPlaceholder(f, 3, &blocks);
    const QString folder = f.root() + QStringLiteral("/6_Dock");
    const QString placeholder = folder + QStringLiteral("/0__PlaceHolder");
    // A torn block at the end, as a crash in the middle of a write leaves it.
    ASSERT_TRUE(writeAll(
        placeholder, crashed + packBlocks({ { FILE_FRAME_VIDEO, 1, QByteArray(50, 'z') } }).left(30)));
    const QDateTime lastChange = f.start.addSecs(4).addMSecs(160);
    setModified(placeholder, lastChange.addMSecs(-160)); // file times hold whole seconds

    WriterFixture next(RecordFileScheduled);
    ASSERT_EQ(next.writer.createFileForChannel(6, QStringLiteral("Dock"), f.root()), 0u);
    EXPECT_EQ(readAll(placeholder).size(), 29094); // the new file, empty

    QStringList names = filesIn(folder);
    names.removeAll(QStringLiteral("0__PlaceHolder"));
    ASSERT_EQ(names.size(), 1);
    // The end comes from the file's last change, the begin from the blocks' time span.
    EXPECT_EQ(names.front(), QStringLiteral("0__2026-03-01_09-59-59___2026-03-01_10-00-04.kov"));
    const QByteArray recovered = readAll(folder + QLatin1Char('/') + names.front());
    EXPECT_EQ(recovered.mid(29094), blocks); // the torn block is cut off, every whole one kept
    EXPECT_EQ(i32At(recovered, 4), recovered.size());
    EXPECT_GE(i32At(recovered, 290), 3);
    EXPECT_EQ(u32At(recovered, 298), 29094u);

    VideoFileReader reader(folder + QLatin1Char('/') + names.front());
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.channelId(), 6);
    EXPECT_EQ(reader.channelName(), QStringLiteral("Dock"));
    std::vector<char> buffer(4096);
    int count = 0;
    int type = 0;
    double time = 0;
    double first = 0;
    double previous = 0;
    while (reader.read(buffer.data(), buffer.size(), &type, &time) != 0) {
        if (count == 0)
            first = time;
        EXPECT_GE(time, previous);
        previous = time;
        ++count;
    }
    EXPECT_EQ(count, 15);
    EXPECT_NEAR(previous - first, 4.160, 1e-6);
}

TEST(RecordFileRecovery, TheRecoveredNameSpansNoMoreThanTheBlocksTimes)
{
    const QDateTime start = WriterFixture(RecordFileScheduled).start;
    struct Case {
        const char* what;
        QList<QDateTime> begins; // of three buffers of five blocks 40 ms apart
        qint64 bootBeforeStart; // ms
        qint64 spanMs; // of the blocks: the steps forward from one stamp to the next
    };
    const Case cases[] = {
        // The third buffer's stamps lie an hour before the first's: the clock was set back.
        { "clock set back", { start, start.addSecs(1), start.addSecs(-3600 + 2) }, 7'200'000,
            160 + 840 + 160 + 160 },
        { "steady clock", { start, start.addSecs(1), start.addSecs(2) }, 7'200'000, 2160 },
        // The millisecond counter passes 2^32 - 1 between the first and the second buffer.
        { "counter wraps", { start, start.addSecs(1), start.addSecs(2) }, (qint64(1) << 32) - 500, 2160 },
    };
    for (const Case& c : cases) {
        WriterFixture f(RecordFileScheduled);
        f.boot = start.addMSecs(-c.bootBeforeStart);
        QByteArray blocks;
        crashedPlaceholder(f, c.begins, &blocks);
        const QString folder = f.root() + QStringLiteral("/6_Dock");
        const QString placeholder = folder + QStringLiteral("/0__PlaceHolder");
        const QDateTime lastChange = start.addSecs(10);
        setModified(placeholder, lastChange);

        ASSERT_EQ(RecordFileRecovery::freePlaceholder(placeholder), RecordFileRecovery::Outcome::Recovered)
            << c.what;
        EXPECT_EQ(filesIn(folder).join(u' ').toStdString(),
            RecordFilePaths::finalName(0, lastChange.addMSecs(-c.spanMs), lastChange).toStdString())
            << c.what;
    }
}

TEST(RecordFileRecovery, UnreadablePlaceholderIsMovedAsideNotEmptied)
{
    const std::pair<const char*, QByteArray> cases[] = {
        { "not our header", QByteArray(40000, '\x5a') },
        { "our header, no whole block",
            [] {
                QByteArray bytes(29094, '\0');
                putI32(bytes, 0, 0x10000);
                putI32(bytes, 286, 3600);
                return bytes + QByteArray(4, '\x01');
            }() },
    };
    for (const auto& [what, bytes] : cases) {
        WriterFixture f(RecordFileAlarm);
        const QString folder = f.root() + QStringLiteral("/8_Roof");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeAll(folder + QStringLiteral("/2__PlaceHolder"), bytes));

        ASSERT_EQ(f.writer.createFileForChannel(8, QStringLiteral("Roof"), f.root()), 0u) << what;
        QStringList names = filesIn(folder);
        names.removeAll(QStringLiteral("2__PlaceHolder"));
        ASSERT_EQ(names.size(), 1) << what;
        EXPECT_TRUE(names.front().startsWith(QStringLiteral("2__PlaceHolder.damaged-"))) << what;
        EXPECT_FALSE(names.front().endsWith(QStringLiteral(".kov"))) << what;
        EXPECT_EQ(readAll(folder + QLatin1Char('/') + names.front()), bytes) << what;
    }
}

TEST(RecordFileRecovery, EmptyPlaceholderIsSimplyReused)
{
    WriterFixture f(RecordFileManual);
    ASSERT_EQ(f.writer.createFileForChannel(1, QStringLiteral("A"), f.root()), 0u);
    const QString placeholder = f.writer.placeholderPath();
    ASSERT_EQ(f.writer.close(), VIDEO_FILE_INVALID_END_DATE);
    EXPECT_EQ(RecordFileRecovery::freePlaceholder(placeholder), RecordFileRecovery::Outcome::Empty);
    EXPECT_EQ(RecordFileRecovery::freePlaceholder(placeholder + QStringLiteral("x")),
        RecordFileRecovery::Outcome::Absent);
    ASSERT_EQ(f.writer.createFileForChannel(1, QStringLiteral("A"), f.root()), 0u);
    EXPECT_EQ(filesIn(QFileInfo(placeholder).path()), QStringList { QStringLiteral("1__PlaceHolder") });
}
