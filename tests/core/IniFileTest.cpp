/*
 * Exercises the INI reader and writer on a real file in a temporary folder that gtest's per-test
 * fixture creates anew. A test plants exact bytes with give(), calls the library on path(), then
 * checks either the value a lookup returns, through find(), or the raw bytes on disk, through
 * content(). The first tests pin the reading rules, which the later write tests rely on when they
 * read back or avoid clashing keys. Within one test the file persists between calls, so in the
 * write tests each expected text builds on the writes before it.
 */
#include "core/INI/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

class IniFileTest : public testing::Test {
protected:
    // Returns bytes rather than a QString because the library takes a plain char path; encodeName
    // converts to the encoding the file system expects.
    std::string path(const char* name = "kov.ini") const
    {
        return QFile::encodeName(m_dir.filePath(name)).toStdString();
    }

    // WriteOnly truncates, so each call replaces the earlier file, and without the Text flag CR LF
    // and NUL bytes arrive unchanged. The QFile closes on return, which flushes the bytes before
    // the library reads them. A failed ASSERT leaves only this helper, not the calling test.
    void give(const QByteArray& content, const char* name = "kov.ini")
    {
        QFile f(QString::fromStdString(path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(content), content.size());
    }

    QByteArray content(const char* name = "kov.ini") const
    {
        QFile f(QString::fromStdString(path(name)));
        // The marker keeps an absent file distinguishable from an empty one in a failed
        // comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The value found for section and key, or "<none>".
    std::string find(const char* section, const char* key, int size = 256)
    {
        // Filled with '#' so that a result left without its terminating NUL shows up as trailing
        // marks instead of passing by luck.
        std::string buffer(size_t(size), '#');
        // With a null default, a return of 0 can only mean that nothing was found; an empty value
        // that exists still comes back as an empty string.
        if (!read_profile_string(section, key, nullptr, buffer.data(), size, path().c_str()))
            return "<none>";
        return std::string(buffer.c_str());
    }

    QTemporaryDir m_dir;
};

} // namespace

// A line matches when its text before "=" is a prefix of the requested key, and the first match
// wins: asking for VERSION stops at "VER=1" and yields 1. Headers follow the same rule, so
// [NORMAL] serves NORMAL_SET but [NORMAL_SET_2] does not. Blanks count as part of the key, which
// is why "POLL_TIME = 7" is not found.
TEST_F(IniFileTest, FindsKeysByThePrefixRulesOfTheFile)
{
    // In the "0xFF ends the value" row the literal is split after \xff because a hex escape takes
    // as many hex digits as follow, and would swallow "cd".
    const struct {
        const char* name;
        QByteArray file;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        { "exact", "[NORMAL_SET]\nPOLL_TIME=7\n", "NORMAL_SET", "POLL_TIME", "7" },
        { "earlier shorter key wins", "[NORMAL_SET]\nVER=1\nVERSION=V0.1.2\n", "NORMAL_SET", "VERSION", "1" },
        { "header that is a prefix", "[NORMAL]\nPOLL_TIME=8\n", "NORMAL_SET", "POLL_TIME", "8" },
        { "empty header matches all", "[]\nPOLL_TIME=9\n", "NORMAL_SET", "POLL_TIME", "9" },
        { "longer header does not match", "[NORMAL_SET_2]\nPOLL_TIME=9\n", "NORMAL_SET", "POLL_TIME",
            "<none>" },
        { "blank before key", "[NORMAL_SET]\nVERSION=V0.1.2\n POLL_TIME=7\n", "NORMAL_SET", "POLL_TIME",
            "<none>" },
        // The body starts at the first byte after "]" that is not white space.
        { "blanks after the header are skipped", "[NORMAL_SET]\n POLL_TIME=7\n", "NORMAL_SET", "POLL_TIME",
            "7" },
        { "blanks around =", "[NORMAL_SET]\nPOLL_TIME = 7\n", "NORMAL_SET", "POLL_TIME", "<none>" },
        { "comment", "[NORMAL_SET]\n;POLL_TIME=7\n", "NORMAL_SET", "POLL_TIME", "<none>" },
        { "value keeps its blanks", "[S]\nK= a b \n", "S", "K", " a b " },
        { "value up to the first = only splits once", "[S]\nK=a=b\n", "S", "K", "a=b" },
        { "line without = ignored", "[S]\nK\nK=2\n", "S", "K", "2" },
        { "other section's key", "[A]\nK=1\n[B]\nX=2\n", "B", "K", "<none>" },
        { "next matching header searched", "[NORMAL]\nX=1\n[NORMAL_SET]\nPOLL_TIME=5\n", "NORMAL_SET",
            "POLL_TIME", "5" },
        { "text after ] is the first body line", "[S]  K=3\nL=4\n", "S", "K", "3" },
        { "header only at a line start", "[A]\nx [B]\nK=1\n", "B", "K", "<none>" },
        { "CR LF line ends", "[S]\r\nA=1\r\nK=2\r\n", "S", "K", "2" },
        { "CR alone ends a line", "[S]\rK=2\rL=3", "S", "L", "3" },
        { "no line end at the end", "[S]\nK=last", "S", "K", "last" },
        { "header without ]", "[S", "S", "K", "<none>" },
        { "lines before any header ignored", "K=0\n[S]\nK=1\n", "S", "K", "1" },
        { "reading stops at 0xFF", QByteArray("[S]\nA=1\xff\nK=2\n"), "S", "K", "<none>" },
        { "0xFF ends the value",
            QByteArray("[S]\nK=ab\xff"
                       "cd\n"),
            "S", "K", "ab" },
        { "percent kept", "[S]\nK=/home/100%d/Movies\n", "S", "K", "/home/100%d/Movies" },
    };
    for (const auto& c : cases) {
        give(c.file);
        EXPECT_EQ(find(c.section, c.key), c.expected) << c.name;
    }
}

TEST_F(IniFileTest, ReadsOnlyTheFirst16383Bytes)
{
    // "[S]\nA=" is 6 bytes, so the x run brings the file to two bytes below the limit; the line
    // end and "K" fill those two, and "=1" falls outside.
    QByteArray file = "[S]\nA=" + QByteArray(kIniMaxFileBytes - 6 - 2, 'x') + "\nK=1\n";
    give(file); // only the "K" of the last line lies within the limit
    EXPECT_EQ(find("S", "K"), "<none>");
    QByteArray fits = "[S]\nK=" + QByteArray(kIniMaxFileBytes - 6, 'y');
    give(fits);
    // This file is exactly as long as the limit, so its value must come back whole. The buffer of
    // 20000 is larger than the value, so that only the file limit could cut it.
    EXPECT_EQ(find("S", "K", 20000).size(), size_t(kIniMaxFileBytes - 6));
}

TEST_F(IniFileTest, ValuesAndDefaultsAreCutToTheBuffer)
{
    give("[S]\nK=abcdef\n");
    char small[4] = { '#', '#', '#', '#' };
    // Four bytes hold three characters and the NUL. The return value reports that the key was
    // found, 1, and not the length copied or whether it was cut.
    EXPECT_EQ(read_profile_string("S", "K", "zz", small, sizeof small, path().c_str()), 1);
    EXPECT_STREQ(small, "abc");

    char fallback[4] = { '#', '#', '#', '#' };
    // A default is cut the same way, but the return is 0, so a caller can tell it from a stored
    // value.
    EXPECT_EQ(read_profile_string("S", "MISSING", "123456", fallback, sizeof fallback, path().c_str()), 0);
    EXPECT_STREQ(fallback, "123");

    char untouched[4] = { 'q', 'q', 'q', '\0' };
    // Without a default the buffer is not even terminated, so a caller must initialise it before
    // passing null.
    EXPECT_EQ(read_profile_string("S", "MISSING", nullptr, untouched, sizeof untouched, path().c_str()), 0);
    EXPECT_STREQ(untouched, "qqq");

    char one[1] = { '#' };
    // A one-byte buffer has room for the NUL alone, yet the key still counts as found.
    EXPECT_EQ(read_profile_string("S", "K", nullptr, one, 1, path().c_str()), 1);
    EXPECT_EQ(one[0], '\0');

    char none[8] = {};
    EXPECT_EQ(read_profile_string("S", "K", "dflt", none, sizeof none, path("absent.ini").c_str()), 0);
    EXPECT_STREQ(none, "dflt");
}

// The default of 99 applies only when the key is missing: an empty or non-numeric value is present
// and gives 0. Leading blanks and a sign are accepted, and parsing stops at the first character
// that is no digit, so "12s" gives 12.
TEST_F(IniFileTest, NumbersParseLikeTheCLibrary)
{
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        { "12", 12 },
        { "12s", 12 },
        { "abc", 0 },
        { "", 0 },
        { "  -7", -7 },
        { "+5", 5 },
        { "-1", -1 },
        // Written back from a bit set with every bit on: the long saturates, its low 32 bits are all set.
        { "18446744073709551615", -1 },
        { "4294967295", -1 },
        { "2147483647", 2147483647 },
    };
    for (const auto& c : cases) {
        give(QByteArray("[S]\nN=") + c.value + "\n");
        EXPECT_EQ(read_profile_int("S", "N", 99, path().c_str()), c.expected) << c.value;
    }
    EXPECT_EQ(read_profile_int("S", "MISSING", 99, path().c_str()), 99);
    give(QByteArray("[S]\nN=") + QByteArray(40, '1') + "\n"); // cut to 31 digits first
    // Even 31 ones exceed a 64-bit long, so the value saturates and its low 32 bits read as -1, as
    // in the table above.
    EXPECT_EQ(read_profile_int("S", "N", 99, path().c_str()), -1);
}

TEST_F(IniFileTest, WritesBuildTheFileInTheDocumentedOrder)
{
    const std::string file = path();
    // No file exists yet, so this write also has to create it, without a blank line before the
    // first header.
    ASSERT_EQ(write_profile_string("NORMAL_SET", "VERSION", "V0.1.2", file.c_str()), 1);
    EXPECT_EQ(content(), "[NORMAL_SET]\nVERSION=V0.1.2\n");
    ASSERT_EQ(write_profile_string("NORMAL_SET", "POLL_TIME", "5", file.c_str()), 1);
    EXPECT_EQ(content(), "[NORMAL_SET]\nPOLL_TIME=5\nVERSION=V0.1.2\n"); // new keys go first
    ASSERT_EQ(write_profile_string("NORMAL_SET", "VERSION", "V0.1.10", file.c_str()), 1);
    EXPECT_EQ(content(), "[NORMAL_SET]\nPOLL_TIME=5\nVERSION=V0.1.10\n"); // replaced in place
    // A new section goes to the end behind an extra line end, which shows as a blank line because
    // the file already ended in one.
    ASSERT_EQ(write_profile_string("RECORD_DISK", "SIZE", "64", file.c_str()), 1);
    EXPECT_EQ(content(), "[NORMAL_SET]\nPOLL_TIME=5\nVERSION=V0.1.10\n\n[RECORD_DISK]\nSIZE=64\n");
    // The percent signs must reach the file untouched, which would fail if the value were ever
    // used as a format string.
    ASSERT_EQ(write_profile_string("NORMAL_SET", "CAPTURE_PATHNAME", "/home/a/100%s%d", file.c_str()), 1);
    // An empty value keeps the key as "SIZE="; it does not delete the line.
    ASSERT_EQ(write_profile_string("RECORD_DISK", "SIZE", "", file.c_str()), 1);
    EXPECT_EQ(content(),
        "[NORMAL_SET]\nCAPTURE_PATHNAME=/home/a/"
        "100%s%d\nPOLL_TIME=5\nVERSION=V0.1.10\n\n[RECORD_DISK]\nSIZE=\n");
}

// Only the bytes of the value are replaced, so K keeps its CR LF, while newly added lines end in
// LF even in a CR LF file. The last line "X=y" has no line end, so the one written before [U]
// closes it instead of leaving a blank line.
TEST_F(IniFileTest, WritesKeepForeignLineEndsAndText)
{
    give("; kept\r\n[S]\r\nA=1\r\nK=old\r\n[T]\r\nX=y");
    ASSERT_EQ(write_profile_string("S", "K", "new", path().c_str()), 1);
    EXPECT_EQ(content(), "; kept\r\n[S]\r\nA=1\r\nK=new\r\n[T]\r\nX=y");
    ASSERT_EQ(write_profile_string("S", "B", "2", path().c_str()), 1);
    EXPECT_EQ(content(), "; kept\r\n[S]\r\nB=2\nA=1\r\nK=new\r\n[T]\r\nX=y");
    ASSERT_EQ(write_profile_string("U", "Z", "0", path().c_str()), 1);
    EXPECT_EQ(content(), "; kept\r\n[S]\r\nB=2\nA=1\r\nK=new\r\n[T]\r\nX=y\n[U]\nZ=0\n");
}

TEST_F(IniFileTest, RefusedWritesLeaveTheFileAsItWas)
{
    const QByteArray before = "[S]\nK=1\n";
    give(before);
    const std::string file = path();
    // Each entry would break the file's structure or not read back as written: "K=L" with value 2
    // would become the line "K=L=2", which reads as K with value "L=2". The cut UTF-8 rows hold a
    // lead byte without the continuation bytes it announces.
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    } refused[] = {
        { "line end in value", "S", "K", "2\n[EVIL]\nX=1" },
        { "carriage return in value", "S", "K", "2\r" },
        { "line end in key", "S", "K\nL", "2" },
        { "= in key", "S", "K=L", "2" },
        { "] in section", "S]", "K", "2" },
        { "empty key", "S", "", "2" },
        // Keys whose line would not be taken for them, and bytes that are not text.
        { "blank before key", "S", " K", "2" },
        { "tab before key", "S", "\tK", "2" },
        { "comment mark before key", "S", ";K", "2" },
        { "header mark before key", "S", "[K", "2" },
        { "0xFF in value", "S", "K", "a\xff" },
        { "0xFF in key", "S", "K\xff", "2" },
        { "0xFF in section", "S\xff", "K", "2" },
        { "cut UTF-8 in section", "S\xc3", "K", "2" },
        { "cut UTF-8 in value", "S", "K", "\xe5\xbd" },
    };
    for (const auto& c : refused) {
        EXPECT_EQ(write_profile_string(c.section, c.key, c.value, file.c_str()), 0) << c.name;
        // Compared after every case because the file is planted only once; a write that slipped
        // through is then reported under its own name.
        EXPECT_EQ(content(), before) << c.name;
    }

    // The result would exceed the file limit.
    const std::string big(size_t(kIniMaxFileBytes), 'v');
    EXPECT_EQ(write_profile_string("S", "K", big.c_str(), file.c_str()), 0);
    EXPECT_EQ(content(), before);

    // A file larger than the limit would lose its end on rewrite.
    const QByteArray large = before + QByteArray(kIniMaxFileBytes, ';');
    give(large);
    EXPECT_EQ(write_profile_string("S", "K", "2", file.c_str()), 0);
    EXPECT_EQ(content(), large);
}

TEST_F(IniFileTest, AWriteReplacesTheFileInsteadOfRewritingItInPlace)
{
    give("[S]\nK=1\n");
    // A second name for the old file: a rewrite in place would change it too.
    const QString link = m_dir.filePath(QStringLiteral("old.ini"));
    // A hard link gives both names the same file data. Replacing kov.ini by a new file moves only
    // that name, so old.ini still shows the old text.
    ASSERT_EQ(::link(path().c_str(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(write_profile_string("S", "K", "2", path().c_str()), 1);
    EXPECT_EQ(content(), "[S]\nK=2\n");
    EXPECT_EQ(content("old.ini"), "[S]\nK=1\n");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
}

TEST_F(IniFileTest, AFailedWriteNeverEmptiesTheFile)
{
    // The parent folders do not exist, so there is nowhere to create the file and the call must
    // report 0.
    EXPECT_EQ(write_profile_string("S", "K", "2", path("no/such/folder.ini").c_str()), 0);

    const QByteArray before = "[S]\nK=1\n";
    give(before);
    // A file-size limit makes the write of the new text fail half-way (as a full
    // disk would), after the old text has been read.
    struct rlimit saved { };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
    // write fail with an error the library can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The old text is 8 bytes and fits, while the new one needs 36. Only the soft limit is
    // lowered, since an unprivileged process could not raise a lowered hard limit again.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = write_profile_string("S", "K", "a value longer than the limit", path().c_str());
    // Restored before the checks, as the limit covers the whole process and could also cut test
    // output that goes to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(content(), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
}

// Every write reads the file, changes it and replaces it, so two unserialised writers could start
// from the same text and the later one would drop the other's key. Four threads with 25 keys each
// must leave 100 lines.
TEST_F(IniFileTest, WritersOnSeveralThreadsLoseNoKey)
{
    const std::string file = path();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; file can be a reference
        // because the threads are joined before it goes out of scope.
        writers.emplace_back([t, &file] {
            for (int i = 0; i < 25; ++i) {
                // Adding 100 keeps the numbers three digits wide: with plain 1 and 10, "K0_1"
                // would be a prefix of "K0_10" and match its lookup.
                const std::string key
                    = "K" + std::to_string(t) + "_" + std::to_string(100 + i); // no key a prefix of another
                write_profile_string("S", key.c_str(), "1", file.c_str());
            }
        });
    }
    for (auto& w : writers)
        w.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            const std::string key
                = "K" + std::to_string(t) + "_" + std::to_string(100 + i); // no key a prefix of another
            // The leading line end makes the key start a line; even the first key has one, from
            // the header above it.
            EXPECT_TRUE(content().contains(QByteArray::fromStdString("\n" + key + "=1\n"))) << key;
        }
    }
}

// What a write could not read whole, it leaves alone; what it reports written, reads back.
TEST_F(IniFileTest, WritesNeverDropWhatTheyDidNotReadNorLandWhereTheyCannotBeFound)
{
    // These 79 bytes follow the 9 bytes that end in the stopping byte, giving the 88 mentioned
    // below; a rewrite from the readable part would lose this whole section.
    const QByteArray tail
        = "\n[RECORD_DISK]\nSIZE=64\nTIME=30\nCOUNT=2\nDISK_PATH_0=/home/op/Movies/kov/records\n";
    const struct {
        const char* name;
        QByteArray file;
        bool written; // else refused, the file as it was
        QByteArray after;
    } cases[] = {
        // Cut short inside a header: "[RECORD_D" is no header (it once matched by prefix and took
        // the entry on its own line).
        { "file cut inside a header", "[NORMAL_SET]\nPOLL_TIME=5\n[RECORD_D", true,
            "[NORMAL_SET]\nPOLL_TIME=5\n[RECORD_D\n[RECORD_DISK]\nENABLE=1\n" },
        { "header without ] before the line end", "[RECORD_DISK\nSIZE=64]\n", true,
            "[RECORD_DISK\nSIZE=64]\n\n[RECORD_DISK]\nENABLE=1\n" },
        // Reading stops at these bytes: a rewrite from what was read once shrank 88 bytes to 8.
        { "NUL inside", QByteArray("[S]\nK=1\n\0", 9) + tail, false, {} },
        { "0xFF inside", "[S]\nK=1\n\xff" + tail, false, {} },
        { "NUL in the last byte", "[RECORD_DISK]\nSIZE=64\n" + QByteArray(1, '\0'), false, {} },
    };
    // The NUL row passes its length of 9 explicitly, as a QByteArray built from a plain string
    // would end before the NUL and test nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        give(c.file);
        EXPECT_EQ(write_profile_string("RECORD_DISK", "ENABLE", "1", path().c_str()), c.written ? 1 : 0);
        EXPECT_EQ(content(), c.written ? c.after : c.file);
        if (c.written) {
            // Matching bytes alone do not prove the entry can be found, so it is also looked up
            // through the reader, past the broken header before it.
            EXPECT_EQ(find("RECORD_DISK", "ENABLE"), "1");
        }
    }
}
