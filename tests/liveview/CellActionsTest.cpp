// A live cell's actions over simulated devices: snapshots (named without ever
// overwriting, written off the main thread, refused without a folder), alarm
// snapshots, the record button with a real recording file, and a camera going
// offline and coming back.

#include "tests/liveview/LiveViewSimulatorFixture.h"

#include "libplay/recording/RecordingNotifications.h"
#include "libplay/recording/file/RecordFilePaths.h"

#include "core/model/DatabaseOperation.h"
#include "core/model/RecordTypeMask.h"
#include "core/widgets/YRButton.h"
#include "platform/foundation/Localization.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>

using namespace lvtest;

namespace {

class CellActions : public LiveViewSimulatorFixture {
protected:
    // Plays the door camera on cell 0 until its port has a picture.
    VideoViewController* playingDoor(MultyVideoViewsManager& grid)
    {
        EXPECT_TRUE(play(grid, 0, door));
        VideoViewController* c = grid.cell(0);
        EXPECT_TRUE(kovtest::waitUntil([&] { return !c->tile().snap().isNull(); }, std::chrono::seconds(20)));
        return c;
    }
    QStringList snapshots() const
    {
        QStringList names = QDir(captureFolder()).entryList(QDir::Files);
        names.sort();
        return names;
    }
};

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next()).fileName();
    files.sort();
    return files;
}

} // namespace

TEST_F(CellActions, SnapshotsAreNamedByKindChannelAndSecondAndNeverOverwrite)
{
    MultyVideoViewsManager& grid = liveGridOnGateway(4);
    VideoViewController* c = playingDoor(grid);
    ASSERT_TRUE(c);
    const QString base = QStringLiteral("0_1100_2024-03-05_14-07-09");
    c->snapButton()->click();
    c->snapButton()->click(); // the same second
    const QStringList names { base + QStringLiteral(".bmp"), base + QStringLiteral("_1.bmp") };
    auto written = [&](const QString& name) {
        QImageReader reader(captureFolder() + QLatin1Char('/') + name);
        return reader.format() == QByteArray("bmp") && reader.size() == QSize(1280, 720);
    };
    ASSERT_TRUE(kovtest::waitUntil([&] { return written(names[0]) && written(names[1]); }));
    EXPECT_EQ(snapshots(), names);
    EXPECT_TRUE(kovtest::waitUntil(
        [&] { return c->videoInfoTF()->text() == KOVLocalizedString(QStringLiteral("capture success")); }));
    EXPECT_TRUE(kovtest::waitUntil([&] { return c->videoInfoTF()->text() == QStringLiteral("cam 11"); }))
        << "the channel's name comes back";
    EXPECT_TRUE(c->snapButton()->isEnabled());

    // The alarm linkage's notice: a kind-1 snapshot of every cell showing the channel.
    post(QStringLiteral("kov alarm snap notification"), { { QStringLiteral("alarm channel id"), 1100 } });
    ASSERT_TRUE(kovtest::waitUntil([&] { return snapshots().size() == 3; }));
    EXPECT_TRUE(snapshots().contains(QStringLiteral("1_1100_2024-03-05_14-07-09.bmp")));

    // Without a picture there is nothing to write.
    bool result = true;
    bool answered = false;
    grid.cell(3)->snap(0, [&](bool ok) {
        result = ok;
        answered = true;
    });
    ASSERT_TRUE(kovtest::waitUntil([&] { return answered; }));
    EXPECT_FALSE(result);
}

TEST_F(CellActions, AnUnmakeableFolderShowsCaptureFailed)
{
    QFile blocker(folder() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    KOVBasicSetting basic(settingsPath());
    basic.setCapturePathName(blocker.fileName());
    ASSERT_TRUE(basic.archive());
    MultyVideoViewsManager& grid = liveGridOnGateway(4);
    VideoViewController* c = playingDoor(grid);
    ASSERT_TRUE(c);
    c->snapButton()->click();
    EXPECT_TRUE(kovtest::waitUntil(
        [&] { return c->videoInfoTF()->text() == KOVLocalizedString(QStringLiteral("capture failed")); }));
    widgettest::saveArtifact(
        grid.cell(0)->view()->grab().toImage(), QStringLiteral("liveview-cell-capture-failed"));
}

// The record button records the channel into a real file through recording control.
TEST_F(CellActions, RecordButtonWritesARecordingFile)
{
    auto stored = std::make_shared<CDevice>(-1, QStringLiteral("Door"), DeviceTypeIPC,
        QStringLiteral("127.0.0.1"), sim(kDoor).port(), QStringLiteral("admin"), QString(), 554,
        QStringLiteral("001201000101"), QString(), 0, 1, nullptr);
    ASSERT_GT(db().insertDeviceWithChannels(stored), 0);
    post(QString::fromLatin1(kDatabaseChangedNotification),
        { { QString::fromLatin1(kDatabaseOperationKey), int(DatabaseOperationDeviceAdded) },
            { QString::fromLatin1(kDatabaseDeviceKey), stored->uniqueId } });
    MultyVideoViewsManager& grid = liveGridOnGateway(4);
    ASSERT_TRUE(play(grid, 0, stored));
    VideoViewController* c = grid.cell(0);
    ASSERT_TRUE(c->recordButton()->isEnabled());
    c->recordButton()->click();
    ASSERT_TRUE(
        kovtest::waitUntil([&] { return c->recordButton()->isChecked() && c->recordButton()->isEnabled(); },
            std::chrono::seconds(15)));
    EXPECT_TRUE(c->recordingIndicator()->property("recordingOn").toBool());
    // Some frames go to the recording, then it stops and its file is closed under its final name.
    const QString root = RecordFilePaths::rootFolder(KOVRecordSetting(settingsPath()).recordingPathName());
    const auto sent = sim(kDoor).framesSent();
    ASSERT_TRUE(
        kovtest::waitUntil([&] { return sim(kDoor).framesSent() > sent + 50; }, std::chrono::seconds(15)));
    c->recordButton()->click();
    ASSERT_TRUE(
        kovtest::waitUntil([&] { return !c->recordButton()->isChecked(); }, std::chrono::seconds(15)));
    EXPECT_FALSE(c->recordingIndicator()->property("recordingOn").toBool());
    ASSERT_TRUE(kovtest::waitUntil(
        [&] {
            const QStringList files = filesUnder(root);
            return files.size() == 1 && files.front().startsWith(QStringLiteral("1__"))
                && files.front().endsWith(".kov");
        },
        std::chrono::seconds(15)))
        << filesUnder(root).join(QLatin1Char(' ')).toStdString();

    // Emptying a recording cell stops its manual recording.
    c->recordButton()->click();
    ASSERT_TRUE(kovtest::waitUntil([&] { return c->recordButton()->isChecked(); }, std::chrono::seconds(15)));
    grid.setViewGroupChannel(0, nullptr, nullptr);
    EXPECT_TRUE(kovtest::waitUntil([&] {
        return recordCenter->queryStateWithChannelId(channelOf(stored)->uniqueId, RecordTypeManual) == 0;
    }));
}

// A camera away from the network: the cell shows the lost connection and stops listening; back, it plays.
TEST_F(CellActions, OfflineAndBack)
{
    MultyVideoViewsManager& grid = liveGridOnGateway(4);
    VideoViewController* c = playingDoor(grid);
    ASSERT_TRUE(c);
    c->listenButton()->click();
    ASSERT_TRUE(c->isListen());
    sim(kDoor).setOnline(false);
    ASSERT_TRUE(kovtest::waitUntil(
        [&] { return c->videoState() == VideoStateLostConnection; }, std::chrono::seconds(20)));
    EXPECT_FALSE(c->isListen());
    EXPECT_EQ(c->videoStateTextField()->text(), KOVLocalizedString(QStringLiteral("lost connection")));
    sim(kDoor).setOnline(true);
    // The live view tests offline devices now and then; here the test does.
    ASSERT_TRUE(kovtest::waitUntil(
        [&] {
            gateway->testOnlineUseDevice(door.get());
            return c->videoState() == VideoStatePlaying;
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(c->videoStateTextField()->text().isEmpty());
}
