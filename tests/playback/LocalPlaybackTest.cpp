// The local playback tab over real recording files in a temporary recording
// folder, the real player and the playback cells under the test X server: the
// day search, its alerts, ticking rows, playing, speeds, seeks and the cursor,
// an opened file, the tab while playing and the screen's release.

#include "tests/playback/LocalRecordings.h"
#include "tests/playback/PlaybackEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include "playback/TimeTableView.h"
#include "playback/VideoPlaybackController.h"

#include "core/helpers/WmAdditions.h"
#include "core/widgets/YRButton.h"
#include "gateway/DispatchCenter.h"
#include "libplay/AVPlay.h"
#include "libplay/player/VideoPlayer.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/VideoState.h"
#include "liveview/VideoViewController.h"
#include "tests/gateway/FakeTarvex.h"
#include "tests/gateway/GatewayTestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

#include <set>

using pbtest::text;

namespace {

constexpr double kDay = 86400.0;

class LocalPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeTarvex::instance().reset();
        center = std::make_unique<DispatchCenter>(FakeTarvex::api(), std::make_shared<gwtest::FakeClock>());
        env = std::make_unique<pbtest::PlaybackEnvironment>(*center);
        // Eight channels of two devices: list rows 0..7.
        for (const char* name : { "North", "South" }) {
            auto device = env->storeRecorder(QString::fromLatin1(name), QStringLiteral("10.0.0.9"), 80, 4);
            auto stored = pbtest::PlaybackEnvironment::readBack(device->uniqueId);
            for (int i = 0; i < 4; ++i)
                channels.push_back(pbtest::PlaybackEnvironment::channelId(stored, i));
        }
        files = std::make_unique<pbtest::LocalRecordings>(env->folder() + QStringLiteral("/rec"));
        day = WmAdditions::dateByMovingToBeginningOfDay(QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)));
    }
    void TearDown() override
    {
        screen.reset();
        QCoreApplication::processEvents();
        env.reset();
        center.reset();
    }

    VideoPlaybackController& makeScreen()
    {
        screen = std::make_unique<VideoPlaybackController>();
        screen->view()->resize(1200, 760);
        EXPECT_TRUE(widgettest::showActive(screen->view()));
        return *screen;
    }
    // Ticks list rows by clicking them.
    void tickList(const std::vector<int>& rows)
    {
        for (int row : rows) {
            QTableWidget* table = screen->tableView();
            const QRect cell = table->visualItemRect(table->item(row, 2));
            widgettest::click(table->viewport(), QPointF(cell.center()));
        }
    }
    void setKinds(bool scheduled, bool manual, bool alarm)
    {
        screen->scheduledVideo()->setChecked(scheduled);
        screen->manualVideo()->setChecked(manual);
        screen->alarmVideo()->setChecked(alarm);
    }
    void search(const QDateTime& searched)
    {
        screen->datePicker()->setDate(searched.date());
        widgettest::click(screen->findVideosButton(), QPointF(5, 5));
    }
    // A click on a time-line row's title (ticks or unticks it for playing).
    void tickRow(int row)
    {
        widgettest::click(screen->timeTableView(), QPointF(60, 30 + 32 * row + 16));
    }
    void clickTimeLine(double fraction)
    {
        TimeTableView* line = screen->timeTableView();
        const double area = line->width() - 165;
        widgettest::click(line, QPointF(133 + fraction * area, 30 + 16));
    }
    void press(int tag) { screen->controlButton(tag)->click(); }
    bool waitStopped()
    {
        return kovtest::waitUntil([&] { return !screen->isPlaying() && !screen->isCursorTimerActive(); },
            std::chrono::seconds(30));
    }
    QString folderOf(int listRow, const QString& suffix = QStringLiteral("Cam")) const
    {
        return QStringLiteral("%1_%2").arg(channels[size_t(listRow)]).arg(suffix);
    }
    static QString name(int kind, const QDateTime& begin, const QDateTime& end, const QString& tail = {})
    {
        QString n = RecordFilePaths::finalName(kind, begin, end);
        if (!tail.isEmpty())
            n.insert(n.size() - 4, tail);
        return n;
    }
    QStringList takeMessages() { return env->takeMessages(); }
    static QSize pictureOfPort(int port)
    {
        QSize size;
        if (port < 0 || !AVPLAY_DecodeLock(port))
            return size;
        void* data = nullptr;
        int pitch = 0, width = 0, height = 0;
        if (AVPLAY_GetDecodedData(port, &data, &pitch, &width, &height))
            size = QSize(width, height);
        AVPLAY_DecodeUnLock(port);
        return size;
    }
    void snapshot(const QString& state)
    {
        widgettest::saveArtifact(screen->view()->grab().toImage(), QStringLiteral("local_playback_") + state);
    }
    static std::set<std::tuple<long, long, int>> nodesOf(const VideoPlaybackController::TimeLineRow& row)
    {
        std::set<std::tuple<long, long, int>> out;
        for (const _TTV_NODE& n : row.nodes)
            out.insert({ std::lround(n.begin * kDay), std::lround(n.end * kDay), n.type });
        return out;
    }

    std::unique_ptr<DispatchCenter> center;
    std::unique_ptr<pbtest::PlaybackEnvironment> env;
    std::unique_ptr<pbtest::LocalRecordings> files;
    std::unique_ptr<VideoPlaybackController> screen;
    std::vector<int> channels;
    QDateTime day;
};

TEST_F(LocalPlayback, TheDaySearchListsTheFilesOfTheDayAndTheChosenKinds)
{
    const QDateTime d = day;
    const QString a = folderOf(0);
    // Listed: seconds of the day, kind.
    files->touch(a, name(2, d.addSecs(1), d.addSecs(900))); // red, 1/86400 to 900/86400
    files->touch(a, name(0, d.addSecs(7200), d.addSecs(9000), QStringLiteral("-1"))); // moved to a free name
    files->touch(a, name(1, d.addSecs(10000), d.addSecs(10600)));
    files->touch(folderOf(0, QStringLiteral("Renamed")), name(0, d.addSecs(20000), d.addSecs(20300)));
    // Never listed.
    files->touch(a, name(0, d.addSecs(-600), d.addSecs(300))); // from the day before
    files->touch(a, name(1, d, d.addSecs(600))); // 00:00:00 exactly
    files->touch(a, name(0, d.addSecs(86400 - 600), d.addSecs(86400 + 300))); // into the next day
    files->touch(a, name(0, d.addSecs(3600), d.addSecs(3600))); // end not after begin
    files->touch(a, QStringLiteral("0__PlaceHolder"));
    files->touch(a, QStringLiteral("notes.txt"));
    // A folder of another channel whose id begins with the same digits.
    files->touch(QStringLiteral("%1%2_Cam").arg(channels[0]).arg(5), name(0, d.addSecs(30000), d.addSecs(30100)));

    VideoPlaybackController& s = makeScreen();
    tickList({ 0, 1 });
    struct Case {
        const char* what;
        bool scheduled, manual, alarm;
        std::set<std::tuple<long, long, int>> nodes;
    };
    const std::vector<Case> cases = {
        { "all kinds", true, true, true,
            { { 1, 900, 2 }, { 7200, 9000, 0 }, { 10000, 10600, 1 }, { 20000, 20300, 0 } } },
        { "manual not chosen", true, false, true, { { 1, 900, 2 }, { 7200, 9000, 0 }, { 20000, 20300, 0 } } },
        { "alarm only", false, false, true, { { 1, 900, 2 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setKinds(c.scheduled, c.manual, c.alarm);
        search(d);
        EXPECT_TRUE(takeMessages().isEmpty());
        ASSERT_EQ(s.timeTableContents().size(), 1u);
        const auto& rows = s.timeTableContents().front();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(nodesOf(rows[0]), c.nodes);
        EXPECT_EQ(rows[0].files.size(), rows[0].nodes.size());
        // A ticked channel without recordings still gets its row, without bars.
        EXPECT_EQ(rows[1].channel->uniqueId, channels[1]);
        EXPECT_TRUE(rows[1].nodes.isEmpty());
        EXPECT_EQ(s.beginDate(), d);
    }
    snapshot(QStringLiteral("searched"));
    // The next day holds none of them (the file into it crossed midnight).
    setKinds(true, true, true);
    search(d.addDays(1));
    EXPECT_TRUE(s.timeTableContents().front()[0].nodes.isEmpty());
}

TEST_F(LocalPlayback, SearchAlertsKeepTheTimeLine)
{
    files->touch(folderOf(0), name(0, day.addSecs(60), day.addSecs(120)));
    VideoPlaybackController& s = makeScreen();
    search(day);
    EXPECT_EQ(takeMessages(), QStringList { text("VideoPlayback_Select_Device") });
    tickList({ 0 });
    search(day);
    ASSERT_EQ(s.timeTableContents().front().size(), 1u);
    setKinds(false, false, false);
    search(day);
    EXPECT_EQ(takeMessages(), QStringList { text("VideoPlayback_Select_Type") });
    setKinds(true, true, true);
    // A recording folder that cannot be listed: a file stands where it should be.
    const QString root = files->root();
    ASSERT_TRUE(QDir(root).removeRecursively());
    QFile blocker(root);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    search(day.addDays(-1));
    const QStringList messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(root));
    EXPECT_EQ(s.timeTableContents().front().size(), 1u);
    EXPECT_EQ(s.beginDate(), day);
}

TEST_F(LocalPlayback, AtMostFourRowsAreTicked)
{
    VideoPlaybackController& s = makeScreen();
    tickList({ 0, 1, 2, 3, 4 });
    search(day);
    for (int row = 0; row < 5; ++row)
        tickRow(row);
    EXPECT_EQ(takeMessages(), QStringList { text("VideoPlayback_Support_FourChannel_Playback") });
    const auto& rows = s.timeTableContents().front();
    EXPECT_FALSE(rows[4].checked);
    tickRow(1); // unticked
    tickRow(4);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(rows[4].checked);
    EXPECT_FALSE(rows[1].checked);
    // A click on the list's state header ticks every channel, a second one none.
    widgettest::click(s.tableView()->horizontalHeader()->viewport(), QPointF(10, 8));
    for (const auto& row : s.tableViewContents())
        EXPECT_TRUE(row.checked);
    widgettest::click(s.tableView()->horizontalHeader()->viewport(), QPointF(10, 8));
    for (const auto& row : s.tableViewContents())
        EXPECT_FALSE(row.checked);
}

TEST_F(LocalPlayback, PageSizeFollowsTheTickedRowsAndOnlyRowsWithFilesTakeCells)
{
    ASSERT_TRUE(files->hasClip());
    files->write(channels[0], QStringLiteral("Cam"), day.addSecs(3600), 2);
    VideoPlaybackController& s = makeScreen();
    MultyVideoViewsManager& grid = s.multyVideoViewsManager();
    tickList({ 0, 1 });
    search(day);

    press(VideoPlaybackController::TagPlay);
    EXPECT_EQ(takeMessages(), QStringList { text("KOV_Unchecked") });
    EXPECT_FALSE(s.isPlaying());

    struct Case {
        std::vector<int> rows;
        int pageSize;
    };
    for (const Case& c : { Case { { 0 }, 1 }, Case { { 0, 1 }, 4 } }) {
        for (int row : c.rows)
            tickRow(row);
        press(VideoPlaybackController::TagPlay);
        ASSERT_TRUE(s.isPlaying());
        EXPECT_EQ(grid.pageSize(), c.pageSize);
        ASSERT_EQ(s.runCells().size(), 1u);
        const int cell = s.runCells().front();
        EXPECT_EQ(grid.stateOfView(cell), VideoStatePlaying);
        EXPECT_EQ(s.channelMap().value(QString::number(channels[0])).port, cell);
        EXPECT_EQ(grid.cell(cell)->curChannel()->uniqueId, channels[0]);
        ASSERT_TRUE(kovtest::waitUntil(
            [&] { return pictureOfPort(grid.cell(cell)->port()) == QSize(160, 96); }, std::chrono::seconds(20)));
        snapshot(QStringLiteral("playing_page_%1").arg(c.pageSize));
        press(VideoPlaybackController::TagStop);
        ASSERT_TRUE(waitStopped());
        EXPECT_TRUE(s.runCells().empty());
        EXPECT_TRUE(grid.isFreeView(cell));
        EXPECT_EQ(s.channelMap().value(QString::number(channels[0])).port, -1);
        for (int row : c.rows)
            tickRow(row);
    }
}

} // namespace
