// The recorder playback screen and the download window over the gateway and a
// scripted device library, for what a real recorder does not send: search
// results of other channels, recordings across midnight, frames with time
// stamps that are no time, and download progress in exact steps.

#include "tests/playback/PlaybackEnvironment.h"

#include "playback/TimeTableView.h"

#include "core/helpers/WmAdditions.h"
#include "core/widgets/CheckboxHeaderCell.h"
#include "gateway/GatewayNotifications.h"
#include "tests/gateway/FakeTarvex.h"
#include "tests/gateway/GatewayTestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <cmath>
#include <limits>

using pbtest::text;

namespace {

const char* const kIp = "10.0.0.2";

class ScreenOverFakeLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake().reset();
        recorder = &fake().addDevice(kIp, true, 4);
        center = std::make_unique<DispatchCenter>(FakeTarvex::api(), std::make_shared<gwtest::FakeClock>());
        env = std::make_unique<pbtest::PlaybackEnvironment>(*center);
        stored = env->storeRecorder(QStringLiteral("Fake NVR"), QString::fromLatin1(kIp), 80, 4);
        login = pbtest::PlaybackEnvironment::readBack(stored->uniqueId);
        ASSERT_TRUE(login);
        center->testOnlineUseDevice(login.get());
        gwtest::drain(*center, login->uniqueId);
        const QDateTime noon(QDate::currentDate().addDays(-1), QTime(12, 0));
        st = WmAdditions::dateByMovingToBeginningOfDay(noon).toSecsSinceEpoch();
        et = WmAdditions::dateByMovingToEndOfDay(noon).toSecsSinceEpoch();
    }
    void TearDown() override
    {
        screen.reset();
        QCoreApplication::processEvents();
        env.reset();
        center.reset();
    }
    static FakeTarvex& fake() { return FakeTarvex::instance(); }

    NvrVideoPBViewController& makeScreen()
    {
        screen = std::make_unique<NvrVideoPBViewController>(center.get());
        return *screen;
    }
    int channel(int index) const { return pbtest::PlaybackEnvironment::channelId(stored, index); }
    static NvrRecordNode node(
        uint32_t id, int channel, int64_t start, int64_t end, int type, uint32_t size = 1000)
    {
        NvrRecordNode n {};
        n.fileId = id;
        n.channel = int8_t(channel);
        n.start = uint32_t(start);
        n.end = uint32_t(end);
        n.type = int8_t(type);
        n.size = size;
        return n;
    }
    // The started downloads, by file id, in order.
    static std::vector<uint32_t> downloads()
    {
        std::vector<uint32_t> ids;
        for (const std::string& line : fake().callLog()) {
            if (line.rfind("nvrDownloadRecord ", 0) == 0)
                ids.push_back(uint32_t(std::stoul(line.substr(18))));
        }
        return ids;
    }
    static int cancels()
    {
        int n = 0;
        for (const std::string& line : fake().callLog())
            n += line.rfind("nvrDownLoadCancel", 0) == 0 ? 1 : 0;
        return n;
    }
    void progress(double percent)
    {
        NotificationCenter::defaultCenter().post(GatewayNotifications::kRecordFileDownloadProgress,
            center.get(),
            { { GatewayNotifications::kDeviceId, stored->uniqueId },
                { GatewayNotifications::kProgress, percent }, { GatewayNotifications::kIndex, 0 } });
        QCoreApplication::processEvents();
    }
    // Items of the stored recorder, file ids 1 .. n, later ids starting later.
    RecordDownloadItems items(int n) const
    {
        RecordDownloadItems list;
        for (int i = 1; i <= n; ++i) {
            auto item = std::make_shared<RecordDownloadItem>();
            item->dev = login;
            item->node = node(uint32_t(i), 0, st + 600 * i, st + 600 * i + 60, 4, uint32_t(i) * 1048576);
            list.append(item);
        }
        return list;
    }
    // Ticks every row of the page and starts a run into the test's folder.
    void startRun(RecordFileDownloadWindowController& window)
    {
        window.tableViewDidClickTableColumn(0);
        env->dialogs().choices.push_back(env->folder());
        window.download();
        ASSERT_TRUE(window.isDownload());
    }

    FakeTarvex::Device* recorder = nullptr;
    std::unique_ptr<DispatchCenter> center;
    std::unique_ptr<pbtest::PlaybackEnvironment> env;
    std::shared_ptr<CDevice> stored, login;
    std::unique_ptr<NvrVideoPBViewController> screen;
    int64_t st = 0, et = 0;
};

// A search keeps what belongs to the day's ticked channels: other channels and channels the recorder
// does not have are dropped, ranges are cut to the day, rows follow the channel index.
TEST_F(ScreenOverFakeLibrary, SearchResultsAreCutToTheDayAndTheTickedChannels)
{
    // The scripted library answers result i with record i, whatever the channel mask.
    recorder->records = {
        node(1, 0, st - 3600, st + 3600, 1), // began the day before
        node(2, 1, st + 100, st + 200, 1), // a channel that was not ticked
        node(3, 7, st + 300, st + 400, 4), // a channel index the recorder does not have
        node(4, 2, et - 599, et + 3600, 8), // runs past 23:59:59
        node(5, 0, st + 43200, st + 45000, 2),
        node(6, 2, st + 50000, st + 50100, 4),
    };
    NvrVideoPBViewController& s = makeScreen();
    pbtest::tick(s, channel(2));
    pbtest::tick(s, channel(0));
    ASSERT_TRUE(pbtest::search(s, QDate::currentDate().addDays(-1)));
    ASSERT_EQ(s.ttvContents().size(), 1u);
    const auto& rows = s.ttvContents()[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].channel->logicId, 0);
    EXPECT_EQ(rows[1].channel->logicId, 2);
    // Four records match the mask of channels 0 and 2, so results 0 .. 3 are read.
    ASSERT_EQ(rows[0].ttvNodes.size(), 1u);
    EXPECT_EQ(rows[0].ttvNodes[0].begin, 0.0);
    EXPECT_DOUBLE_EQ(rows[0].ttvNodes[0].end, 1.0 / 24);
    EXPECT_EQ(rows[0].ttvNodes[0].type, 0);
    EXPECT_EQ(rows[0].fileInfos.at(0).fileId, 1u);
    ASSERT_EQ(rows[1].ttvNodes.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[1].ttvNodes[0].begin, (86399.0 - 599) / 86400);
    EXPECT_DOUBLE_EQ(rows[1].ttvNodes[0].end, 86399.0 / 86400);
    EXPECT_EQ(rows[1].ttvNodes[0].type, 2);
    EXPECT_EQ(rows[1].fileInfos.at(0).fileId, 4u);
    EXPECT_EQ(s.st(), st);
    EXPECT_EQ(s.et(), et);
}

// Frames whose time stamp is no time, and sound, leave the cursor where the last good picture put it.
TEST_F(ScreenOverFakeLibrary, OnlyPicturesWithATimeMoveTheCursor)
{
    recorder->records = { node(1, 0, st, st + 7200, 1) };
    NvrVideoPBViewController& s = makeScreen();
    pbtest::tick(s, channel(0));
    ASSERT_TRUE(pbtest::search(s, QDate::currentDate().addDays(-1)));
    ASSERT_TRUE(pbtest::play(s));
    ASSERT_EQ(fake().playbackHandles().size(), 1u);
    const int64_t playback = fake().playbackHandles()[0];
    const double noon = double(st) + 43200;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        int frameType;
        double stamp;
        double position;
    } frames[] = {
        { "no picture yet", NET_FRAME_VIDEO, nan, 0.0 },
        { "a picture at noon", NET_FRAME_VIDEO, noon, 0.5 },
        { "not a number", NET_FRAME_VIDEO, nan, 0.5 },
        { "infinite", NET_FRAME_VIDEO, inf, 0.5 },
        { "negative", NET_FRAME_VIDEO, -5.0, 0.5 },
        { "sound", NET_FRAME_AUDIO, noon + 3600, 0.5 },
        { "a picture at 18:00", NET_FRAME_VIDEO, noon + 6 * 3600, 0.75 },
    };
    for (const auto& f : frames) {
        fake().pushPlaybackFrame(playback, 0, f.frameType, QByteArray(16, '\0'), f.stamp);
        s.updateTimeTableUIAction();
        EXPECT_DOUBLE_EQ(s.timeTableView()->positionOfGroup(0), f.position) << f.what;
    }
    s.performStop();
}

TEST_F(ScreenOverFakeLibrary, DownloadProgressTextsAndTheEndOfARun)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::vector<std::vector<double>> progress; // per started file
        std::vector<QString> final;
    } cases[] = {
        { "all done", { { 0, 37, 100 }, { 100 }, { 100 } }, { text("Done"), text("Done"), text("Done") } },
        { "the second fails", { { 0, 37, 100 }, { 101 } },
            { text("Done"), text("Failed"), text("NVR_RECORD_DOWNLOAD_WAIT") } },
        { "negative", { { 12, -1 } },
            { text("Failed"), text("NVR_RECORD_DOWNLOAD_WAIT"), text("NVR_RECORD_DOWNLOAD_WAIT") } },
        { "not a number", { { nan } },
            { text("Failed"), text("NVR_RECORD_DOWNLOAD_WAIT"), text("NVR_RECORD_DOWNLOAD_WAIT") } },
        { "truncated, then done", { { 99.9, 100.4 }, { 100 }, { 100 } },
            { text("Done"), text("Done"), text("Done") } },
    };
    for (const auto& c : cases) {
        const size_t before = downloads().size();
        const auto started = [&] { return downloads().size() - before; };
        RecordFileDownloadWindowController window(*center);
        window.setRetryWait(std::chrono::milliseconds(1));
        ASSERT_TRUE(window.setRecordFilesInfo(items(3)));
        startRun(window);
        // Newest first: file 3, 2, 1.
        for (size_t f = 0; f < c.progress.size(); ++f) {
            ASSERT_TRUE(kovtest::waitUntil([&] { return started() == f + 1; })) << c.what << " file " << f;
            EXPECT_EQ(downloads().back(), uint32_t(3 - f)) << c.what;
            for (double p : c.progress[f]) {
                progress(p);
                if (p >= 0 && p < 100) {
                    const QString percent = QStringLiteral("%1%").arg(int(p));
                    EXPECT_TRUE(kovtest::waitUntil([&] {
                        return window.cellText(int(f), QStringLiteral("pro")) == percent;
                    })) << c.what
                        << " " << p;
                }
            }
        }
        ASSERT_TRUE(kovtest::waitUntil([&] { return !window.isWorkerRunning(); })) << c.what;
        EXPECT_EQ(started(), c.progress.size()) << c.what;
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(window.cellText(row, QStringLiteral("pro")), c.final[size_t(row)])
                << c.what << " row " << row;
        EXPECT_FALSE(window.isDownload());
        EXPECT_EQ(window.downloadBtn()->text(), text("Download"));
        EXPECT_TRUE(window.downloadBtn()->isEnabled());
    }
}

// A cancel in the second of four files cancels that one at the recorder and starts no other.
TEST_F(ScreenOverFakeLibrary, CancelInTheSecondOfFourFiles)
{
    RecordFileDownloadWindowController window(*center);
    ASSERT_TRUE(window.setRecordFilesInfo(items(4)));
    startRun(window);
    ASSERT_TRUE(kovtest::waitUntil([&] { return downloads().size() == 1; }));
    progress(100);
    ASSERT_TRUE(kovtest::waitUntil([&] { return downloads().size() == 2; }));
    progress(40);
    window.download(); // the button cancels now
    EXPECT_FALSE(window.isDownload());
    EXPECT_EQ(window.downloadBtn()->text(), text("Download"));
    // A late "done" of the cancelled file does not undo the cancel.
    progress(100);
    ASSERT_TRUE(kovtest::waitUntil([&] { return !window.isWorkerRunning(); }));
    EXPECT_EQ(downloads().size(), 2u);
    EXPECT_EQ(cancels(), 1);
    EXPECT_EQ(window.cellText(0, QStringLiteral("pro")), text("Done"));
    for (int row : { 1, 2, 3 })
        EXPECT_EQ(window.cellText(row, QStringLiteral("pro")), text("Cancel")) << row;
}

TEST_F(ScreenOverFakeLibrary, ClosingDuringARunAndTheWindowsRelease)
{
    auto window = std::make_unique<RecordFileDownloadWindowController>(*center);
    window->show();
    ASSERT_TRUE(window->setRecordFilesInfo(items(2)));
    startRun(*window);
    ASSERT_TRUE(kovtest::waitUntil([&] { return downloads().size() == 1; }));
    // No other list under a run, and no closing.
    EXPECT_FALSE(window->setRecordFilesInfo(items(5)));
    EXPECT_EQ(window->recordFilesInfo().size(), 2);
    env->takeMessages();
    window->close();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(env->dialogs().shown.size(), 1u);
    EXPECT_EQ(env->dialogs().shown[0].alert.message, text("RecordFileDownload_Downloading"));
    EXPECT_EQ(env->dialogs().shown[0].alert.informative, text("RecordFileDownload_Stop_Downloading"));
    // Released while the worker waits for the file's end: the run is cancelled and the worker joined.
    window.reset();
    EXPECT_EQ(cancels(), 1);
    EXPECT_EQ(downloads().size(), 1u);
}

TEST_F(ScreenOverFakeLibrary, NothingTickedAndNoFolder)
{
    RecordFileDownloadWindowController window(*center);
    ASSERT_TRUE(window.setRecordFilesInfo(items(2)));
    window.download();
    EXPECT_EQ(env->takeMessages(), QStringList { text("RecordFileDownload_NoFile_Selected") });
    window.tableviewCellAction(1);
    window.download(); // the chooser is cancelled (no answer)
    EXPECT_FALSE(window.isDownload());
    EXPECT_TRUE(env->takeMessages().isEmpty());
    EXPECT_TRUE(downloads().empty());
    EXPECT_TRUE(window.cellText(1, QStringLiteral("pro")).isEmpty());
}

TEST_F(ScreenOverFakeLibrary, PagesOfTwentyNewestFirst)
{
    RecordFileDownloadWindowController window(*center);
    ASSERT_TRUE(window.setRecordFilesInfo(items(45)));
    EXPECT_EQ(window.pageCnt(), 3u);
    EXPECT_EQ(window.pageCntTF()->text(), QStringLiteral("3"));
    const struct {
        uint64_t page;
        int rows;
        uint32_t firstFile; // the newest of the page
        const char* firstNum;
        const char* lastNum;
    } pages[] = { { 0, 20, 45, "1", "20" }, { 1, 20, 25, "21", "40" }, { 2, 5, 5, "41", "45" } };
    for (const auto& p : pages) {
        ASSERT_TRUE(window.setCurPage(p.page));
        EXPECT_EQ(window.curPageFileInfos().size(), p.rows) << p.page;
        EXPECT_EQ(window.model()->rowCount(), p.rows) << p.page;
        EXPECT_EQ(window.curPageFileInfos().front()->node.fileId, p.firstFile) << p.page;
        EXPECT_EQ(window.cellText(0, QStringLiteral("num")), QString::fromLatin1(p.firstNum));
        EXPECT_EQ(window.cellText(p.rows - 1, QStringLiteral("num")), QString::fromLatin1(p.lastNum));
        EXPECT_EQ(window.curPageTF()->text(), QString::number(p.page + 1));
    }
    EXPECT_EQ(window.cellText(0, QStringLiteral("type")), text("Alarm Record"));
    EXPECT_EQ(window.cellText(0, QStringLiteral("size")), QStringLiteral("5.00MB"));
    EXPECT_EQ(window.cellText(0, QStringLiteral("chn")), QStringLiteral("1"));
    EXPECT_FALSE(window.setCurPage(3));
    window.nextPage();
    EXPECT_EQ(window.curPage(), 2u);

    // The page field: 1 to 3 jump there, anything else changes nothing.
    const struct {
        const char* typed;
        uint64_t page;
    } jumps[] = { { "1", 0 }, { "3", 2 }, { "0", 2 }, { "4", 2 }, { "x", 2 }, { "-1", 2 }, { "2", 1 } };
    for (const auto& j : jumps) {
        window.curPageTF()->setText(QString::fromLatin1(j.typed));
        window.jump();
        EXPECT_EQ(window.curPage(), j.page) << j.typed;
    }

    // Paging turns the header's box off and keeps the items' ticks.
    ASSERT_TRUE(window.setCurPage(0));
    window.lastPage();
    EXPECT_EQ(window.curPage(), 0u);
    window.tableViewDidClickTableColumn(0);
    EXPECT_TRUE(window.headerCell()->getState());
    EXPECT_EQ(window.cellText(19, QStringLiteral("checked")), QStringLiteral("1"));
    window.nextPage();
    EXPECT_FALSE(window.headerCell()->getState());
    EXPECT_EQ(window.cellText(0, QStringLiteral("checked")), QStringLiteral("0"));
    window.tableviewCellAction(3);
    window.lastPage();
    EXPECT_EQ(window.cellText(7, QStringLiteral("checked")), QStringLiteral("1"));
    int ticked = 0;
    for (const auto& item : window.recordFilesInfo())
        ticked += item->checked ? 1 : 0;
    EXPECT_EQ(ticked, 21);

    // An empty list shows an empty page, not the rows of the last one.
    ASSERT_TRUE(window.setRecordFilesInfo({}));
    EXPECT_EQ(window.pageCnt(), 0u);
    EXPECT_EQ(window.model()->rowCount(), 0);
    EXPECT_TRUE(window.curPageFileInfos().isEmpty());
    window.nextPage();
    window.tableviewCellAction(0);
    EXPECT_EQ(window.model()->rowCount(), 0);
}

} // namespace
