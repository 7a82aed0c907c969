/*
 * Runs the two settings objects against one real kov.ini in a temporary folder. Setters change
 * only the object until archive() writes its section; a newly built object, or unArchive(), takes
 * its values from the file. The tests fix the defaults, the exact bytes written, the lenient
 * reading of odd values and the refusal of a value that would break the file's line structure.
 * Because both objects share the file, several steps also check that writing one section leaves
 * the other alone.
 */
#include "core/settings/KOVBasicSetting.h"
#include "core/settings/KOVRecordSetting.h"

#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets its own fixture object and so its own empty folder: no kov.ini exists until the
// test calls give() or archive().
class KOVSettingTest : public testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("kov.ini")); }

    // Replaces the whole file, since WriteOnly truncates. A failed ASSERT here returns only from
    // this helper, not from the calling test.
    void give(const QByteArray& text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Gives the raw bytes, so line ends and key order count in comparisons. A file that cannot be
    // opened reads as empty, the same as an empty file.
    QByteArray content() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(KOVSettingTest, DefaultsWithoutAFile)
{
    const KOVBasicSetting basic(path());
    EXPECT_EQ(basic.version(), QStringLiteral("V0.0.0"));
    EXPECT_EQ(basic.capturePathName(), Paths::pictures());
    EXPECT_EQ(basic.netType(), 0);
    EXPECT_EQ(basic.wndStreamType(), 0);
    EXPECT_EQ(basic.pollTime(), 5);
    EXPECT_EQ(basic.latestUserId(), 0);
    // Just one option bit is on by default, so the mask equals that single constant.
    EXPECT_EQ(basic.options(), std::uint64_t(BasicSettingOptionSaveLayout));
    EXPECT_EQ(basic.serverPort(), 3000);
    EXPECT_EQ(basic.firmwareSiteScheme(), QStringLiteral("https"));
    EXPECT_TRUE(basic.firmwareSiteHost().isEmpty());
    EXPECT_EQ(basic.firmwareSitePort(), 0);

    const KOVRecordSetting record(path());
    EXPECT_EQ(record.enable(), 1);
    EXPECT_EQ(record.recordingPathName(), Paths::movies());
    EXPECT_EQ(record.recordingRestrict(), 0);
    EXPECT_EQ(record.recordingSize(), 64);
    EXPECT_EQ(record.recordingTime(), 5);
    EXPECT_EQ(record.diskCount(), 1);
    EXPECT_EQ(record.alarmRecordTimerInterval(), 120);
    EXPECT_FALSE(record.enableLoopRecord());
    EXPECT_EQ(record.loopRecordDeleteFileSize(), 500);
    EXPECT_FALSE(QFile::exists(path())); // reading creates nothing
}

TEST_F(KOVSettingTest, ArchiveWritesBothSectionsByteForByte)
{
    KOVBasicSetting basic(path());
    basic.setVersion(QStringLiteral("V0.1.2"));
    basic.setCapturePathName(QStringLiteral("/home/op/Pictures"));
    // 0x17 is 16 + 4 + 2 + 1, which the file must show in decimal as OPTIONS=23.
    basic.setOptions(0x17);
    ASSERT_TRUE(basic.archive());
    // The key order is part of the expectation: the comparison is on the whole file, so a
    // reordered key fails as surely as a wrong value.
    const QByteArray normal = "[NORMAL_SET]\n"
                              "FIRMWARE_SITE_PORT=0\n"
                              "FIRMWARE_SITE_HOST=\n"
                              "FIRMWARE_SITE_SCHEME=https\n"
                              "SERVERPORT=3000\n"
                              "OPTIONS=23\n"
                              "LATEST_USER_ID=0\n"
                              "POLL_TIME=5\n"
                              "WND_STREAM_TYPE=0\n"
                              "NET_TYPE=0\n"
                              "CAPTURE_PATHNAME=/home/op/Pictures\n"
                              "VERSION=V0.1.2\n";
    EXPECT_EQ(content(), normal);

    // A second archive replaces values in place, in the same order.
    basic.setPollTime(30);
    basic.setLatestUserId(4);
    ASSERT_TRUE(basic.archive());
    // Only the two edited values may differ from the first archive; everything else is carried
    // over from the earlier text.
    QByteArray changed = normal;
    changed.replace("POLL_TIME=5", "POLL_TIME=30").replace("LATEST_USER_ID=0", "LATEST_USER_ID=4");
    EXPECT_EQ(content(), changed);

    KOVRecordSetting record(path());
    record.setRecordingPathName(QStringLiteral("/media/rec"));
    record.setEnableLoopRecord(true);
    ASSERT_TRUE(record.archive());
    // The second section is appended after one blank line, and the text of the first must come
    // through unchanged.
    EXPECT_EQ(content(),
        changed
            + "\n[RECORD_DISK]\n"
              "LOOP RECORD DEL SIZE=500\n"
              "ENABLE LOOP RECORD=1\n"
              "ALARM_RECORD_TIMER_INTERVAL=120\n"
              "COUNT=1\n"
              "TIME=5\n"
              "SIZE=64\n"
              "TYPE=0\n"
              "DISK_PATH_0=/media/rec\n"
              "EnableRecording=1\n");

    // This object was filled before the record section existed in the file. Archiving it again
    // must still keep that section, which recordAgain confirms below.
    basic.setFirmwareSiteHost(QStringLiteral("127.0.0.9"));
    basic.setFirmwareSitePort(8080);
    ASSERT_TRUE(basic.archive());
    const KOVBasicSetting again(path());
    EXPECT_EQ(again.firmwareSiteHost(), QStringLiteral("127.0.0.9"));
    EXPECT_EQ(again.firmwareSitePort(), 8080);
    EXPECT_EQ(again.pollTime(), 30);
    EXPECT_EQ(again.latestUserId(), 4);
    EXPECT_EQ(again.options(), 0x17u);
    const KOVRecordSetting recordAgain(path());
    EXPECT_EQ(recordAgain.recordingPathName(), QStringLiteral("/media/rec"));
    EXPECT_TRUE(recordAgain.enableLoopRecord());
}

TEST_F(KOVSettingTest, ReadsValuesAsTheFileHoldsThem)
{
    // The CRLF line ends, the non-numeric and half-numeric values, the overlong version and the
    // percent sign each exercise a different reading rule; SERVERPORT is left out to show the
    // default.
    give("[NORMAL_SET]\r\n"
         "OPTIONS=-1\r\n"
         "POLL_TIME=abc\r\n"
         "LATEST_USER_ID=12s\r\n"
         "VERSION=V0.1.2 and a long tail past thirty-one bytes\r\n"
         "CAPTURE_PATHNAME=/home/op/快照 100%\r\n"
         "\r\n[RECORD_DISK]\r\n"
         "ENABLE LOOP RECORD=256\r\n"
         "EnableRecording=0\r\n");
    const KOVBasicSetting basic(path());
    EXPECT_EQ(basic.options(), ~std::uint64_t(0)); // widened with its sign: every bit on
    EXPECT_EQ(basic.pollTime(), 0); // no digits: 0, not the default
    EXPECT_EQ(basic.latestUserId(), 12);
    // The version is cut to 31 bytes: "V0.1.2" takes 6, and the text up to "thi" fills the other
    // 25.
    EXPECT_EQ(basic.version(), QStringLiteral("V0.1.2 and a long tail past thi"));
    EXPECT_EQ(basic.capturePathName(), QStringLiteral("/home/op/快照 100%")); // no "\r"
    EXPECT_EQ(basic.serverPort(), 3000); // missing: the default

    const KOVRecordSetting record(path());
    EXPECT_FALSE(record.enableLoopRecord()); // only the low byte of 256 counts
    EXPECT_EQ(record.enable(), 0);

    // Every bit on survives a write and a new read.
    ASSERT_TRUE(basic.archive());
    EXPECT_EQ(KOVBasicSetting(path()).options(), ~std::uint64_t(0));
}

TEST_F(KOVSettingTest, AFolderNameWithALineEndIsRefusedAndTheOldValueKept)
{
    KOVBasicSetting basic(path());
    basic.setCapturePathName(QStringLiteral("/home/op/Pictures"));
    ASSERT_TRUE(basic.archive());
    // Written as it stands, this value would end its own line and open a forged record section
    // with a disk path of /tmp.
    basic.setCapturePathName(QStringLiteral("/home/op/x\n[RECORD_DISK]\nDISK_PATH_0=/tmp"));
    basic.setPollTime(9);
    EXPECT_FALSE(basic.archive()); // the other keys are written all the same
    const KOVBasicSetting reread(path());
    EXPECT_EQ(reread.capturePathName(), QStringLiteral("/home/op/Pictures"));
    EXPECT_EQ(reread.pollTime(), 9);
    // The record path is still the default, so no part of the refused value reached the file.
    EXPECT_EQ(KOVRecordSetting(path()).recordingPathName(), Paths::movies());

    basic.setPollTime(11); // unArchive replaces unsaved changes with the file's values
    basic.unArchive();
    // The file holds 9 from the earlier archive, so the unsaved 11 is lost.
    EXPECT_EQ(basic.pollTime(), 9);
}
