// The channel recorder: frames packed into 1 MiB buffers on its writer thread,
// one file per active kind, rotation at the writers' limits, the last buffer
// kept at stop, and the disk guard.

#include "tests/recording/RecordCenterFixture.h"
#include "tests/recording/RecordFileFixture.h"

#include "libplay/recording/DiskManager.h"
#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/RecordFileTime.h"

#include "core/model/Channel.h"
#include "platform/host/HostStatistics.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

using namespace rectest;

namespace {

// Drives a real VideoRecorder with a test clock and a settable disk usage, then reads the files
// back and compares their blocks with the frames given. The fixture builds the recorder in a
// temporary folder; a recording test starts one or more kinds, pushes frames through feed(),
// stops, and lists what lies under root(). The letter filling a frame follows from its number, so
// fill() and expectedFill() show lost, repeated or swapped frames as a string difference. Frame
// counts sit around kFramesPerBuffer, because a buffer goes to the file when the next frame no
// longer fits or when a kind stops. VideoBuffer's own bounds are checked without a recorder.
constexpr int kFrameSize = 64 * 1024;
// Whole 64 KiB frames (with their 9-byte block headers) that fit in one buffer.
constexpr int kFramesPerBuffer
    = int(VideoRecorder::kBufferCapacity / (kFrameSize + kRecordFileBlockHeadSize));

class VideoRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes the framework skip the test body, so no test runs with
        // an invalid folder or a null recorder.
        ASSERT_TRUE(m_folder.isValid());
        KOVRecordSetting rs(m_folder.path() + QStringLiteral("/kov.ini"));
        rs.setRecordingPathName(m_folder.path() + QStringLiteral("/rec"));
        recorder = makeRecorder(5, QStringLiteral("Door"), rs);
    }

    // The clock and the probe reach into the fixture through the callbacks set here, so a recorder
    // made by this method must not outlive the fixture. Tests that need another channel name call
    // it again with their own settings.
    std::unique_ptr<VideoRecorder> makeRecorder(int id, const QString& name, const KOVRecordSetting& rs)
    {
        Channel channel;
        channel.uniqueId = id;
        channel.name = name;
        auto r = std::make_unique<VideoRecorder>(channel, rs);
        r->setClock(clock.function());
        r->setDiskUsageProbe([this](const QString&) { return usage.load(); });
        r->setWakeThreshold(0); // every frame wakes the writer: feed() waits for each
        return r;
    }

    QString root() const { return RecordFilePaths::rootFolder(m_folder.path() + QStringLiteral("/rec")); }

    // Feeds frames one by one, each after the writer thread took the one before,
    // so that none is dropped; frame i is filled with 'a' + i % 26.
    void feed(VideoRecorder& r, int count, int size = kFrameSize, int first = 0)
    {
        // The frame number runs from first, not from zero, so a later call can continue the
        // letters of an earlier one: after 15 frames, first = 15 goes on with 'p'. An ASSERT
        // failing in here leaves only feed(), and the calling test goes on.
        for (int i = first; i < first + count; ++i) {
            r.inputData(frame(size, char('a' + i % 26)).constData(), size, kVideo);
            ASSERT_TRUE(kovtest::waitUntil([&] { return r.queuedFrames() == 0; }));
        }
    }

    // Reduces each block to the first byte of its payload, which is enough because frame() fills a
    // frame with one letter. An empty payload becomes '?', a character expectedFill() cannot
    // produce.
    static QString fill(const std::vector<ReadBlock>& blocks)
    {
        QString out;
        for (const auto& b : blocks)
            out += QChar(b.payload.isEmpty() ? '?' : b.payload.front());
        return out;
    }
    // Must use the same letter formula as feed(). The letters repeat after 26 frames, so frame 26
    // is 'a' again; a loss of exactly 26 frames shows in the length of the string, not in its
    // letters.
    static QString expectedFill(int first, int count)
    {
        QString out;
        for (int i = first; i < first + count; ++i)
            out += QChar('a' + i % 26);
        return out;
    }

    QTemporaryDir m_folder;
    TestClock clock;
    // Atomic because the recorder's probe may read it on the writer thread while a test changes
    // it.
    std::atomic<double> usage { 10.0 };
    // Declared last so that it is destroyed first: its callbacks refer to the clock and usage
    // above, which have to be alive until the recorder is gone.
    std::unique_ptr<VideoRecorder> recorder;
};

TEST_F(VideoRecorderTest, ManualRecordingOfTwoAndAHalfMebibytesFillsOneFileWithThreeBuffers)
{
    recorder->start(RecordTypeManual);
    feed(*recorder, 2 * kFramesPerBuffer);
    // Two full buffers went to the placeholder; nothing carries a final name yet.
    EXPECT_TRUE(filesEndingWith(root(), QStringLiteral(".kov")).isEmpty());
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/5_Door/1__PlaceHolder")));
    // The frame number continues at 30, so the letters run on across the two calls and the file
    // can be compared with one unbroken sequence.
    feed(*recorder, 10, kFrameSize, 2 * kFramesPerBuffer);
    recorder->stop(RecordTypeManual);
    EXPECT_FALSE(recorder->isRecording(RecordTypeAll));

    const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(files.size(), 1);
    const QFileInfo info(files.front());
    EXPECT_EQ(info.dir().dirName(), QStringLiteral("5_Door"));
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("1__")));
    const int frames = 2 * kFramesPerBuffer + 10;
    // A block takes 65536 + 9 = 65545 bytes, and 15 of them, 983175 bytes, fit in a 1048576-byte
    // buffer. The 40 frames therefore add 2621800 bytes after the data offset; the unused tail of
    // a buffer is not written.
    EXPECT_EQ(info.size(), qint64(kRecordFileDataOffset) + qint64(frames) * (kFrameSize + 9));

    const QByteArray bytes = recordfiletest::readAll(files.front());
    EXPECT_EQ(recordfiletest::i32At(bytes, 290), 3); // index Count: one entry per buffer
    // Index entries are 8 bytes apart, each with a time followed by a file offset: the first entry
    // has them at 294 and 298, the second at 302 and 306. The second offset is the first plus the
    // 983175 bytes of one full buffer.
    EXPECT_EQ(recordfiletest::u32At(bytes, 298), kRecordFileDataOffset);
    EXPECT_EQ(recordfiletest::u32At(bytes, 306), kRecordFileDataOffset + kFramesPerBuffer * (kFrameSize + 9));
    const auto blocks = readBlocks(files.front());
    ASSERT_EQ(int(blocks.size()), frames);
    EXPECT_EQ(fill(blocks), expectedFill(0, frames));
    EXPECT_EQ(blocks.front().type, FILE_FRAME_VIDEO);
}

TEST_F(VideoRecorderTest, OnlyVideoAndAudioFramesWithBytesAreRecorded)
{
    recorder->start(RecordTypeManual);
    const QByteArray bytes = frame(100, 'v');
    // The three unusable inputs come before the good ones, so a frame accepted by mistake would
    // show up as an extra block ahead of the video frame.
    recorder->inputData(bytes.constData(), 100, 3); // not a stream frame type
    recorder->inputData(bytes.constData(), 0, kVideo);
    recorder->inputData(nullptr, 100, kVideo);
    recorder->inputData(bytes.constData(), 100, kVideo);
    // The temporary frame dies at the end of this statement, while its bytes may still be waiting
    // for the writer. The recorder therefore has to keep its own copy, which the payload
    // comparison below confirms.
    recorder->inputData(frame(50, 'p').constData(), 50, kAudio);
    ASSERT_TRUE(kovtest::waitUntil([&] { return recorder->queuedFrames() == 0; }));
    recorder->stop(RecordTypeManual);

    const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(files.size(), 1);
    const auto blocks = readBlocks(files.front());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].type, FILE_FRAME_VIDEO);
    EXPECT_EQ(blocks[0].payload, bytes);
    EXPECT_EQ(blocks[1].type, FILE_FRAME_AUDIO);
    EXPECT_EQ(blocks[1].payload, frame(50, 'p'));
}

TEST_F(VideoRecorderTest, ShortRecordingsOfEveryKindAreKeptAtStop)
{
    // Nothing fills a buffer: every kind's file is made by the stop itself.
    recorder->start(RecordTypeAll);
    // Three blocks of 1009 bytes come to 3027 bytes, far below the capacity of a buffer.
    feed(*recorder, 3, 1000);
    recorder->stop(RecordTypeAll);

    const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(files.size(), 3);
    // Indexing by kind relies on the file list being ordered by name, since the names begin with
    // 0__, 1__ and 2__. The size check above must stay fatal, or the index could run past the
    // list.
    for (int kind = 0; kind < 3; ++kind) {
        const QString name = QFileInfo(files[kind]).fileName();
        EXPECT_TRUE(name.startsWith(QString::number(kind) + QStringLiteral("__"))) << name.toStdString();
        EXPECT_EQ(fill(readBlocks(files[kind])), expectedFill(0, 3));
    }
    EXPECT_TRUE(filesEndingWith(root(), QStringLiteral("PlaceHolder")).isEmpty());
}

TEST_F(VideoRecorderTest, StoppingOneKindClosesOnlyItsFile)
{
    recorder->start(RecordTypeScheduled | RecordTypeAlarm);
    // Twenty frames: the first 15 fill a buffer that goes to both kinds, and 5 remain in the next
    // one. Stopping the alarm kind must write those 5 to its file without taking them from the
    // scheduled kind, whose file is still a placeholder.
    feed(*recorder, kFramesPerBuffer + 5);
    recorder->stop(RecordTypeAlarm);
    EXPECT_TRUE(recorder->isRecording(RecordTypeScheduled));
    EXPECT_FALSE(recorder->isRecording(RecordTypeAlarm));
    const QStringList alarm = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(alarm.size(), 1);
    EXPECT_TRUE(QFileInfo(alarm.front()).fileName().startsWith(QStringLiteral("2__")));
    EXPECT_EQ(fill(readBlocks(alarm.front())), expectedFill(0, kFramesPerBuffer + 5));
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/5_Door/0__PlaceHolder")));

    // The partly filled buffer stays for the scheduled kind.
    feed(*recorder, 5, kFrameSize, kFramesPerBuffer + 5);
    recorder->stop(RecordTypeScheduled);
    QStringList scheduled = filesEndingWith(root(), QStringLiteral(".kov"));
    // Both kinds write into the same channel folder, so the alarm file found earlier is taken out
    // to leave the scheduled one. That file must hold 25 frames, with the 5 shared ones exactly
    // once.
    scheduled.removeAll(alarm.front());
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_EQ(fill(readBlocks(scheduled.front())), expectedFill(0, kFramesPerBuffer + 10));
}

TEST_F(VideoRecorderTest, IsRecordingAnswersForAnyKindOfTheMask)
{
    struct Case {
        unsigned mask;
        bool expected;
    };
    recorder->start(RecordTypeManual);
    // One active kind within the mask is enough for true, so RecordTypeAll matches while only the
    // manual kind runs. The mask of the two idle kinds shows that false needs all of its kinds to
    // be idle.
    for (const Case c : { Case { RecordTypeManual, true }, Case { RecordTypeAll, true },
             Case { RecordTypeScheduled, false }, Case { RecordTypeAlarm | RecordTypeScheduled, false } })
        EXPECT_EQ(recorder->isRecording(c.mask), c.expected) << c.mask;
    recorder->stop(RecordTypeManual);
    EXPECT_FALSE(recorder->isRecording(RecordTypeManual));
    EXPECT_FALSE(recorder->isRecording(RecordTypeAll));
}

TEST_F(VideoRecorderTest, FilesRotateAtTheSizeAndTimeLimits)
{
    struct Case {
        const char* name;
        TAG_VIDEO_FILE_CONSTRAINT constraint;
        double secondsBetweenBuffers;
        int expectedFiles;
    };
    // Each case sends three full buffers. With "size", the first buffer's 983175 bytes stay below
    // the limit, so the second joins it and the third opens a new file. With "time", the
    // 901-second gaps exceed 900, giving one file per buffer. With "none", both limits are passed
    // and still a single file results.
    const Case cases[] = {
        // 1 MiB: a file takes two buffers (its size is below the limit before the second).
        { "size", { 2, 1, 900.0 }, 1.0, 2 },
        { "time", { 1, 100, 900.0 }, 901.0, 3 },
        { "none", { 0, 1, 1.0 }, 901.0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one recorder and one folder, so the files of the case before must go or
        // they would be counted again.
        QDir(root()).removeRecursively();
        recorder->withWriter(RecordFileScheduled, [&](VideoFileWriter& w) { w.setConstraint(c.constraint); });
        recorder->start(RecordTypeScheduled);
        for (int b = 0; b < 3; ++b) {
            feed(*recorder, kFramesPerBuffer, kFrameSize, b * kFramesPerBuffer);
            clock.advanceSeconds(c.secondsBetweenBuffers);
        }
        recorder->stop(RecordTypeScheduled);
        const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
        EXPECT_EQ(files.size(), c.expectedFiles);
        QString all;
        // Joining the files in list order gives the recorded sequence only because the names sort
        // by their time part; the kind prefix is the same for all of them.
        for (const QString& f : files)
            all += fill(readBlocks(f));
        EXPECT_EQ(all, expectedFill(0, 3 * kFramesPerBuffer)); // nothing lost, in order
    }
}

TEST_F(VideoRecorderTest, BlocksCarryTheirPackingMomentSinceBoot)
{
    const qint64 boot = RecordFileTime::bootDate().toMSecsSinceEpoch();
    recorder->start(RecordTypeManual);
    std::vector<qint64> moments;
    for (int i = 0; i < kFramesPerBuffer + 2; ++i) {
        // The moment is noted before the frame goes in, and the clock moves 40 ms only after
        // feed() has seen the queue empty. Each block can thus be matched with a moment of its
        // own.
        moments.push_back(clock.now().toMSecsSinceEpoch());
        feed(*recorder, 1, kFrameSize, i);
        clock.advanceSeconds(0.04);
    }
    recorder->stop(RecordTypeManual);
    const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(files.size(), 1);
    const QByteArray bytes = recordfiletest::readAll(files.front());
    qsizetype at = qsizetype(kRecordFileDataOffset);
    for (qint64 moment : moments) {
        const auto head = RecordFileLayout::decodeBlockHead(
            reinterpret_cast<const unsigned char*>(bytes.constData() + at), std::size_t(bytes.size() - at));
        ASSERT_TRUE(head.has_value());
        // The stamp keeps the low 32 bits of the milliseconds since boot, so it starts again at 0
        // after 4294967296 ms, about 49.7 days. The casts here apply the same wrap to the expected
        // value.
        EXPECT_EQ(head->TimeStamp, std::uint32_t(std::uint64_t(moment - boot)));
        at += qsizetype(kRecordFileBlockHeadSize) + head->DataLen;
    }
    // The index entry of each buffer has the moment of the buffer's first block.
    EXPECT_EQ(recordfiletest::u32At(bytes, 294), std::uint32_t(std::uint64_t(moments[0] - boot)));
    // With 15 frames in a buffer, moments[15] belongs to the first block of the second buffer, 600
    // ms after moments[0].
    EXPECT_EQ(
        recordfiletest::u32At(bytes, 302), std::uint32_t(std::uint64_t(moments[kFramesPerBuffer] - boot)));
    // The name carries the first and the last packing moment.
    const QString expected = RecordFilePaths::finalName(
        1, QDateTime::fromMSecsSinceEpoch(moments.front()), QDateTime::fromMSecsSinceEpoch(moments.back()));
    EXPECT_EQ(QFileInfo(files.front()).fileName(), expected);
}

TEST_F(VideoRecorderTest, NearlyFullDiskRefusesFilesUntilSpaceReturns)
{
    QString measured;
    // This probe refers to a local of the test, so the recorder must be stopped before the test
    // returns. The folder it notes is read only after that stop.
    recorder->setDiskUsageProbe([&](const QString& folder) {
        measured = folder;
        return usage.load();
    });
    usage = 95.0;
    recorder->start(RecordTypeManual);
    feed(*recorder, kFramesPerBuffer + 1); // the first buffer is refused
    EXPECT_TRUE(allFiles(root()).isEmpty());
    // The limit is inclusive: 95.0 refuses a file and 94.9 lets one be made. Frame 15 had pushed
    // out the refused buffer with frames 0 to 14, so the file begins at frame 15 and ends with
    // frame 30, 16 frames in all.
    usage = 94.9;
    feed(*recorder, kFramesPerBuffer, kFrameSize, kFramesPerBuffer + 1);
    recorder->stop(RecordTypeManual);
    const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(fill(readBlocks(files.front())), expectedFill(kFramesPerBuffer, kFramesPerBuffer + 1));
    EXPECT_EQ(measured, m_folder.path() + QStringLiteral("/rec")); // the recording folder's volume
}

TEST_F(VideoRecorderTest, ABufferTheDiskCannotTakeEndsItsFileAndTheNextBeginsANewOne)
{
    std::atomic<int> diskFull { 0 };
    recorder->setDiskFullHandler([&] { ++diskFull; });
    recorder->start(RecordTypeManual);
    feed(*recorder, kFramesPerBuffer + 1); // the first buffer is written
    const QString placeholder = root() + QStringLiteral("/5_Door/1__PlaceHolder");
    const qint64 written = QFileInfo(placeholder).size();
    // Frame 15 is still in memory here, so the placeholder holds exactly the first 15 blocks. The
    // limit below is counted from this size.
    ASSERT_EQ(written, qint64(kRecordFileDataOffset) + kFramesPerBuffer * (kFrameSize + 9));
    clock.advanceSeconds(5);
    {
        // A full disk: the second 1 MiB buffer fits only in part.
        const recordfiletest::FileSizeLimit limit(std::uint64_t(written) + 300 * 1024);
        ASSERT_TRUE(limit.isSet());
        // Frame 30 pushes out the buffer with frames 15 to 29. Only 307200 of its 983175 bytes
        // fit, room for four whole blocks and part of a fifth, yet none of these may appear in the
        // closed file.
        feed(*recorder, kFramesPerBuffer, kFrameSize, kFramesPerBuffer + 1);
    }
    EXPECT_EQ(diskFull.load(), 1);
    // The file was closed under its final name with what it held.
    const QStringList closed = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(fill(readBlocks(closed.front())), expectedFill(0, kFramesPerBuffer));

    // Space again: the next buffer, smaller than the lost one, begins a file of its own.
    clock.advanceSeconds(5);
    // Frame 30 is already waiting in the buffer when frames 31 to 40 arrive, which makes the 11
    // frames expected in the second file.
    feed(*recorder, 10, 1000, 2 * kFramesPerBuffer + 1);
    recorder->stop(RecordTypeManual);
    const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.front(), closed.front());
    // It holds the frames from the first after the lost buffer on: no file hides the gap.
    EXPECT_EQ(fill(readBlocks(files.back())), expectedFill(2 * kFramesPerBuffer, 11));
    EXPECT_EQ(diskFull.load(), 1);
}

TEST_F(VideoRecorderTest, DiskUsageIsThatOfTheVolumeHoldingTheFolder)
{
    const QString folder = m_folder.path();
    const double total = double(HostStatistics::totalBytes(folder));
    const double free = double(HostStatistics::freeBytes(folder));
    ASSERT_GT(total, 0.0);
    const double expected = 100.0 * (total - free) / total;
    // A folder not made yet is measured on its nearest existing parent.
    for (const QString& path : { folder, folder + QStringLiteral("/not/made/yet") })
        EXPECT_NEAR(DiskManager::diskUsage(path), expected, 1.0) << path.toStdString();
    EXPECT_EQ(DiskManager::diskUsage(QString()), 0.0);
}

TEST_F(VideoRecorderTest, ChannelNamesNeverLeadOutOfTheRoot)
{
    KOVRecordSetting rs(m_folder.path() + QStringLiteral("/kov.ini"));
    rs.setRecordingPathName(m_folder.path() + QStringLiteral("/rec"));
    for (const QString& name : { QStringLiteral("../../up"), QStringLiteral("a/b"), QStringLiteral("..") }) {
        SCOPED_TRACE(name.toStdString());
        // Clears the whole temporary folder, not just root(), so that one stray file from an
        // earlier name cannot satisfy the count.
        QDir(m_folder.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder.path()));
        auto r = makeRecorder(7, name, rs);
        r->start(RecordTypeManual);
        feed(*r, 1, 100);
        r->stop(RecordTypeManual);
        const QStringList files = allFiles(m_folder.path());
        ASSERT_EQ(files.size(), 1);
        // The file's grandparent folder must be root(): whatever the name holds, the channel gets
        // a single folder directly below it. Searching from the temporary folder also finds files
        // that landed beside root().
        EXPECT_EQ(QFileInfo(QFileInfo(files.front()).path()).path(), root());
    }
}

TEST_F(VideoRecorderTest, ANewRecordingStartsWithTheFramesAfterItsStart)
{
    recorder->start(RecordTypeManual);
    feed(*recorder, 1, 100, 0);
    recorder->stop(RecordTypeManual);
    // Frames given while idle wait in the queue; the next start drops them.
    recorder->inputData(frame(100, 'x').constData(), 100, kVideo);
    // Final names are built from packing moments, so moving the clock keeps the second recording's
    // name apart from the first.
    clock.advanceSeconds(2);
    recorder->start(RecordTypeManual);
    feed(*recorder, 1, 100, 1);
    recorder->stop(RecordTypeManual);
    const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(files.size(), 2);
    QString all;
    for (const QString& f : files)
        all += fill(readBlocks(f));
    EXPECT_EQ(all, QStringLiteral("ab"));
}

TEST_F(VideoRecorderTest, FramesStillQueuedAtTheStopReachTheFile)
{
    // Frames wait in the queue until enough of them wake the writer; the stop packs them.
    recorder->setWakeThreshold(VideoRecorder::kDefaultWakeBytes);
    recorder->start(RecordTypeManual);
    // These 5000 bytes go in without feed(), which would wait for an empty queue that the default
    // threshold need not bring about before the stop.
    for (int i = 0; i < 5; ++i)
        recorder->inputData(frame(1000, char('a' + i)).constData(), 1000, kVideo);
    recorder->stop(RecordTypeManual);
    const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(fill(readBlocks(files.front())), expectedFill(0, 5));
    EXPECT_EQ(recorder->queuedBytes(), 0u);
}

// Counts the writer threads that said goodbye ("退出文件写线程" at debug level).
std::atomic<int> g_writerExits { 0 };
// Global because a Qt message handler is a plain function and cannot carry state of its own.
QtMessageHandler g_previousHandler = nullptr;

// May run on the writer thread, hence the atomic counter. Matching messages are counted and
// swallowed; others go on to the earlier handler, so they still appear in the test output.
void countWriterExits(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("退出文件写线程")))
        g_writerExits.fetch_add(1);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

TEST_F(VideoRecorderTest, TheLastStopEndsTheWriterThreadBeforeItReturns)
{
    // At application termination the process ends right after the stops: no
    // writer thread may still be at work then.
    QLoggingCategory::setFilterRules(QStringLiteral("kov.recording.recorder.debug=true"));
    g_writerExits.store(0);
    g_previousHandler = qInstallMessageHandler(countWriterExits);
    // Two kinds share the writer thread, so the count has to stay 0 after the first stop and be 1
    // as soon as the second returns. There is no waiting before either check, since a wait would
    // hide a thread that ends late.
    recorder->start(RecordTypeScheduled | RecordTypeAlarm);
    feed(*recorder, 1, 100);
    recorder->stop(RecordTypeAlarm);
    EXPECT_EQ(g_writerExits.load(), 0); // one kind still records
    recorder->stop(RecordTypeScheduled);
    EXPECT_EQ(g_writerExits.load(), 1);
    qInstallMessageHandler(g_previousHandler);
    QLoggingCategory::setFilterRules(QString());
}

TEST(VideoBufferTest, AppendsOnlyWhatFitsWithinItsBounds)
{
    struct Case {
        const char* name;
        std::uint64_t capacity;
        bool present;
        std::uint64_t length;
        bool appended;
    };
    const Case cases[] = {
        { "fits", 16, true, 16, true },
        { "beyond the capacity", 16, true, 17, false },
        { "no bytes", 16, false, 4, false },
        { "empty", 16, true, 0, false },
        { "no area", 0, true, 1, false },
        { "5 MiB or more", 6 << 20, true, 5242880, false },
    };
    // As long as the largest case needs, so that an append accepted by mistake would still read
    // valid memory.
    const QByteArray bytes(6 << 20, 'b');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused append must leave the length at 0, not store a part. The last case has room
        // for 6291456 bytes and is still refused at 5242880, so that bound applies apart from the
        // capacity.
        VideoBuffer buffer(c.capacity);
        EXPECT_EQ(buffer.appendBytes(c.present ? bytes.constData() : nullptr, c.length), c.appended);
        EXPECT_EQ(buffer.length(), c.appended ? c.length : 0u);
    }
    VideoBuffer buffer(8);
    ASSERT_TRUE(buffer.appendBytes("abcd", 4));
    buffer.setFull(true);
    buffer.clear();
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_FALSE(buffer.isFull());
    // Eight bytes fit only if clear() gave back the 4 used before, and the content check shows
    // that writing starts again at the front.
    EXPECT_TRUE(buffer.appendBytes("efghijkl", 8));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.bytes()), 8), QByteArray("efghijkl"));
}

} // namespace
