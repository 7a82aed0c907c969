// Recorder files downloaded from the simulated recorder through the screen's
// download window: whole files in the chosen folder, failures, a cancel that
// leaves nothing behind, and no new run before the old worker has ended.

#include "tests/playback/ScreenOverSimulator.h"

#include "core/widgets/KOVTableView.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <set>

using pbtest::text;

namespace {

class DownloadOverSimulator : public pbtest::ScreenOverSimulator {
protected:
    void SetUp() override
    {
        ScreenOverSimulator::SetUp();
        if (HasFatalFailure())
            return;
        nvr = storeNvr();
        target = env->folder() + QStringLiteral("/downloads");
        ASSERT_TRUE(QDir().mkpath(target));
    }
    // The alarm files of yesterday's channel 0, in the download window.
    RecordFileDownloadWindowController& windowWithAlarmFiles()
    {
        NvrVideoPBViewController& s = makeScreen();
        s.normalVideo()->setChecked(false);
        pbtest::tick(s, channel(nvr, 0));
        EXPECT_TRUE(pbtest::search(s, yesterday()));
        s.downloadAction();
        RecordFileDownloadWindowController& window = s.downloadMVC();
        EXPECT_GE(window.recordFilesInfo().size(), 3);
        return window;
    }
    void startRun(RecordFileDownloadWindowController& window, const std::vector<int>& rows)
    {
        for (int row : rows)
            window.tableviewCellAction(row);
        env->dialogs().choices.push_back(target);
        window.download();
        ASSERT_TRUE(window.isDownload());
        EXPECT_EQ(window.destPathTF()->text(), target + QLatin1Char('/'));
    }
    QFileInfoList files() const { return QDir(target).entryInfoList(QDir::Files | QDir::Hidden); }

    std::shared_ptr<CDevice> nvr;
    QString target;
};

TEST_F(DownloadOverSimulator, TickedFilesLieInTheFolderWhole)
{
    RecordFileDownloadWindowController& window = windowWithAlarmFiles();
    window.show();
    startRun(window, { 0, 2 });
    EXPECT_EQ(window.cellText(1, QStringLiteral("pro")), QString());
    ASSERT_TRUE(kovtest::waitUntil([&] { return !window.isWorkerRunning(); }, std::chrono::seconds(30)));
    EXPECT_EQ(window.cellText(0, QStringLiteral("pro")), text("Done"));
    EXPECT_EQ(window.cellText(2, QStringLiteral("pro")), text("Done"));
    std::multiset<qint64> expected { qint64(window.curPageFileInfos()[0]->node.size),
        qint64(window.curPageFileInfos()[2]->node.size) };
    std::multiset<qint64> sizes;
    for (const QFileInfo& f : files()) {
        sizes.insert(f.size());
        EXPECT_TRUE(f.fileName().endsWith(QLatin1String(".h264"))) << f.fileName().toStdString();
    }
    EXPECT_EQ(sizes, expected);
    widgettest::saveArtifact(window.grab().toImage(), QStringLiteral("nvr_download_done"));
}

TEST_F(DownloadOverSimulator, AFailedFileEndsTheRun)
{
    const struct {
        const char* what;
        std::function<void()> steer;
        QString shown;
    } cases[] = {
        { "fails half way", [&] { device(kRecorder).setDownloadFailure(0.5); }, text("Failed") },
        { "every start refused",
            [&] { device(kRecorder).setFailure(kov::wire::Operation::Download, NET_RET_SYSTEM_BUSY); },
            text("KOV_TimeOut") },
    };
    for (const auto& c : cases) {
        RecordFileDownloadWindowController& window = windowWithAlarmFiles();
        window.setRetryWait(std::chrono::milliseconds(20));
        c.steer();
        startRun(window, { 0, 1, 2 });
        ASSERT_TRUE(kovtest::waitUntil([&] { return !window.isWorkerRunning(); }, std::chrono::seconds(30)))
            << c.what;
        EXPECT_EQ(window.cellText(0, QStringLiteral("pro")), c.shown) << c.what;
        for (int row : { 1, 2 })
            EXPECT_EQ(window.cellText(row, QStringLiteral("pro")), text("NVR_RECORD_DOWNLOAD_WAIT"))
                << c.what;
        EXPECT_TRUE(files().isEmpty()) << c.what;
        device(kRecorder).setDownloadFailure(0);
        device(kRecorder).setFailure(kov::wire::Operation::Download, 0);
        screen.reset();
    }
}

// A cancel during a slow file: that file and the rest read "Cancel", no partial file stays, and the
// button takes no new run until the worker has ended.
TEST_F(DownloadOverSimulator, ACancelLeavesNothingAndWaitsForTheWorker)
{
    RecordFileDownloadWindowController& window = windowWithAlarmFiles();
    device(kRecorder).setDownloadRate(window.recordFilesInfo()[0]->node.size / 20);
    // The worker is held in its start of the first file.
    device(kRecorder).setDelay(kov::wire::Operation::Download, std::chrono::milliseconds(600));
    startRun(window, { 0, 1, 2 });
    window.download(); // cancel
    EXPECT_FALSE(window.isDownload());
    EXPECT_EQ(window.downloadBtn()->text(), text("Download"));
    EXPECT_TRUE(window.isWorkerRunning());
    EXPECT_FALSE(window.downloadBtn()->isEnabled());
    env->dialogs().choices.push_back(target);
    window.download(); // no new run yet: the folder is not even asked for
    EXPECT_EQ(env->dialogs().choices.size(), 1u);
    ASSERT_TRUE(kovtest::waitUntil([&] { return !window.isWorkerRunning(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(window.downloadBtn()->isEnabled());
    for (int row : { 0, 1, 2 })
        EXPECT_EQ(window.cellText(row, QStringLiteral("pro")), text("Cancel")) << row;
    EXPECT_TRUE(kovtest::waitUntil([&] { return files().isEmpty(); }));

    // A cancel while the file's bytes come in.
    device(kRecorder).setDelay(kov::wire::Operation::Download, std::chrono::milliseconds(0));
    env->dialogs().choices.clear();
    window.tableViewDidClickTableColumn(0); // the whole page
    window.tableViewDidClickTableColumn(0); // and none
    startRun(window, { 1 });
    ASSERT_TRUE(kovtest::waitUntil(
        [&] { return window.cellText(1, QStringLiteral("pro")).endsWith(QLatin1Char('%')); },
        std::chrono::seconds(20)));
    window.download();
    ASSERT_TRUE(kovtest::waitUntil([&] { return !window.isWorkerRunning(); }, std::chrono::seconds(30)));
    EXPECT_EQ(window.cellText(1, QStringLiteral("pro")), text("Cancel"));
    EXPECT_TRUE(files().isEmpty());
}

} // namespace
