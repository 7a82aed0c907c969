// The writer of recording files: byte layout of new and closed files, the
// index, rotation limits, names and folders, and every result code.

#include "tests/recording/RecordFileFixture.h"

#include "core/helpers/OleDate.h"
#include "core/model/Channel.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/VideoFileReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace recordfiletest;

namespace {

QString folderOf(const WriterFixture& f, const QString& component)
{
    return f.root() + QLatin1Char('/') + component;
}

} // namespace

TEST(RecordFileWriter, NewFileHoldsHeaderAndEmptyIndexOnly)
{
    WriterFixture f(RecordFileAlarm);
    ASSERT_EQ(f.writer.createFileForChannel(5, QStringLiteral("Door"), f.root()), VIDEO_FILE_NO_ERR);
    const QString placeholder = folderOf(f, QStringLiteral("5_Door")) + QStringLiteral("/2__PlaceHolder");
    EXPECT_EQ(f.writer.placeholderPath(), placeholder);
    EXPECT_EQ(f.writer.path(), folderOf(f, QStringLiteral("5_Door")));
    EXPECT_EQ(f.writer.fileSize(), kRecordFileDataOffset);

    const QByteArray bytes = readAll(placeholder);
    ASSERT_EQ(bytes.size(), 29094);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("00000100"));
    EXPECT_EQ(bytes[8], char(2)); // RecordType
    EXPECT_EQ(bytes[9], char(0)); // EncodeType
    EXPECT_EQ(i32At(bytes, 10), 5); // ChannelID
    EXPECT_EQ(bytes.mid(86, 5), QByteArray("Door\0", 5));
    EXPECT_EQ(i32At(bytes, 286), 3600);
    EXPECT_EQ(i32At(bytes, 290), 0);
    // Len, the times, the always-zero fields, IP, the name's tail and every index entry are zero.
    QByteArray expectedZero = bytes;
    expectedZero.replace(0, 4, QByteArray(4, '\0'));
    expectedZero[8] = 0;
    expectedZero.replace(10, 4, QByteArray(4, '\0'));
    expectedZero.replace(86, 4, QByteArray(4, '\0'));
    expectedZero.replace(286, 4, QByteArray(4, '\0'));
    EXPECT_EQ(expectedZero, QByteArray(29094, '\0'));
}

TEST(RecordFileWriter, AppendsOneIndexEntryPerBuffer)
{
    WriterFixture f(RecordFileScheduled);
    ASSERT_EQ(f.writer.createFileForChannel(1, QStringLiteral("Yard"), f.root()), VIDEO_FILE_NO_ERR);
    const QList<int> counts { 3, 5, 2 };
    QList<QDateTime> begins;
    qsizetype expectedOffset = 29094;
    QList<qsizetype> offsets;
    for (int i = 0; i < counts.size(); ++i) {
        const QDateTime begin = f.start.addSecs(i);
        begins.push_back(begin);
        const QByteArray buffer = f.buffer(begin, counts[i]);
        offsets.push_back(expectedOffset);
        ASSERT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), begin, begin.addMSecs(500)),
            VIDEO_FILE_NO_ERR);
        expectedOffset += buffer.size();
    }
    EXPECT_EQ(f.writer.fileSize(), std::uint64_t(expectedOffset));
    EXPECT_EQ(f.writer.beginDate(), begins.front());
    EXPECT_EQ(f.writer.endDate(), begins.back().addMSecs(500));
    const QString folder = f.writer.path();
    ASSERT_EQ(f.writer.close(), VIDEO_FILE_NO_ERR);

    const QStringList names = filesIn(folder);
    ASSERT_EQ(names.size(), 1);
    const QByteArray bytes = readAll(folder + QLatin1Char('/') + names.front());
    EXPECT_EQ(i32At(bytes, 290), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(u32At(bytes, 294 + 8 * i), f.msSinceBoot(begins[i])) << i;
        EXPECT_EQ(u32At(bytes, 298 + 8 * i), std::uint32_t(offsets[i])) << i;
    }
    EXPECT_EQ(bytes.mid(294 + 8 * 3, 8 * 3597), QByteArray(8 * 3597, '\0'));
}

TEST(RecordFileWriter, CloseWritesFinalHeaderAndRenamesToTheTimes)
{
    WriterFixture f(RecordFileAlarm);
    ASSERT_EQ(f.writer.createFileForChannel(5, QStringLiteral("Door"), f.root()), VIDEO_FILE_NO_ERR);
    const QDateTime begin = f.start.addMSecs(250);
    const QDateTime end = f.start.addSecs(61);
    const QByteArray first = f.buffer(begin, 4);
    const QByteArray second = f.buffer(f.start.addSecs(30), 4);
    ASSERT_EQ(f.writer.writeFileWithBuffer(first.constData(), first.size(), begin, f.start.addSecs(1)), 0u);
    ASSERT_EQ(f.writer.writeFileWithBuffer(second.constData(), second.size(), f.start.addSecs(30), end), 0u);
    ASSERT_EQ(f.writer.close(), VIDEO_FILE_NO_ERR);

    const QString folder = folderOf(f, QStringLiteral("5_Door"));
    EXPECT_EQ(
        filesIn(folder), QStringList { QStringLiteral("2__2026-03-01_10-00-00___2026-03-01_10-01-01.kov") });
    const QByteArray bytes
        = readAll(folder + QStringLiteral("/2__2026-03-01_10-00-00___2026-03-01_10-01-01.kov"));
    EXPECT_EQ(i32At(bytes, 4), bytes.size()); // Len
    EXPECT_EQ(bytes.size(), 29094 + first.size() + second.size());
    EXPECT_DOUBLE_EQ(f64At(bytes, 14), OleDate::oleTimeStamp(begin));
    EXPECT_DOUBLE_EQ(f64At(bytes, 22), OleDate::oleTimeStamp(end));
    EXPECT_EQ(bytes.mid(29094), first + second);
    EXPECT_FALSE(f.writer.beginDate().isValid());
    EXPECT_FALSE(f.writer.endDate().isValid());
    EXPECT_EQ(f.writer.fileSize(), 0u);

    // The same writer goes on with a fresh file of its kind.
    ASSERT_EQ(f.writer.createFileForChannel(5, QStringLiteral("Door"), f.root()), VIDEO_FILE_NO_ERR);
    EXPECT_EQ(readAll(f.writer.placeholderPath()).size(), 29094);
}

TEST(RecordFileWriter, CloseWithoutDataKeepsThePlaceholderAndStartsCleanly)
{
    WriterFixture f(RecordFileManual);
    ASSERT_EQ(f.writer.createFileForChannel(3, QStringLiteral("Hall"), f.root()), 0u);
    const QString placeholder = f.writer.placeholderPath();
    EXPECT_EQ(f.writer.close(), VIDEO_FILE_INVALID_END_DATE);
    EXPECT_EQ(readAll(placeholder).size(), 29094);
    EXPECT_FALSE(f.writer.beginDate().isValid());
    EXPECT_FALSE(f.writer.endDate().isValid());

    ASSERT_EQ(f.writer.createFileForChannel(3, QStringLiteral("Hall"), f.root()), 0u);
    const QDateTime begin = f.start.addSecs(100);
    const QByteArray buffer = f.buffer(begin, 2);
    ASSERT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), begin, begin.addSecs(1)), 0u);
    EXPECT_EQ(f.writer.beginDate(), begin);
    ASSERT_EQ(f.writer.close(), 0u);
    EXPECT_EQ(filesIn(folderOf(f, QStringLiteral("3_Hall"))),
        QStringList { QStringLiteral("1__2026-03-01_10-01-40___2026-03-01_10-01-41.kov") });
}

TEST(RecordFileWriter, ErrorTexts)
{
    const std::pair<unsigned, const char*> cases[] = {
        { 0, "NO err" },
        { 1, "Bad pointer" },
        { 2, "File not created" },
        { 3, "Beyond file constraints" },
        { 4, "Null channel" },
        { 5, "Invalid path" },
        { 6, "Empty path" },
        { 7, "Failed to open file" },
        { 8, "Invalid end date" },
        { 9, "File already opened" },
        { 10, "Unknow err" },
        { 11, "Disk space not enough" },
        { 12, "Unknow err" },
        { 0xFFFFFFFFu, "Unknow err" },
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(VideoFileWriter::errMsg(code), QString::fromLatin1(text)) << code;
}

TEST(RecordFileWriter, ResultCodesOfCreateAppendAndClose)
{
    WriterFixture f(RecordFileScheduled);
    const QByteArray buffer = f.buffer(f.start, 2);

    EXPECT_EQ(f.writer.close(), VIDEO_FILE_UNKNOWN_ERR);
    EXPECT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start),
        VIDEO_FILE_NOT_CREATED);
    EXPECT_EQ(f.writer.writeFileWithBuffer(nullptr, 10, f.start, f.start), VIDEO_FILE_BAD_POINTER);
    EXPECT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), 0, f.start, f.start), VIDEO_FILE_BAD_POINTER);
    EXPECT_EQ(f.writer.createFileForChannel(static_cast<const Channel*>(nullptr), f.root()),
        VIDEO_FILE_NULL_CHANNEL);
    EXPECT_EQ(f.writer.createFileForChannel(1, QStringLiteral("A"), QString()), VIDEO_FILE_EMPTY_PATH);

    // A root that is a plain file: no folder can be made, so no file opened.
    const QString blocked = f.dir.path() + QStringLiteral("/blocked");
    ASSERT_TRUE(writeAll(blocked, "x"));
    EXPECT_EQ(f.writer.createFileForChannel(1, QStringLiteral("A"), blocked), VIDEO_FILE_OPEN_FAILED);
    EXPECT_EQ(f.writer.fileSize(), 0u);

    // A refusing delegate: no file is made at all.
    f.delegate.refuse = true;
    EXPECT_EQ(f.writer.createFileForChannel(1, QStringLiteral("A"), f.root()), VIDEO_FILE_DISK_SPACE);
    EXPECT_FALSE(QFileInfo::exists(folderOf(f, QStringLiteral("1_A"))));
    f.delegate.refuse = false;

    Channel channel(1, QStringLiteral("A"), 0, 0, 0, 0, QString(), QString(), -1, nullptr);
    ASSERT_EQ(f.writer.createFileForChannel(&channel, f.root()), VIDEO_FILE_NO_ERR);
    EXPECT_EQ(f.writer.createFileForChannel(&channel, f.root()), VIDEO_FILE_ALREADY_OPENED);
    EXPECT_EQ(
        f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start), VIDEO_FILE_NO_ERR);
}

TEST(RecordFileWriter, DelegateIsAskedBeforeEveryDiskWriteAndCanRefuseAnAppend)
{
    WriterFixture f(RecordFileScheduled);
    ASSERT_EQ(f.writer.createFileForChannel(7, QStringLiteral("Gate"), f.root()), 0u);
    // Creation: one question without user info, then header and index with their lengths.
    ASSERT_EQ(f.delegate.notifications.size(), 3u);
    for (const Notification& n : f.delegate.notifications) {
        EXPECT_EQ(n.name, QStringLiteral("video data will write to disk notification"));
        EXPECT_EQ(n.object, &f.writer);
    }
    EXPECT_TRUE(f.delegate.notifications[0].userInfo.isEmpty());
    EXPECT_EQ(
        f.delegate.notifications[1].userInfo.value(QStringLiteral("video data length")).toULongLong(), 286u);
    EXPECT_EQ(f.delegate.notifications[2].userInfo.value(QStringLiteral("video data length")).toULongLong(),
        28808u);

    const QByteArray buffer = f.buffer(f.start, 3);
    f.delegate.refuse = true;
    EXPECT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start.addSecs(1)),
        VIDEO_FILE_DISK_SPACE);
    EXPECT_EQ(
        f.delegate.notifications.back().userInfo.value(QStringLiteral("video data length")).toULongLong(),
        std::uint64_t(buffer.size()));
    EXPECT_EQ(f.writer.fileSize(), kRecordFileDataOffset);
    EXPECT_FALSE(f.writer.beginDate().isValid());
    EXPECT_FALSE(f.writer.endDate().isValid());

    // The final rewrite is not put to the delegate: a refusing one cannot lose the file.
    f.delegate.refuse = false;
    ASSERT_EQ(
        f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start.addSecs(1)), 0u);
    f.delegate.refuse = true;
    const auto asked = f.delegate.notifications.size();
    EXPECT_EQ(f.writer.close(), VIDEO_FILE_NO_ERR);
    EXPECT_EQ(f.delegate.notifications.size(), asked);
}

TEST(RecordFileWriter, TimeLimitCountsFromTheFirstAppendThatSucceeded)
{
    WriterFixture f(RecordFileScheduled);
    ASSERT_EQ(f.writer.createFileForChannel(1, QStringLiteral("A"), f.root()), 0u);
    const QByteArray buffer = f.buffer(f.start, 1);

    // An append whose own begin already lies 900 s back is refused and sets no begin date.
    f.now = f.start.addSecs(900);
    EXPECT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start),
        VIDEO_FILE_BEYOND_CONSTRAINTS);
    EXPECT_FALSE(f.writer.beginDate().isValid());
    EXPECT_EQ(f.writer.fileSize(), kRecordFileDataOffset);

    const QDateTime begin = f.start.addSecs(10);
    f.now = begin;
    ASSERT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), begin, begin), 0u);
    EXPECT_EQ(f.writer.beginDate(), begin);

    f.now = begin.addMSecs(899900);
    EXPECT_EQ(
        f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.now, f.now), VIDEO_FILE_NO_ERR);
    f.now = begin.addSecs(900);
    const std::uint64_t size = f.writer.fileSize();
    EXPECT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.now, f.now),
        VIDEO_FILE_BEYOND_CONSTRAINTS);
    EXPECT_EQ(f.writer.fileSize(), size);
}

TEST(RecordFileWriter, SizeLimitIsComputedIn64Bits)
{
    struct Case {
        std::int32_t type;
        std::int32_t lengthMax;
        double interval;
        unsigned expected;
    };
    const Case cases[] = {
        { 2, 2048, 900.0, VIDEO_FILE_NO_ERR }, // 2 GiB: overflows 32-bit arithmetic
        { 2, 4096, 900.0, VIDEO_FILE_NO_ERR },
        { 2, 0, 900.0, VIDEO_FILE_BEYOND_CONSTRAINTS },
        { 3, 100, 0.0, VIDEO_FILE_BEYOND_CONSTRAINTS }, // size fine, time used up
        { 3, 0, 900.0, VIDEO_FILE_BEYOND_CONSTRAINTS },
        { 0, 0, 0.0, VIDEO_FILE_NO_ERR }, // no limit
        { 7, -1, -1.0, VIDEO_FILE_NO_ERR },
        // A span no date can hold sets no time limit (and is never turned into a bad integer).
        { 1, 100, std::numeric_limits<double>::infinity(), VIDEO_FILE_NO_ERR },
        { 1, 100, 1e300, VIDEO_FILE_NO_ERR },
        { 3, 100, std::numeric_limits<double>::quiet_NaN(), VIDEO_FILE_NO_ERR },
        { 1, 100, -1e300, VIDEO_FILE_BEYOND_CONSTRAINTS },
    };
    for (const Case& c : cases) {
        WriterFixture f(RecordFileScheduled);
        f.writer.setConstraint({ c.type, c.lengthMax, c.interval });
        ASSERT_EQ(f.writer.createFileForChannel(1, QStringLiteral("A"), f.root()), 0u);
        const QByteArray buffer = f.buffer(f.start, 1);
        EXPECT_EQ(
            f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start), c.expected)
            << "type " << c.type << " length_max " << c.lengthMax << " interval " << c.interval;
    }
}

TEST(RecordFileWriter, AppendWithoutValidDatesIsRefusedAndLeavesNoStrayFile)
{
    WriterFixture f(RecordFileScheduled);
    f.writer.setConstraint({ 0, 0, 0.0 }); // no limit: the dates alone decide
    ASSERT_EQ(f.writer.createFileForChannel(3, QStringLiteral("Yard"), f.root()), 0u);
    const QString folder = f.writer.path();
    const QByteArray buffer = f.buffer(f.start, 2);
    EXPECT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), QDateTime(), f.start),
        VIDEO_FILE_BAD_POINTER);
    EXPECT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, QDateTime()),
        VIDEO_FILE_BAD_POINTER);
    EXPECT_EQ(f.writer.fileSize(), kRecordFileDataOffset);
    EXPECT_FALSE(f.writer.beginDate().isValid());
    EXPECT_EQ(f.writer.close(), VIDEO_FILE_INVALID_END_DATE);

    // Dates dropped through the accessors: close keeps the blocks in the
    // placeholder instead of naming a file after nothing.
    ASSERT_EQ(f.writer.createFileForChannel(3, QStringLiteral("Yard"), f.root()), 0u);
    ASSERT_EQ(
        f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start.addSecs(1)), 0u);
    f.writer.setBeginDate(QDateTime());
    EXPECT_EQ(f.writer.close(), VIDEO_FILE_DISK_SPACE);
    EXPECT_EQ(filesIn(folder), QStringList { QStringLiteral("0__PlaceHolder") });
    EXPECT_EQ(readAll(folder + QStringLiteral("/0__PlaceHolder")).mid(29094), buffer);
}

TEST(RecordFileWriter, FullIndexRefusesFurtherAppends)
{
    WriterFixture f(RecordFileScheduled);
    f.writer.setConstraint({ 0, 0, 0.0 });
    ASSERT_EQ(f.writer.createFileForChannel(1, QStringLiteral("A"), f.root()), 0u);
    const QByteArray buffer = f.buffer(f.start, 1, 1);
    for (int i = 0; i < 3600; ++i)
        ASSERT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start), 0u) << i;
    EXPECT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start),
        VIDEO_FILE_BEYOND_CONSTRAINTS);
    const QString folder = f.writer.path();
    ASSERT_EQ(f.writer.close(), 0u);
    const QByteArray bytes = readAll(folder + QLatin1Char('/') + filesIn(folder).front());
    EXPECT_EQ(i32At(bytes, 290), 3600);
    EXPECT_EQ(u32At(bytes, 298 + 8 * 3599), std::uint32_t(29094 + 3599 * buffer.size()));
}

namespace {

// Appends `big` while the file may grow by 1000 bytes only: it is written in part, then fails.
unsigned appendBeyondTheFileSizeLimit(WriterFixture& f, const QByteArray& big)
{
    const FileSizeLimit limit(f.writer.fileSize() + 1000);
    EXPECT_TRUE(limit.isSet());
    return f.writer.writeFileWithBuffer(big.constData(), big.size(), f.start.addSecs(1), f.start.addSecs(2));
}

} // namespace

TEST(RecordFileWriter, PartialAppendIsCutBackToWhereItStarted)
{
    const struct {
        const char* what;
        std::function<unsigned(WriterFixture&, const QByteArray&)> append;
    } cases[] = {
        { "write fails part way", appendBeyondTheFileSizeLimit },
        { "delegate refuses",
            [](WriterFixture& f, const QByteArray& big) {
                f.delegate.refuse = true;
                const unsigned code = f.writer.writeFileWithBuffer(
                    big.constData(), big.size(), f.start.addSecs(1), f.start.addSecs(2));
                f.delegate.refuse = false;
                return code;
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriterFixture f(RecordFileScheduled);
        ASSERT_EQ(f.writer.createFileForChannel(1, QStringLiteral("A"), f.root()), 0u);
        const QString folder = f.writer.path();
        const QString placeholder = f.writer.placeholderPath();
        const QByteArray small = f.buffer(f.start, 1, 100);
        ASSERT_EQ(f.writer.writeFileWithBuffer(small.constData(), small.size(), f.start, f.start), 0u);
        const std::uint64_t before = f.writer.fileSize();

        EXPECT_EQ(c.append(f, f.buffer(f.start.addSecs(1), 1, 5000)), VIDEO_FILE_DISK_SPACE);

        // The file is closed under its final name, cut back to its last whole buffer.
        EXPECT_EQ(f.writer.fileSize(), 0u);
        EXPECT_TRUE(f.writer.placeholderPath().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(placeholder));
        const QStringList closed = filesIn(folder);
        ASSERT_EQ(closed.join(u' ').toStdString(), "0__2026-03-01_10-00-00___2026-03-01_10-00-01.kov");
        const QByteArray first = readAll(folder + QLatin1Char('/') + closed.front());
        EXPECT_EQ(first.size(), qsizetype(before));
        EXPECT_EQ(i32At(first, 4), first.size());
        EXPECT_EQ(i32At(first, 290), 1);
        EXPECT_EQ(first.mid(29094), small);

        // A later buffer that fits never lands behind the lost one: it needs a new file.
        const QDateTime later = f.start.addSecs(3);
        EXPECT_EQ(f.writer.writeFileWithBuffer(small.constData(), small.size(), later, later),
            VIDEO_FILE_NOT_CREATED);
        ASSERT_EQ(f.writer.createFileForChannel(1, QStringLiteral("A"), f.root()), 0u);
        ASSERT_EQ(f.writer.writeFileWithBuffer(small.constData(), small.size(), later, later), 0u);
        ASSERT_EQ(f.writer.close(), 0u);
        const QStringList names = filesIn(folder);
        ASSERT_EQ(names.size(), 2);
        const QByteArray second = readAll(folder + QLatin1Char('/') + names.back());
        EXPECT_EQ(i32At(second, 290), 1);
        EXPECT_EQ(second.mid(29094), small);
    }
}

TEST(RecordFileWriter, LongChannelNameIsCutAtAWholeCharacter)
{
    WriterFixture f(RecordFileScheduled);
    QString name;
    for (int i = 0; i < 125; ++i)
        name += QChar(0x00E9); // two bytes each: 250 bytes of UTF-8
    ASSERT_EQ(f.writer.createFileForChannel(9, name, f.root()), 0u);
    const QByteArray bytes = readAll(f.writer.placeholderPath());
    const QByteArray stored = bytes.mid(86, 200);
    const qsizetype length = stored.indexOf('\0');
    EXPECT_EQ(length, 198); // 99 whole characters; the 100th would end at byte 200
    EXPECT_EQ(stored.mid(length), QByteArray(200 - length, '\0'));

    const QByteArray buffer = f.buffer(f.start, 1);
    ASSERT_EQ(f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start), 0u);
    const QString folder = f.writer.path();
    ASSERT_EQ(f.writer.close(), 0u);
    VideoFileReader reader(folder + QLatin1Char('/') + filesIn(folder).front());
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.channelName(), name.left(99));
    EXPECT_EQ(reader.channel()->name, name.left(99));
    EXPECT_EQ(reader.channel()->uniqueId, 9);
}

TEST(RecordFileWriter, ChannelNameBecomesOneSafeFolderUnderTheRoot)
{
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("../../etc"), QStringLiteral("4_.._.._etc") },
        { QStringLiteral("a/b"), QStringLiteral("4_a_b") },
        { QStringLiteral(".."), QStringLiteral("4_..") },
        { QStringLiteral("tab\there\nnew"), QStringLiteral("4_tab_here_new") },
        { QStringLiteral("back\\slash"), QStringLiteral("4_back_slash") },
        { QStringLiteral("/"), QStringLiteral("4__") },
        { QStringLiteral("Front Door"), QStringLiteral("4_Front Door") },
    };
    for (const auto& [name, component] : cases) {
        WriterFixture f(RecordFileManual);
        EXPECT_EQ(RecordFilePaths::channelFolderName(4, name), component);
        ASSERT_EQ(f.writer.createFileForChannel(4, name, f.root()), 0u) << name.toStdString();
        const QFileInfo placeholder(f.writer.placeholderPath());
        EXPECT_EQ(placeholder.absoluteDir().absolutePath(), QDir(f.root()).absoluteFilePath(component));
        EXPECT_EQ(QDir(f.root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { component });
        EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("com.kov.client.recordings") });
    }
}

TEST(RecordFileWriter, RenameAtCloseIsCheckedAndNeverReplacesAFile)
{
    WriterFixture f(RecordFileManual);
    const QByteArray buffer = f.buffer(f.start, 2);
    const QString folder = folderOf(f, QStringLiteral("2_Lobby"));
    const QString finalName = QStringLiteral("1__2026-03-01_10-00-00___2026-03-01_10-00-01.kov");

    // A file of the same name already there stays as it is; the new one takes "-1".
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeAll(folder + QLatin1Char('/') + finalName, "earlier"));
    ASSERT_EQ(f.writer.createFileForChannel(2, QStringLiteral("Lobby"), f.root()), 0u);
    ASSERT_EQ(
        f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start.addSecs(1)), 0u);
    ASSERT_EQ(f.writer.close(), 0u);
    EXPECT_EQ(readAll(folder + QLatin1Char('/') + finalName), QByteArray("earlier"));
    EXPECT_EQ(
        readAll(folder + QStringLiteral("/1__2026-03-01_10-00-00___2026-03-01_10-00-01-1.kov")).mid(29094),
        buffer);

    // The folder vanished under the open file: the rename fails and says so.
    ASSERT_EQ(f.writer.createFileForChannel(2, QStringLiteral("Lobby"), f.root()), 0u);
    ASSERT_EQ(
        f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), f.start, f.start.addSecs(1)), 0u);
    const QString moved = f.dir.path() + QStringLiteral("/moved");
    ASSERT_TRUE(QDir().rename(folder, moved));
    EXPECT_EQ(f.writer.close(), VIDEO_FILE_DISK_SPACE);
    // The blocks are still there, in the placeholder, with their final header.
    const QByteArray kept = readAll(moved + QStringLiteral("/1__PlaceHolder"));
    EXPECT_EQ(kept.mid(29094), buffer);
    EXPECT_EQ(i32At(kept, 290), 1);
}
