/*
 * Checks the log lines as they appear on standard output and in the log file: their layout,
 * cutting, prefix, file size limit and wholeness under several threads. Most tests capture one
 * line through logged() and drop its variable start with tail(). The prefix and the file path are
 * settings of the whole process and stay in force from one call to the next, so a test that
 * changes them affects those that run after it.
 */
#include "core/SLog/libSLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <pthread.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The message is passed as an argument to "%s", so percent signs in it are data. Captures cannot
// be nested, so callers must not hold one open.
std::string logged(int level, const char* file, int line, const char* message)
{
    testing::internal::CaptureStdout();
    SLog_Log(level, file, line, "%s", message);
    return testing::internal::GetCapturedStdout();
}

// The line without its time stamp and thread.
std::string tail(const std::string& line) { return line.size() > 32 ? line.substr(32) : line; }

} // namespace

TEST(SLog, LineFormatAndLevelTags)
{
    const std::string line = logged(0, "/src/gateway/Thing", 25, "NVR Reboot fetch");
    // The time stamp with its trailing blank takes 24 characters and the thread 8, which is the 32
    // that tail() removes. The folder is dropped from the source path.
    const QRegularExpression shape(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "
                                                  "[0-9a-f]{8} I - NVR Reboot fetch \\(Thing, 25\\)\n$"));
    EXPECT_TRUE(shape.match(QString::fromStdString(line)).hasMatch()) << line;
    char thread[16];
    // Only the low 32 bits of the thread handle are logged, hence exactly eight hex digits.
    std::snprintf(thread, sizeof thread, "%08x", unsigned(pthread_self() & 0xFFFFFFFFu));
    EXPECT_EQ(line.substr(24, 8), thread);

    // Levels 6 and -1 have no tag of their own and fall back to the information tag.
    const struct {
        int level;
        const char* tag;
    } tags[] = { { 0, " I " }, { 1, " W " }, { 2, " E " }, { 6, " I " }, { -1, " I " } };
    for (const auto& t : tags)
        EXPECT_EQ(tail(logged(t.level, "/a/b.mm", 7, "m")), std::string(t.tag) + "- m (b.mm, 7)\n")
            << t.level;

    EXPECT_EQ(tail(logged(1, "Plain.cpp", 3, "no folder")), " W - no folder (Plain.cpp, 3)\n");
}

TEST(SLog, PercentSignsInTheMessageArePrintedAsTheyAre)
{
    EXPECT_EQ(tail(logged(0, "/x/Pane.mm", 9, "name 100%s %d %%")), " I - name 100%s %d %% (Pane.mm, 9)\n");
    testing::internal::CaptureStdout();
    // Called directly rather than through logged(), so the format conversion itself is exercised.
    SLog_Log(0, "/x/Pane.mm", 10, "setOnline %d", 1);
    EXPECT_EQ(tail(testing::internal::GetCapturedStdout()), " I - setOnline 1 (Pane.mm, 10)\n");
}

TEST(SLog, LongMessagesAreCutButTheLineKeepsItsEnd)
{
    const std::string huge(5000, 'x');
    const std::string line = logged(2, "/x/Big.cpp", 1, huge.c_str());
    EXPECT_EQ(line.size(), 1023u);
    // These 14 characters are kept at the expense of the message, so even a cut line names its
    // source and ends properly.
    EXPECT_EQ(line.substr(line.size() - 14), " (Big.cpp, 1)\n");

    // A cut never splits a character of a UTF-8 message.
    std::string chinese;
    // Each character takes three bytes, 1200 in all, so the cut falls within the message. Backing
    // off to a whole character can leave the line shorter than 1023, hence the looser bound below.
    for (int i = 0; i < 400; ++i)
        chinese += "录";
    const std::string cut = logged(0, "/x/Big.cpp", 2, chinese.c_str());
    EXPECT_LE(cut.size(), 1023u);
    const QString text = QString::fromUtf8(cut.data(), qsizetype(cut.size()));
    // Decoding turns a split character into the replacement character, so finding none means the
    // cut was clean.
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));

    // A source path with a long file name: the name is cut, the message and the line end
    // stay, and nothing is read past the name.
    for (const size_t nameLength : { size_t(200), size_t(2000) }) {
        // A name of about 200 characters fits in a line; one of about 2000 is longer than the
        // whole line may be.
        const std::string path = "/x/" + std::string(nameLength, 'n') + ".cpp";
        const std::string longName = logged(0, path.c_str(), 3, "m");
        EXPECT_LE(longName.size(), 1023u) << nameLength;
        EXPECT_EQ(longName.back(), '\n') << nameLength;
        EXPECT_NE(longName.find(" I - m (nnn"), std::string::npos) << nameLength;
    }
}

TEST(SLog, PrefixFollowsTheTagAndIsCut)
{
    SLog_SetPrefix("KOV");
    EXPECT_EQ(tail(logged(0, "/x/A.mm", 1, "m")), " I KOV - m (A.mm, 1)\n");
    // The 40 digits are cut to 31.
    SLog_SetPrefix("0123456789012345678901234567890123456789");
    EXPECT_EQ(tail(logged(0, "/x/A.mm", 1, "m")), " I 0123456789012345678901234567890 - m (A.mm, 1)\n");
    // An empty prefix also removes its separating blank. It restores the plain layout that the
    // other tests expect.
    SLog_SetPrefix("");
    EXPECT_EQ(tail(logged(0, "/x/A.mm", 1, "m")), " I - m (A.mm, 1)\n");
}

TEST(SLog, FileGrowsAndIsEmptiedAtFiveMebibytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slog.txt"));
    SLog_SetPath(QFile::encodeName(path).constData());
    const std::string first = logged(0, "/x/F.cpp", 1, "one");
    const std::string second = logged(0, "/x/F.cpp", 2, "two");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file receives the same bytes as standard output, in call order.
    EXPECT_EQ(file.readAll().toStdString(), first + second);
    file.close();

    // Just under the limit: the next line reaches it and the file is emptied at once.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // 0x500000 is 5242880 bytes. Ten bytes below that, any log line crosses the limit, as its
    // stamp and thread alone take 32.
    ASSERT_TRUE(file.resize(0x500000 - 10));
    file.close();
    logged(0, "/x/F.cpp", 3, "reaches the limit");
    EXPECT_EQ(QFileInfo(path).size(), 0);
    const std::string next = logged(0, "/x/F.cpp", 4, "first again");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Writing resumes at the start of the emptied file, with no gap left from its old length.
    EXPECT_EQ(file.readAll().toStdString(), next);
    file.close();

    // A path that cannot be opened: lines still reach standard output.
    SLog_SetPath("/proc/kov-no-such-folder/slog.txt");
    EXPECT_FALSE(logged(0, "/x/F.cpp", 5, "still printed").empty());
}

TEST(SLog, LinesFromManyThreadsStayWhole)
{
    // One capture spans all the threads, because it redirects the output of the whole process.
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                SLog_Log(0, "/x/T.cpp", t, "thread %d line %d", t, i);
        });
    }
    // Joining first makes sure that all 4 × 50 lines have been written before the capture is read.
    for (auto& t : threads)
        t.join();
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 200);
    // The back-reference requires the thread number in the message to match the one passed as the
    // source line, so a line mixed from two threads fails.
    const QRegularExpression whole(QStringLiteral("^.{32} I - thread (\\d) line \\d+ \\(T\\.cpp, \\1\\)$"));
    for (const QString& line : lines)
        EXPECT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}
