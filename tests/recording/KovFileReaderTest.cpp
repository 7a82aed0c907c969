// The reader of recording files: block moments, seeking by date, and files
// that are truncated or hostile.

#include "tests/recording/RecordFileFixture.h"

#include "core/model/Channel.h"
#include "libplay/recording/file/VideoFileReader.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace recordfiletest;

namespace {

// A closed file of three buffers, four video blocks each, 40 ms apart, the
// buffers one second apart; the blocks' payload size grows with their number.
class KovFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override { path = makeFile(f); }

    // Takes the fixture as an argument so that a test can set another boot time first and still
    // get the same twelve blocks. The folder is listed after close(), when the file is complete.
    static QString makeFile(WriterFixture& f)
    {
        EXPECT_EQ(f.writer.createFileForChannel(12, QStringLiteral("Garage"), f.root()), 0u);
        for (int b = 0; b < 3; ++b) {
            std::vector<Block> blocks;
            const QDateTime begin = f.start.addSecs(b);
            for (int i = 0; i < 4; ++i) {
                const int n = b * 4 + i;
                // Block n holds 10 + n times the letter 'A' + n, so a payload names its block: b =
                // 1 and i = 2 give n = 6, sixteen times 'G', at 1.080 s. Blocks 1, 5 and 9 are
                // audio.
                blocks.push_back({ i == 1 ? FILE_FRAME_AUDIO : FILE_FRAME_VIDEO,
                    f.msSinceBoot(begin.addMSecs(40 * i)), QByteArray(10 + n, char('A' + n)) });
            }
            const QByteArray buffer = packBlocks(blocks);
            EXPECT_EQ(
                f.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), begin, begin.addMSecs(120)),
                0u);
        }
        const QString folder = f.writer.path();
        EXPECT_EQ(f.writer.close(), 0u);
        return folder + QLatin1Char('/') + filesIn(folder).front();
    }

    struct Read {
        std::uint64_t length;
        int type;
        double time;
        QByteArray payload;
    };
    // Reads until the first 0. The reader returns 0 at the end of the file, but also in front of a
    // damaged block or one larger than the buffer, so the number of blocks tells how far it got.
    // Payloads are copied out because the next turn overwrites the buffer.
    static std::vector<Read> readAllBlocks(VideoFileReader& reader, std::uint64_t bufferSize = 1 << 20)
    {
        std::vector<Read> out;
        std::vector<char> buffer(bufferSize);
        for (;;) {
            int type = -1;
            double time = 0;
            const std::uint64_t n = reader.read(buffer.data(), buffer.size(), &type, &time);
            if (n == 0)
                return out;
            out.push_back({ n, type, time, QByteArray(buffer.data(), qsizetype(n)) });
        }
    }
    double startSeconds() const { return double(f.start.toMSecsSinceEpoch()) / 1000.0; }

    WriterFixture f { RecordFileManual };
    QString path;
};

} // namespace

TEST_F(KovFileReaderTest, ReadsHeaderFieldsOnlyWhileOpen)
{
    VideoFileReader reader(path);
    // Without an open file the reader answers with an invalid date, type 0 and no channel; the
    // same holds for the dates after close().
    EXPECT_FALSE(reader.begin().isValid());
    EXPECT_EQ(reader.type(), 0);
    EXPECT_EQ(reader.channel(), nullptr);
    int type = 0;
    double time = 0;
    char buffer[64];
    EXPECT_EQ(reader.read(buffer, sizeof buffer, &type, &time), 0u);

    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.begin(), f.start);
    // The end is the last buffer's end date: the third buffer begins at 2 s and its last block
    // lies 3 * 40 ms later.
    EXPECT_EQ(reader.end(), f.start.addSecs(2).addMSecs(120));
    EXPECT_EQ(reader.type(), RecordFileManual);
    const auto channel = reader.channel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->uniqueId, 12);
    EXPECT_EQ(channel->name, QStringLiteral("Garage"));
    // The channel is made from the id and name given to the writer. No device stands behind it, so
    // the weak pointer is empty.
    EXPECT_EQ(channel->patrolGroupId, -1);
    EXPECT_EQ(channel->device.lock(), nullptr);
    reader.close();
    EXPECT_FALSE(reader.end().isValid());
    EXPECT_EQ(VideoFileReader().open(), false); // no path
}

TEST_F(KovFileReaderTest, BlocksCarryTheirTypeAndMomentInOrder)
{
    VideoFileReader reader(path);
    ASSERT_TRUE(reader.open());
    const auto blocks = readAllBlocks(reader);
    ASSERT_EQ(blocks.size(), 12u);
    for (int n = 0; n < 12; ++n) {
        const int b = n / 4;
        const int i = n % 4;
        EXPECT_EQ(blocks[n].payload, QByteArray(10 + n, char('A' + n))) << n;
        EXPECT_EQ(blocks[n].type, i == 1 ? FILE_FRAME_AUDIO : FILE_FRAME_VIDEO) << n;
        // At this size a double steps by about 0.24 microseconds, so the seconds need a tolerance;
        // 1e-6 still tells milliseconds apart.
        EXPECT_NEAR(blocks[n].time, startSeconds() + b + 0.040 * i, 1e-6) << n;
    }
}

TEST_F(KovFileReaderTest, MomentsGrowAcrossAWrapOfTheMillisecondCounter)
{
    // Boot time chosen so that the counter passes 2^32 - 1 inside the second buffer.
    WriterFixture g(RecordFileManual);
    // Puts the counter 1020 below its maximum at the start, so one second later it stands 20
    // below. Block 4 thus carries 4294967275 and block 5, 40 ms later, carries 19. Taken as they
    // stand, these would place block 5 about 49.7 days before block 4.
    g.boot = g.start.addMSecs(-(qint64(std::numeric_limits<std::uint32_t>::max()) - 1020));
    ASSERT_EQ(g.msSinceBoot(g.start.addSecs(1)), std::numeric_limits<std::uint32_t>::max() - 20);
    const QString wrapped = makeFile(g);
    VideoFileReader reader(wrapped);
    ASSERT_TRUE(reader.open());
    const auto blocks = readAllBlocks(reader);
    ASSERT_EQ(blocks.size(), 12u);
    for (std::size_t n = 1; n < blocks.size(); ++n)
        EXPECT_GT(blocks[n].time, blocks[n - 1].time) << n;
    EXPECT_NEAR(blocks.back().time, startSeconds() + 2.120, 1e-6);
}

TEST_F(KovFileReaderTest, WholeBlockReadsGiveHeaderAndPayload)
{
    VideoFileReader reader(path);
    ASSERT_TRUE(reader.open());
    char small[8];
    // Eight bytes cannot hold even the nine-byte block header. The failed read must not move the
    // reader, as the next one still gets the first block.
    EXPECT_EQ(reader.read(small, sizeof small), 0u);
    char buffer[64];
    // Without the type and time arguments read() gives the block as stored, header first, so the
    // buffer needs nine bytes more than the payload.
    ASSERT_EQ(reader.read(buffer, sizeof buffer), 9u + 10u);
    const QByteArray block(buffer, 19);
    EXPECT_EQ(block.left(9),
        packBlocks({ { FILE_FRAME_VIDEO, f.msSinceBoot(f.start), QByteArray(10, 'A') } }).left(9));
    EXPECT_EQ(block.mid(9), QByteArray(10, 'A'));
    EXPECT_EQ(reader.read(buffer, 9 + 10), 0u); // the next payload is 11 bytes
}

TEST_F(KovFileReaderTest, ABufferSmallerThanTheBlockReadsAsTheEnd)
{
    VideoFileReader reader(path);
    ASSERT_TRUE(reader.open());
    char buffer[9];
    int type = -1;
    double time = 0;
    EXPECT_EQ(reader.read(buffer, sizeof buffer, &type, &time), 0u); // first payload is 10 bytes
    // A refused read leaves the caller's type as it was.
    EXPECT_EQ(type, -1);
    // The reader stays in front of that block: a large enough buffer reads it, and all after it.
    const auto blocks = readAllBlocks(reader);
    ASSERT_EQ(blocks.size(), 12u);
    EXPECT_EQ(blocks.front().payload, QByteArray(10, 'A'));
}

TEST_F(KovFileReaderTest, SeekPlacesAtTheFirstBlockAtOrAfterTheDate)
{
    struct Case {
        const char* what;
        QDateTime date;
        int firstBlock;
    };
    // `firstBlock` is the block expected next, 12 meaning none. 50 ms lies between block 1 at 40
    // ms and block 2 at 80 ms, so 2; 1040 ms is exactly block 5, which is not skipped; 1500 ms
    // lies behind block 7 at 1120 ms, so reading goes on with block 8 in the next buffer.
    const Case cases[] = {
        { "no date", QDateTime(), 0 },
        { "before the start", f.start.addSecs(-30), 0 },
        { "at the start", f.start, 0 },
        { "inside the first buffer", f.start.addMSecs(50), 2 },
        { "on a block of the second buffer", f.start.addMSecs(1040), 5 },
        { "between buffers", f.start.addMSecs(1500), 8 },
        { "on the last block", f.start.addSecs(2).addMSecs(120), 11 },
        { "just after the last block", f.start.addSecs(2).addMSecs(121), 12 },
        { "long after the last block", f.start.addSecs(60), 12 },
    };
    for (const Case& c : cases) {
        VideoFileReader reader(path);
        ASSERT_TRUE(reader.open());
        reader.seekWithDate(c.date);
        const auto blocks = readAllBlocks(reader);
        // A seek past the last block is the end: nothing is read again.
        EXPECT_EQ(blocks.size(), std::size_t(12 - c.firstBlock)) << c.what;
        EXPECT_EQ(reader.position(), std::uint64_t(QFileInfo(path).size())) << c.what;
        if (!blocks.empty()) {
            EXPECT_EQ(blocks.front().payload, QByteArray(10 + c.firstBlock, char('A' + c.firstBlock)))
                << c.what;
        }
    }
}

// Offsets of the file's blocks: block n of buffer b has payload 10 + 4b + i.
qsizetype blockOffset(int n)
{
    // Blocks begin behind the index: its 3600 entries of 8 bytes start at 294, and 294 + 28800 =
    // 29094. Each block adds its nine-byte header and its payload, so block 4 lies at 29094 + 4 *
    // 19 + 0 + 1 + 2 + 3 = 29176.
    qsizetype at = 29094;
    for (int k = 0; k < n; ++k)
        at += 9 + 10 + k;
    return at;
}

TEST_F(KovFileReaderTest, IndexEntriesThatStartNoBlockArePassedOver)
{
    const QByteArray good = readAll(path);
    // Confirms the layout the cases build on: entry k keeps its block offset at 298 + 8 * k.
    ASSERT_EQ(u32At(good, 298 + 8), std::uint32_t(blockOffset(4))); // entry 1: the second buffer
    const auto withEntry = [&](int entry, std::uint32_t offset) {
        QByteArray bytes = good;
        putI32(bytes, 298 + 8 * entry, std::int32_t(offset));
        return bytes;
    };
    // A block inside the second buffer's first payload that looks whole, followed by payload bytes.
    const auto withFakeBlock = [&] {
        // Block 4 has 14 payload bytes. The false header takes nine and announces one, so it fits
        // into the file, but the step after it lands on payload bytes instead of a header.
        // Checking just the block an entry points to is therefore not enough to refuse it.
        QByteArray bytes = withEntry(1, std::uint32_t(blockOffset(4) + 9));
        bytes.replace(blockOffset(4) + 9, 9,
            packBlocks({ { FILE_FRAME_VIDEO, f.msSinceBoot(f.start.addMSecs(1000)), QByteArray(1, 'x') } })
                .left(9));
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QDateTime seek;
        int firstBlock;
    };
    // A wrong entry can lose blocks: if entry 1 points to block 8, starting there for 1040 ms
    // would skip blocks 5 to 7. The seek must find the same block as with an undamaged index; 2050
    // ms, for instance, lies between block 9 at 2040 ms and block 10 at 2080 ms.
    const Case cases[] = {
        { "entry inside a block", withEntry(1, std::uint32_t(blockOffset(4) + 3)), f.start.addMSecs(1040),
            5 },
        { "entry inside a payload", withEntry(1, std::uint32_t(blockOffset(5) + 12)), f.start.addMSecs(1040),
            5 },
        { "entry on a later block", withEntry(1, std::uint32_t(blockOffset(8))), f.start.addMSecs(1040), 5 },
        { "entry behind a later one", withEntry(1, std::uint32_t(blockOffset(0))), f.start.addMSecs(1500),
            8 },
        { "entry beyond the file", withEntry(2, 0x7FFFFFF0u), f.start.addMSecs(2050), 10 },
        { "entry on a block-like payload", withFakeBlock(), f.start.addMSecs(1040), 5 },
        { "last entry inside a block, seek past the end", withEntry(2, std::uint32_t(blockOffset(9) + 1)),
            f.start.addSecs(60), 12 },
    };
    for (const Case& c : cases) {
        const QString damaged = f.dir.path() + QStringLiteral("/damaged.kov");
        ASSERT_TRUE(writeAll(damaged, c.bytes)) << c.what;
        VideoFileReader reader(damaged);
        ASSERT_TRUE(reader.open()) << c.what;
        reader.seekWithDate(c.seek);
        const auto blocks = readAllBlocks(reader);
        // The blocks from the first at or after the date on, every later one included.
        EXPECT_EQ(blocks.size(), std::size_t(12 - c.firstBlock)) << c.what;
        if (!blocks.empty()) {
            EXPECT_EQ(blocks.front().payload.left(1), QByteArray(1, char('A' + c.firstBlock))) << c.what;
        }
    }
}

TEST_F(KovFileReaderTest, AFileWithoutIndexEntriesReadsFromItsFirstBlock)
{
    // A placeholder that was never closed: its index is empty.
    QByteArray bytes = readAll(path);
    // Sets the entry count at 290 to zero. The entries' bytes are still in the file but must not
    // be used.
    putI32(bytes, 290, 0);
    const QString unindexed = f.dir.path() + QStringLiteral("/unindexed.kov");
    ASSERT_TRUE(writeAll(unindexed, bytes));

    VideoFileReader reader(unindexed);
    ASSERT_TRUE(reader.open());
    const auto blocks = readAllBlocks(reader);
    ASSERT_EQ(blocks.size(), 12u);
    EXPECT_EQ(blocks.front().payload, QByteArray(10, 'A'));
    EXPECT_NEAR(blocks.front().time, startSeconds(), 1e-6);
    EXPECT_NEAR(blocks.back().time, startSeconds() + 2.120, 1e-6);

    // The reader stands at the end by now, so the seek also has to go back, without an index to
    // help. From block 5 on, 12 - 5 = 7 blocks remain.
    reader.seekWithDate(f.start.addMSecs(1040));
    EXPECT_EQ(readAllBlocks(reader).size(), 7u);
}

TEST_F(KovFileReaderTest, TruncatedAndHostileFilesReadAsEmptyOrEndEarly)
{
    const QByteArray good = readAll(path);
    ASSERT_GT(good.size(), 29094);
    const qsizetype firstBlock = 29094;
    const qsizetype secondBlock = firstBlock + 9 + 10;

    struct Case {
        const char* what;
        std::function<QByteArray()> make;
        bool opens;
        std::size_t blocks;
    };
    const auto patchedI32 = [&](qsizetype offset, std::int32_t value) {
        QByteArray bytes = good;
        putI32(bytes, offset, value);
        return bytes;
    };
    // `blocks` counts what can be read before the damage: one if the second block is spoilt.
    // secondBlock + 5 is the length, the last four bytes of the block header. A length of -9
    // cancels the header's nine bytes, so a reader adding both would stay at the same block for
    // ever. Damaged index entries cost no block.
    const Case cases[] = {
        { "empty file", [] { return QByteArray(); }, false, 0 },
        { "header only", [&] { return good.left(286); }, false, 0 },
        { "index cut short", [&] { return good.left(29093); }, false, 0 },
        { "index size not 3600", [&] { return patchedI32(286, 3601); }, false, 0 },
        { "negative count", [&] { return patchedI32(290, -1); }, false, 0 },
        { "count beyond the index", [&] { return patchedI32(290, 3601); }, false, 0 },
        { "no blocks at all", [&] { return good.left(29094); }, true, 0 },
        { "torn block header", [&] { return good.left(firstBlock + 5); }, true, 0 },
        { "payload cut short", [&] { return good.left(secondBlock + 9 + 4); }, true, 1 },
        { "block length beyond the file", [&] { return patchedI32(secondBlock + 5, 0x7FFFFFFF); }, true, 1 },
        { "negative block length", [&] { return patchedI32(secondBlock + 5, -20); }, true, 1 },
        { "zero block length", [&] { return patchedI32(secondBlock + 5, 0); }, true, 1 },
        { "block length wrapping the offset", [&] { return patchedI32(secondBlock + 5, -9); }, true, 1 },
        { "index entry beyond the file", [&] { return patchedI32(298, 0x7FFFFFF0); }, true, 12 },
        { "index entry inside the header", [&] { return patchedI32(298 + 8, 3); }, true, 12 },
        { "start time not a number",
            [&] {
                QByteArray bytes = good;
                // Makes the little-endian double at offset 14 a NaN. No usable start date comes
                // from it, yet the blocks must still be readable.
                bytes.replace(14, 8, QByteArray::fromHex("000000000000f87f"));
                return bytes;
            },
            true, 12 },
    };
    for (const Case& c : cases) {
        const QString hostile = f.dir.path() + QStringLiteral("/hostile.kov");
        ASSERT_TRUE(writeAll(hostile, c.make())) << c.what;
        VideoFileReader reader(hostile);
        EXPECT_EQ(reader.open(), c.opens) << c.what;
        // The seeks also run where open() failed and must do no harm there. The second one,
        // without a date, goes back to the first block, so the count does not depend on where the
        // first one ended.
        reader.seekWithDate(f.start.addMSecs(1500));
        reader.seekWithDate(QDateTime());
        EXPECT_EQ(readAllBlocks(reader).size(), c.blocks) << c.what;
        // A buffer of exactly the largest payload, so that any overrun shows under the sanitizer.
        VideoFileReader again(hostile);
        again.open();
        std::vector<char> tight(21);
        int type = 0;
        double time = 0;
        while (again.read(tight.data(), tight.size(), &type, &time) != 0) { }
    }
}

TEST_F(KovFileReaderTest, ASeekIntoTheMissingPartOfATruncatedFileStopsWhereTheBlocksEnd)
{
    // Three hundred buffers of four blocks, one a second, each with its index entry;
    // the file breaks off inside the third block of buffer 200, as a recording cut
    // short by a crash. Every walk from an entry after the break fails there.
    WriterFixture g(RecordFileManual);
    ASSERT_EQ(g.writer.createFileForChannel(3, QStringLiteral("Yard"), g.root()), 0u);
    constexpr int kBuffers = 300;
    for (int b = 0; b < kBuffers; ++b) {
        const QDateTime begin = g.start.addSecs(b);
        const QByteArray buffer = g.buffer(begin, 4);
        ASSERT_EQ(
            g.writer.writeFileWithBuffer(buffer.constData(), buffer.size(), begin, begin.addMSecs(120)), 0u);
    }
    const QString folder = g.writer.path();
    ASSERT_EQ(g.writer.close(), 0u);
    const QByteArray whole = readAll(folder + QLatin1Char('/') + filesIn(folder).front());
    constexpr qsizetype kBlock = 9 + 100;
    const auto bufferAt = [](int b) { return qsizetype(29094) + 4 * kBlock * b; };
    ASSERT_EQ(whole.size(), bufferAt(kBuffers));
    // The cut below keeps 50 of this block's 109 bytes: the header and 41 payload bytes. Index
    // entries 201 to 299 then point behind the end of the file.
    const qsizetype torn = bufferAt(200) + 2 * kBlock;
    const QString truncated = g.dir.path() + QStringLiteral("/truncated.kov");
    ASSERT_TRUE(writeAll(truncated, whole.left(torn + 50)));

    struct Case {
        const char* what;
        QDateTime date;
        qsizetype position;
        std::size_t blocks;
    };
    // The first count is three blocks left in buffer 100, four in each of the 99 buffers 101 to
    // 199 and two whole ones in buffer 200, 401 together. The other dates lie at or behind the
    // break, so the seek must stop in front of the torn block, at 29094 + 87200 + 218 = 116512,
    // not at the end of the file.
    const Case cases[] = {
        { "before the break", g.start.addSecs(100).addMSecs(40), bufferAt(100) + kBlock, 3 + 99 * 4 + 2 },
        { "on the torn block", g.start.addSecs(200).addMSecs(80), torn, 0 },
        { "in the missing part", g.start.addSecs(250), torn, 0 },
        { "past the recorded end", g.start.addSecs(kBuffers + 60), torn, 0 },
    };
    for (const Case& c : cases) {
        VideoFileReader reader(truncated);
        ASSERT_TRUE(reader.open()) << c.what;
        reader.seekWithDate(c.date);
        EXPECT_EQ(reader.position(), std::uint64_t(c.position)) << c.what;
        EXPECT_EQ(readAllBlocks(reader).size(), c.blocks) << c.what;
    }
}
