/*
 * Checks the services that depend on the machine: processor and disk figures, the autostart entry,
 * desktop notices, sound and the activity hold. Real readings vary from host to host, so they are
 * tested against bounds and against each other instead of fixed values. Where a service would
 * reach the desktop session or the login manager, the test changes the bus address in the
 * environment first, so that the path without that service is the one taken.
 */
#include "platform/host/Activity.h"
#include "platform/host/DesktopNotice.h"
#include "platform/host/HostStatistics.h"
#include "platform/host/LoginItem.h"
#include "platform/host/SoundPlayer.h"

#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

TEST(HostStatistics, ProcessorLoadAndBootTimeFromProc)
{
    const double first = HostStatistics::processorLoad();
    // Volatile keeps the compiler from dropping the loop, which is there to make the processor
    // work between the two samples.
    volatile double spin = 0;
    for (int i = 0; i < 2000000; ++i)
        spin = spin + std::sqrt(double(i));
    const double second = HostStatistics::processorLoad();
    for (double load : { first, second }) {
        EXPECT_GE(load, 0.0);
        EXPECT_LE(load, 1.0);
    }
    const QDateTime boot = HostStatistics::bootTime();
    ASSERT_TRUE(boot.isValid());
    EXPECT_LT(boot, QDateTime::currentDateTime());
    // The lower bound catches a boot time left at or near the 1970 epoch, which would pass the
    // other two checks.
    EXPECT_GT(boot, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

TEST(HostStatistics, FreeAndTotalBytesOfAFolder)
{
    QTemporaryDir dir;
    const std::int64_t total = HostStatistics::totalBytes(dir.path());
    const std::int64_t free = HostStatistics::freeBytes(dir.path());
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    EXPECT_LE(free, total);
    // -1 marks a folder that cannot be measured, apart from 0, which is a valid answer for a full
    // disk. An empty path counts as unknown too and is not taken for the current folder.
    EXPECT_EQ(HostStatistics::freeBytes(dir.filePath(QStringLiteral("missing/folder"))), -1);
    EXPECT_EQ(HostStatistics::totalBytes(QString()), -1);
}

TEST(HostStatistics, ProcessorCountersOfEveryProcessor)
{
    const auto first = HostStatistics::processorTicks();
    ASSERT_TRUE(first.has_value());
    ASSERT_FALSE(first->empty());
    volatile double spin = 0;
    for (int i = 0; i < 2000000; ++i)
        spin = spin + std::sqrt(double(i));
    const auto second = HostStatistics::processorTicks();
    ASSERT_TRUE(second.has_value());
    // The samples are paired by index below, so both must list the same number of processors.
    ASSERT_EQ(second->size(), first->size());
    // The counters are summed over all processors and states, and only the totals are compared.
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    for (size_t i = 0; i < first->size(); ++i) {
        const ProcessorTicks& a = (*first)[i];
        const ProcessorTicks& b = (*second)[i];
        before += a.user + a.system + a.idle + a.nice;
        after += b.user + b.system + b.idle + b.nice;
    }
    // Equal totals are accepted, as the counters advance in coarse steps.
    EXPECT_GE(after, before);
}

TEST(LoginItem, AutostartEntryIsWrittenAndRemoved)
{
    const QString entry = Paths::autostart() + QStringLiteral("/kov.desktop");
    // Removes an entry left by an earlier run, and must succeed even when there is nothing to
    // remove.
    EXPECT_TRUE(LoginItem::setEnabled(false));
    EXPECT_FALSE(LoginItem::isEnabled());

    // The path holds a blank and a dollar sign, the two characters that need different treatment
    // in the Exec line.
    ASSERT_TRUE(LoginItem::setEnabled(true, QStringLiteral("/opt/kov client/bin/kov$1")));
    EXPECT_TRUE(LoginItem::isEnabled());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("Type=Application\n"));
    // Quoted for the blank, "$" escaped for the shell-like Exec rules (backslash doubled).
    EXPECT_TRUE(text.contains("Exec=\"/opt/kov client/bin/kov\\\\$1\"\n")) << text.constData();

    // A line end in the program would add keys to the entry.
    EXPECT_FALSE(LoginItem::setEnabled(true, QStringLiteral("/bin/kov\nHidden=true")));
    EXPECT_TRUE(LoginItem::setEnabled(false));
    EXPECT_FALSE(LoginItem::isEnabled());
    // Looks at the file itself too, so that isEnabled() is not the only witness.
    EXPECT_FALSE(QFile::exists(entry));
}

TEST(DesktopNotice, FallsBackToStandardErrorWithoutANotificationService)
{
    // The address belongs to the whole process, so it is put back before the expectations for the
    // tests that follow.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    testing::internal::CaptureStderr();
    const bool shown = DesktopNotice::show(QStringLiteral("Disk full"), QStringLiteral("Recording stopped"));
    const std::string err = testing::internal::GetCapturedStderr();
    if (!saved.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    // False tells the caller that no notice appeared on the desktop, even though the text was
    // written to standard error.
    EXPECT_FALSE(shown);
    EXPECT_NE(err.find("Disk full: Recording stopped"), std::string::npos);
}

TEST(SoundPlayer, PlaysAWaveFileAndRefusesOthers)
{
    QTemporaryDir dir;
    // 0.05 s of 8 kHz 16-bit mono silence.
    const QString wav = dir.filePath(QStringLiteral("Alarm.wav"));
    {
        // The inner block closes the file, so its bytes are flushed before the player opens it.
        constexpr quint32 kSamples = 400;
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        // Wave files are little-endian, while QDataStream writes big-endian by default.
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 36 of headers plus 800 of samples gives
        // 836.
        out << quint32(36 + kSamples * 2);
        out.writeRawData("WAVEfmt ", 8);
        // A 16-byte format block: PCM, one channel, 8000 samples a second, 8000 * 2 = 16000 bytes
        // a second, 2 bytes a frame, 16 bits a sample.
        out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
            << quint16(16);
        out.writeRawData("data", 4);
        out << quint32(kSamples * 2);
        for (quint32 i = 0; i < kSamples; ++i)
            out << qint16(0);
    }
    EXPECT_TRUE(SoundPlayer::play(wav));

    // Named like a wave file, so only its content can get it refused.
    const QString text = dir.filePath(QStringLiteral("notes.wav"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a sound");
    }
    EXPECT_FALSE(SoundPlayer::play(text));
    EXPECT_FALSE(SoundPlayer::play(dir.filePath(QStringLiteral("missing.wav"))));
}

TEST(Activity, BeginAndEndAreSafeWithoutALoginManager)
{
    // Point the system bus nowhere, so the test never touches the host's session.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kov-test-bus");
    // Nothing is asserted: the test passes if the calls return, including the second end, which
    // has no begin left to match.
    Activity::begin(QStringLiteral("video"));
    Activity::begin(QStringLiteral("video")); // a second begin keeps the first
    Activity::end();
    Activity::end();
}
