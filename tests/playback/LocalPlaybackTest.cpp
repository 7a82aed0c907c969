// The local playback tab over real recording files in a temporary recording
// folder, the real player and the playback cells under the test X server: the
// day search, its alerts, ticking rows, playing, speeds, seeks and the cursor,
// an opened file, the tab while playing and the screen's release.

#include "tests/playback/DecodedPicture.h"
#include "tests/playback/LocalRecordings.h"
#include "tests/playback/PlaybackEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include "playback/TimeTableView.h"
#include "playback/VideoPlaybackController.h"

#include "core/app/AppDelegate.h"
#include "core/app/SharedAlert.h"
#include "core/helpers/KOVVideoFileName.h"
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
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimeEdit>

#include <set>

using pbtest::text;

namespace {

// Time-line bars and the cursor are kept as fractions of a day, so the tests multiply by this to
// compare in seconds: 36005 seconds, 10:00:05, is the position 36005/86400.
constexpr double kDay = 86400.0;

// The application's lock and its shared alert, as the shell has them.
class LockingAppDelegate : public AppDelegate {
public:
    std::optional<KOVUser> currentUser() const override { return std::nullopt; }
    bool isAppLocked() const override { return locked; }
    SharedAlert& alert() override { return m_alert; }
    QWidget* window() const override { return nullptr; }
    void addDevice(QObject*) override { }

    // Switched by the lock test while the delegate is in use, since isAppLocked() reads it on each
    // call.
    bool locked = false;
    // Alerts in the order they were raised, each as "message/informative". Declared ahead of
    // m_alert, whose handler writes into it.
    QStringList shown;

private:
    // The handler captures this, so the delegate has to stay at one address and outlive whatever
    // can still raise an alert through it.
    SharedAlert m_alert { [this](QWidget*, const QString& message, const QString& informative) {
        shown.append(message + QLatin1Char('/') + informative);
    } };
};

class LocalPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeTarvex::instance().reset();
        // The center comes before the environment, which is built on a reference to it; TearDown
        // takes them down in the opposite order.
        center = std::make_unique<DispatchCenter>(FakeTarvex::api(), std::make_shared<gwtest::FakeClock>());
        env = std::make_unique<pbtest::PlaybackEnvironment>(*center);
        // Eight channels of two devices: list rows 0..7.
        for (const char* name : { "North", "South" }) {
            auto device = env->storeRecorder(QString::fromLatin1(name), QStringLiteral("10.0.0.9"), 80, 4);
            // The channel ids are taken from the device as read back by its id, not from the
            // object just stored. North's four ids land at indexes 0 to 3 and South's at 4 to 7.
            auto stored = pbtest::PlaybackEnvironment::readBack(device->uniqueId);
            for (int i = 0; i < 4; ++i)
                channels.push_back(pbtest::PlaybackEnvironment::channelId(stored, i));
        }
        files = std::make_unique<pbtest::LocalRecordings>(env->folder() + QStringLiteral("/rec"));
        // Yesterday's midnight, reached from its noon. Tests write moments as seconds from it, so
        // on a day without a clock change addSecs(7200) is 02:00:00.
        day = WmAdditions::dateByMovingToBeginningOfDay(
            QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)));
    }
    void TearDown() override
    {
        // The screen goes first and pending events are handled while the environment and the
        // center still exist; only then are those two released.
        screen.reset();
        QCoreApplication::processEvents();
        env.reset();
        center.reset();
    }

    VideoPlaybackController& makeScreen()
    {
        // The new screen is built before the assignment destroys the old one. A reference returned
        // by an earlier call dangles from here on.
        screen = std::make_unique<VideoPlaybackController>();
        // A fixed size keeps the cells and rows that the helpers click by coordinates laid out the
        // same way from test to test.
        screen->view()->resize(1200, 760);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(widgettest::showActive(screen->view()));
        return *screen;
    }
    // Ticks list rows by clicking them.
    void tickList(const std::vector<int>& rows)
    {
        for (int row : rows) {
            QTableWidget* table = screen->tableView();
            // visualItemRect() answers in viewport coordinates, so the click has to go to the
            // viewport and not to the table itself.
            const QRect cell = table->visualItemRect(table->item(row, 2));
            widgettest::click(table->viewport(), QPointF(cell.center()));
        }
    }
    // Sets the boxes only; the results on show change with the next search.
    void setKinds(bool scheduled, bool manual, bool alarm)
    {
        screen->scheduledVideo()->setChecked(scheduled);
        screen->manualVideo()->setChecked(manual);
        screen->alarmVideo()->setChecked(alarm);
    }
    void search(const QDateTime& searched)
    {
        // Only the date is handed over; a time of day in the argument plays no part.
        screen->datePicker()->setDate(searched.date());
        widgettest::click(screen->findVideosButton(), QPointF(5, 5));
    }
    // A click on a time-line row's title (ticks or unticks it for playing).
    void tickRow(int row) { widgettest::click(screen->timeTableView(), QPointF(60, 30 + 32 * row + 16)); }
    void clickTimeLine(double fraction)
    {
        TimeTableView* line = screen->timeTableView();
        const double area = line->width() - 165;
        widgettest::click(line, QPointF(133 + fraction * area, 30 + 16));
    }
    // Activates the button directly instead of sending a mouse click at a point. The lock test
    // needs the real click and therefore goes through widgettest::click.
    void press(int tag) { screen->controlButton(tag)->click(); }
    // The screen playing one searched channel with a 30-second recording.
    VideoPlaybackController& playOneChannel()
    {
        EXPECT_TRUE(files->hasClip());
        // The order matters: the file must exist before the search, and the search must have made
        // the time-line row before it can be ticked and played. The recording runs from 00:10:00.
        files->write(channels[0], QStringLiteral("Cam"), day.addSecs(600), 30);
        VideoPlaybackController& s = makeScreen();
        tickList({ 0 });
        search(day);
        tickRow(0);
        press(VideoPlaybackController::TagPlay);
        EXPECT_TRUE(s.isPlaying());
        return s;
    }
    // Stopping completes some time after the button is pressed, so both the player state and the
    // cursor timer are polled, for up to 30 seconds. Call it before checking that cells are free.
    bool waitStopped()
    {
        return kovtest::waitUntil(
            [&] { return !screen->isPlaying() && !screen->isCursorTimerActive(); }, std::chrono::seconds(30));
    }
    // Channel folders are named by id, an underscore and a name, as in "12_Cam". The suffix can
    // differ so that one channel has several folders.
    QString folderOf(int listRow, const QString& suffix = QStringLiteral("Cam")) const
    {
        return QStringLiteral("%1_%2").arg(channels[size_t(listRow)]).arg(suffix);
    }
    // The tail is put in front of the last four characters, which keeps a dot and three-letter
    // extension at the end of the name.
    static QString name(int kind, const QDateTime& begin, const QDateTime& end, const QString& tail = {})
    {
        QString n = RecordFilePaths::finalName(kind, begin, end);
        if (!tail.isEmpty())
            n.insert(n.size() - 4, tail);
        return n;
    }
    QStringList takeMessages() { return env->takeMessages(); }
    // The image name tells the play button's state: "Pause Off" while playing, "Play Off" when
    // paused or stopped.
    static QString YRButtonImage(VideoPlaybackController& s)
    {
        return s.playButton()->property("kovImage").toString();
    }
    static QSize pictureOfPort(int port) { return pbtest::pictureOfPort(port); }
    void snapshot(const QString& state)
    {
        // From the screen, so that the GL cells show as drawn.
        QCoreApplication::processEvents();
        QWidget* view = screen->view();
        const QImage image = view->screen()->grabWindow(view->winId()).toImage();
        widgettest::saveArtifact(image, QStringLiteral("local_playback_") + state);
    }
    // Turns bars into whole seconds, rounding because a fraction such as 1/86400 has no exact
    // double. Being a set, the result does not depend on the order of the bars, and equal bars
    // count once.
    static std::set<std::tuple<long, long, int>> nodesOf(const VideoPlaybackController::TimeLineRow& row)
    {
        std::set<std::tuple<long, long, int>> out;
        for (const _TTV_NODE& n : row.nodes)
            out.insert({ std::lround(n.begin * kDay), std::lround(n.end * kDay), n.type });
        return out;
    }

    // Members are destroyed in reverse order, so even without the resets in TearDown the screen
    // would go before the environment, and the environment before the center.
    std::unique_ptr<DispatchCenter> center;
    std::unique_ptr<pbtest::PlaybackEnvironment> env;
    std::unique_ptr<pbtest::LocalRecordings> files;
    std::unique_ptr<VideoPlaybackController> screen;
    // Indexed by list row: channels[4] is the first channel of the second device.
    std::vector<int> channels;
    QDateTime day;
};

// The files here are empty, so the expected bars can come only from folder and file names.
TEST_F(LocalPlayback, TheDaySearchListsTheFilesOfTheDayAndTheChosenKinds)
{
    const QDateTime d = day;
    const QString a = folderOf(0);
    // Listed: seconds of the day, kind.
    files->touch(a, name(2, d.addSecs(1), d.addSecs(900))); // red, 1/86400 to 900/86400
    // Still expected as 7200 to 9000 of kind 0: the extra "-1" must not spoil the reading of the
    // times.
    files->touch(a, name(0, d.addSecs(7200), d.addSecs(9000), QStringLiteral("-1"))); // moved to a free name
    files->touch(a, name(1, d.addSecs(10000), d.addSecs(10600)));
    // A second folder with the same id but another name. Its file joins the same row instead of
    // making a new one.
    files->touch(folderOf(0, QStringLiteral("Renamed")), name(0, d.addSecs(20000), d.addSecs(20300)));
    // Never listed.
    files->touch(a, name(0, d.addSecs(-600), d.addSecs(300))); // from the day before
    files->touch(a, name(1, d, d.addSecs(600))); // 00:00:00 exactly
    files->touch(a, name(0, d.addSecs(86400 - 600), d.addSecs(86400 + 300))); // into the next day
    files->touch(
        a, KOVVideoFileName::videoFileName(0, d.addSecs(3600), d.addSecs(3600))); // end not after begin
    files->touch(a, QStringLiteral("0__PlaceHolder"));
    files->touch(a, QStringLiteral("notes.txt"));
    // A folder of another channel whose id begins with the same digits.
    files->touch(
        QStringLiteral("%1%2_Cam").arg(channels[0]).arg(5), name(0, d.addSecs(30000), d.addSecs(30100)));

    VideoPlaybackController& s = makeScreen();
    tickList({ 0, 1 });
    // The cases run one after another on one screen, so each also shows that a search replaces the
    // bars of the search before it.
    struct Case {
        const char* what;
        bool scheduled, manual, alarm;
        std::set<std::tuple<long, long, int>> nodes;
    };
    // The boxes map to the numbers in the file names: scheduled is 0, manual 1 and alarm 2.
    // Dropping manual thus removes only the bar from 10000 to 10600.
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
        // One group holds the rows of the search. ASSERT is needed, since the next line takes
        // front() of the vector.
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
    // The file from 23:50:00 to 00:05:00 belongs to neither day: it ends after the first and
    // begins before the second.
    search(d.addDays(1));
    EXPECT_TRUE(s.timeTableContents().front()[0].nodes.isEmpty());
}

TEST_F(LocalPlayback, ARecordingShorterThanASecondIsFoundByTheDaySearch)
{
    ASSERT_TRUE(files->hasClip());
    // Five pictures from 11:06:40.200 to 11:06:40.360: begin and end fall in one second.
    const QString path = files->writePictures(
        channels[0], QStringLiteral("Cam"), day.addSecs(40000).addMSecs(200), 5, RecordFileAlarm);
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    VideoPlaybackController& s = makeScreen();
    tickList({ 0 });
    search(day);
    ASSERT_EQ(s.timeTableContents().size(), 1u);
    const auto& row = s.timeTableContents().front().at(0);
    // Both ends lie in second 40000, yet the bar is expected to reach 40001, so that it has a
    // width.
    EXPECT_EQ(nodesOf(row), (std::set<std::tuple<long, long, int>> { { 40000, 40001, RecordFileAlarm } }));
    ASSERT_EQ(row.files.size(), 1);
    EXPECT_EQ(row.files.front().filePath, path);
}

// Each refused search must leave the rows and the date of the last good one in place.
TEST_F(LocalPlayback, SearchAlertsKeepTheTimeLine)
{
    files->touch(folderOf(0), name(0, day.addSecs(60), day.addSecs(120)));
    VideoPlaybackController& s = makeScreen();
    search(day);
    EXPECT_EQ(takeMessages(), QStringList { text("VideoPlayback_Select_Device") });
    tickList({ 0 });
    // The good search whose single row and date the end of the test compares with.
    search(day);
    ASSERT_EQ(s.timeTableContents().front().size(), 1u);
    setKinds(false, false, false);
    search(day);
    EXPECT_EQ(takeMessages(), QStringList { text("VideoPlayback_Select_Type") });
    setKinds(true, true, true);
    // A recording folder that cannot be listed: a file stands where it should be.
    const QString root = files->root();
    // The folder is removed and a plain file made at the same path, so the path exists but cannot
    // be listed as a directory.
    ASSERT_TRUE(QDir(root).removeRecursively());
    QFile blocker(root);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Another day is asked for on purpose: beginDate() still being the old day then shows that the
    // failed search changed nothing.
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
    // Five rows, one more than may be ticked for playing; the list itself takes them without an
    // alert.
    tickList({ 0, 1, 2, 3, 4 });
    search(day);
    for (int row = 0; row < 5; ++row)
        tickRow(row);
    EXPECT_EQ(takeMessages(), QStringList { text("VideoPlayback_Support_FourChannel_Playback") });
    // A reference into the screen's contents, so later clicks show up in it. A new search could
    // replace the rows and must not come between.
    const auto& rows = s.timeTableContents().front();
    EXPECT_FALSE(rows[4].checked);
    // Unticking row 1 leaves three ticked, which makes room for row 4.
    tickRow(1); // unticked
    tickRow(4);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(rows[4].checked);
    EXPECT_FALSE(rows[1].checked);
    // A click on the list's state header ticks every channel, a second one none.
    widgettest::click(s.tableView()->horizontalHeader()->viewport(), QPointF(10, 8));
    // The limit of four applies to the time line, not to this list: five of the eight channels
    // were ticked, and the header click ticks the other three as well.
    for (const auto& row : s.tableViewContents())
        EXPECT_TRUE(row.checked);
    widgettest::click(s.tableView()->horizontalHeader()->viewport(), QPointF(10, 8));
    for (const auto& row : s.tableViewContents())
        EXPECT_FALSE(row.checked);
}

TEST_F(LocalPlayback, PageSizeFollowsTheTickedRowsAndOnlyRowsWithFilesTakeCells)
{
    ASSERT_TRUE(files->hasClip());
    // Only the first channel gets a file; the second is ticked later as a row without recordings.
    files->write(channels[0], QStringLiteral("Cam"), day.addSecs(3600), 2);
    VideoPlaybackController& s = makeScreen();
    MultyVideoViewsManager& grid = s.multyVideoViewsManager();
    tickList({ 0, 1 });
    search(day);

    // The search has made rows but none is ticked yet, so play raises an alert and starts nothing.
    press(VideoPlaybackController::TagPlay);
    EXPECT_EQ(takeMessages(), QStringList { text("KOV_Unchecked") });
    EXPECT_FALSE(s.isPlaying());

    struct Case {
        std::vector<int> rows;
        int pageSize;
    };
    // One ticked row gives a page of one cell and two give a page of four, but a single cell runs
    // in both cases because the second channel has nothing to play.
    for (const Case& c : { Case { { 0 }, 1 }, Case { { 0, 1 }, 4 } }) {
        for (int row : c.rows)
            tickRow(row);
        press(VideoPlaybackController::TagPlay);
        ASSERT_TRUE(s.isPlaying());
        EXPECT_EQ(grid.pageSize(), c.pageSize);
        ASSERT_EQ(s.runCells().size(), 1u);
        const int cell = s.runCells().front();
        EXPECT_EQ(grid.stateOfView(cell), VideoStatePlaying);
        // The map is keyed by the channel id as decimal text, and a playing channel's port is the
        // index of its cell. After the stop the port is back at -1.
        EXPECT_EQ(s.channelMap().value(QString::number(channels[0])).port, cell);
        EXPECT_EQ(grid.cell(cell)->curChannel()->uniqueId, channels[0]);
        // 160 by 96 is the size the test clip is encoded with, so a match shows that a picture of
        // this recording was decoded.
        ASSERT_TRUE(
            kovtest::waitUntil([&] { return pictureOfPort(grid.cell(cell)->port()) == QSize(160, 96); },
                std::chrono::seconds(20)));
        ASSERT_TRUE(kovtest::waitUntil([&] { return grid.cell(cell)->tile().hasPicture(); }));
        snapshot(QStringLiteral("playing_page_%1").arg(c.pageSize));
        press(VideoPlaybackController::TagStop);
        ASSERT_TRUE(waitStopped());
        EXPECT_TRUE(s.runCells().empty());
        EXPECT_TRUE(grid.isFreeView(cell));
        EXPECT_EQ(s.channelMap().value(QString::number(channels[0])).port, -1);
        // The same clicks again untick the rows, so the next case starts with none ticked.
        for (int row : c.rows)
            tickRow(row);
    }
}

TEST_F(LocalPlayback, SpeedLabelsStopAtTheEnds)
{
    VideoPlaybackController& s = playOneChannel();
    ASSERT_TRUE(s.isPlaying());
    EXPECT_EQ(s.speedIndicator()->text(), QStringLiteral(">>1x"));
    // Three presses reach 8x and the fourth must leave it there. The label is polled, as it need
    // not change within the press.
    for (const char* label : { ">>2x", ">>4x", ">>8x", ">>8x" }) {
        press(VideoPlaybackController::TagFaster);
        EXPECT_TRUE(kovtest::waitUntil([&] { return s.speedIndicator()->text() == QLatin1String(label); }))
            << label;
    }
    snapshot(QStringLiteral("speed_8x"));
    // Back to normal speed through the player itself, so the slower presses start from 1x and not
    // from 8x.
    s.videoPlayer().setSpeed(1);
    for (const char* label : { ">>1/2x", ">>1/4x", ">>1/8x", ">>1/8x" }) {
        press(VideoPlaybackController::TagSlower);
        EXPECT_TRUE(kovtest::waitUntil([&] { return s.speedIndicator()->text() == QLatin1String(label); }))
            << label;
    }
    press(VideoPlaybackController::TagStop);
    ASSERT_TRUE(waitStopped());
}

// Two channels of different lengths: the shorter ends and waits, the run stops at the end of the
// longer; the next play starts again from the first files, and the cursor waits for the first frame.
TEST_F(LocalPlayback, ChannelsOfDifferentLengthsAndPlayAfterTheEnd)
{
    ASSERT_TRUE(files->hasClip());
    // Both begin at 01:00:00; one has 50 pictures and the other 125, so they run out about three
    // seconds apart.
    files->write(channels[0], QStringLiteral("Cam"), day.addSecs(3600), 2);
    files->write(channels[1], QStringLiteral("Cam"), day.addSecs(3600), 5);
    VideoPlaybackController& s = makeScreen();
    MultyVideoViewsManager& grid = s.multyVideoViewsManager();
    tickList({ 0, 1 });
    search(day);
    tickRow(0);
    tickRow(1);
    // A click on the time line before play only moves the cursor.
    ASSERT_TRUE(s.timeTableContents().front()[0].checked);
    ASSERT_TRUE(s.timeTableContents().front()[1].checked);
    // Puts the cursor at 12:00:00, far from the recordings at 01:00:00, so a run that started from
    // the click could not pass the cursor check below.
    clickTimeLine(0.5);
    EXPECT_NEAR(s.timeTableView()->positionOfGroup(0), 0.5, 0.01);
    ASSERT_EQ(s.timeTableContents().front()[1].files.size(), 1);
    // The second pass plays again without a new search or new ticks, straight after the first has
    // run to its end.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        press(VideoPlaybackController::TagPlay);
        ASSERT_TRUE(s.isPlaying());
        ASSERT_EQ(s.runCells().size(), 2u);
        EXPECT_EQ(YRButtonImage(s), QStringLiteral("Pause Off"));
        // Before the first frame there is no progress: the cursor stays.
        const double before = s.timeTableView()->positionOfGroup(0);
        // The first frame may already have arrived by now, so the check is made only while there
        // is no progress.
        if (!s.videoPlayer().progressDate().isValid()) {
            s.updateCursor();
            EXPECT_EQ(s.timeTableView()->positionOfGroup(0), before);
        }
        // Waits until the shorter channel has used up its files, while the longer one should still
        // have pictures left.
        ASSERT_TRUE(kovtest::waitUntil(
            [&] {
                for (const PlayerRunArgcs& r : s.videoPlayer().playerRunArgcs())
                    if (r.channelId == channels[0] && r.endFiles)
                        return true;
                return false;
            },
            std::chrono::seconds(20)));
        EXPECT_TRUE(s.isPlaying()); // the longer one goes on
        // Called directly so the check need not wait for the cursor timer. The allowed range,
        // 3598.5 to 3603.5 seconds, lies around the start of the recordings.
        s.updateCursor();
        // The cursor follows the progress from the first files (not from the click).
        EXPECT_NEAR(s.timeTableView()->positionOfGroup(0) * kDay, 3601.0, 2.5);
        ASSERT_TRUE(waitStopped());
        // Goes over the whole grid, so a cell left occupied by either channel is noticed before
        // the next pass.
        for (int cell = 0; cell < VideoPlaybackController::kCellCount; ++cell)
            EXPECT_TRUE(grid.isFreeView(cell));
        EXPECT_EQ(YRButtonImage(s), QStringLiteral("Play Off"));
    }
}

TEST_F(LocalPlayback, SeeksClearTheCellsAndTheCursorWaitsForTheSeek)
{
    ASSERT_TRUE(files->hasClip());
    // Two recordings of one channel, at 02:00:00 and 10:00:00, so the seek has to leave the first
    // file and enter the second.
    files->write(channels[0], QStringLiteral("Cam"), day.addSecs(7200), 3);
    files->write(channels[0], QStringLiteral("Cam"), day.addSecs(36000), 30);
    VideoPlaybackController& s = makeScreen();
    tickList({ 0 });
    search(day);
    tickRow(0);
    press(VideoPlaybackController::TagPlay);
    ASSERT_TRUE(s.isPlaying());
    // The seeks begin only once the player reports progress, that is, with the run truly under
    // way.
    ASSERT_TRUE(kovtest::waitUntil([&] { return s.videoPlayer().progressDate().isValid(); }));

    // By the time picker: the seek date of that time of the searched day.
    s.timePicker()->setTime(QTime(10, 0, 5));
    widgettest::click(s.seekVideosButton(), QPointF(5, 5));
    // 10:00:05 is 10 * 3600 + 5 = 36005 seconds into the searched day, five seconds into the
    // second recording.
    EXPECT_EQ(s.videoPlayer().seekDate(), day.addSecs(36005));
    ASSERT_TRUE(kovtest::waitUntil(
        [&] { return s.videoPlayer().progressDate() >= day.addSecs(36005); }, std::chrono::seconds(20)));
    s.updateCursor();
    EXPECT_NEAR(s.timeTableView()->positionOfGroup(0) * kDay, 36005.0, 2.0);

    // By the time line; while the progress has not reached a seek, the cursor stays where it was put.
    s.videoPlayer().pause();
    clickTimeLine(0.75);
    // The click lands on a whole pixel, so the position is read back instead of taken as 0.75. The
    // seek date is compared with that value, to within a second.
    const double put = s.timeTableView()->positionOfGroup(0);
    EXPECT_NEAR(s.videoPlayer().seekDate().toMSecsSinceEpoch(),
        day.addMSecs(qint64(put * kDay * 1000)).toMSecsSinceEpoch(), 1000);
    s.updateCursor();
    // Compared exactly: updateCursor() must not move the cursor at all while the seek is pending.
    EXPECT_EQ(s.timeTableView()->positionOfGroup(0), put);
    press(VideoPlaybackController::TagStop);
    ASSERT_TRUE(waitStopped());
}

TEST_F(LocalPlayback, OpeningAFile)
{
    ASSERT_TRUE(files->hasClip());
    // A file that runs past midnight, of a channel the database does not know.
    const QString late = files->write(4242, QStringLiteral("Other"), day.addSecs(86400 - 2), 4, 2);
    // An empty file with a recording's extension, so it has no header to read.
    const QString bad = files->touch(QStringLiteral("loose"), QStringLiteral("broken.kov"));
    // The file itself is a proper recording; only its negative channel id sets it apart.
    const QString refused = files->write(-7, QStringLiteral("Neg"), day.addSecs(600), 2);
    VideoPlaybackController& s = makeScreen();
    MultyVideoViewsManager& grid = s.multyVideoViewsManager();

    // The path is queued as the answer of the file dialog and has to be there before the button is
    // pressed.
    env->dialogs().choices.push_back(late);
    press(VideoPlaybackController::TagOpenFile);
    ASSERT_EQ(s.timeTableContents().size(), 1u);
    ASSERT_EQ(s.timeTableContents().front().size(), 1u);
    const auto& row = s.timeTableContents().front().front();
    EXPECT_EQ(row.channel->uniqueId, 4242);
    // An opened file carries no record type of its own, although its bar below still has type 2.
    EXPECT_FALSE(row.files.front().recordType.has_value());
    ASSERT_EQ(row.nodes.size(), 1);
    // The file starts at 23:59:58, and its 100 pictures run on for almost two seconds past
    // midnight.
    EXPECT_NEAR(row.nodes.front().begin * kDay, 86400 - 2, 0.01);
    EXPECT_EQ(row.nodes.front().end, 1.0); // drawn to 24:00
    EXPECT_EQ(row.nodes.front().type, 2);
    // The day shown comes from the start of the opened file; no search has been made on this
    // screen.
    EXPECT_EQ(s.beginDate(), day);
    tickRow(0);
    press(VideoPlaybackController::TagPlay);
    ASSERT_TRUE(s.isPlaying());
    ASSERT_EQ(s.runCells().size(), 1u);
    const int cell = s.runCells().front();
    // While playing, opening is refused.
    press(VideoPlaybackController::TagOpenFile);
    // No path was queued for this press: the refusal has to come before a file is asked for.
    EXPECT_EQ(takeMessages(), QStringList { text("VideoPlayback_Stop_Playback") });
    press(VideoPlaybackController::TagStop);
    ASSERT_TRUE(waitStopped());
    // The cell of a channel that is not in the database's map is emptied too.
    EXPECT_TRUE(grid.isFreeView(cell));

    // A file without a readable header: an empty time line.
    env->dialogs().choices.push_back(bad);
    press(VideoPlaybackController::TagOpenFile);
    // The group stays and only its rows are gone, so front() remains valid.
    ASSERT_EQ(s.timeTableContents().size(), 1u);
    EXPECT_TRUE(s.timeTableContents().front().empty());
    snapshot(QStringLiteral("bad_file_opened"));

    // A channel the player refuses takes no cell, and nothing plays.
    env->dialogs().choices.push_back(refused);
    press(VideoPlaybackController::TagOpenFile);
    // The file opens and its row can be ticked; the refusal comes only when play is pressed.
    ASSERT_EQ(s.timeTableContents().front().size(), 1u);
    tickRow(0);
    press(VideoPlaybackController::TagPlay);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.runCells().empty());
    for (int v = 0; v < VideoPlaybackController::kCellCount; ++v)
        EXPECT_TRUE(grid.isFreeView(v));
}

TEST_F(LocalPlayback, TheTabIsKeptWhilePlayingOrPausedAndTheLockSwallowsClicks)
{
    {
        // The block keeps this reference from being used later, because playOneChannel() replaces
        // the screen. stop starts as true to show that willTab() really clears it.
        VideoPlaybackController& idle = makeScreen();
        bool stop = true;
        idle.willTab(nullptr, &stop);
        EXPECT_FALSE(stop);
    }
    VideoPlaybackController& s = playOneChannel();
    ASSERT_TRUE(s.isPlaying());
    bool stop = false;
    // The first pass finds the screen playing; the second pauses it with the same button and
    // expects the same refusal.
    for (bool paused : { false, true }) {
        if (paused) {
            press(VideoPlaybackController::TagPlay);
            ASSERT_TRUE(kovtest::waitUntil([&] { return YRButtonImage(s) == QStringLiteral("Play Off"); }));
            snapshot(QStringLiteral("paused"));
        }
        // Cleared before each call, so a true left over from the pass before cannot satisfy the
        // check.
        stop = false;
        s.willTab(nullptr, &stop);
        EXPECT_TRUE(stop);
        EXPECT_EQ(takeMessages(), QStringList { text("VideoPlayback_Stop_Playback") });
    }
    // A search while playing is refused too.
    search(day);
    EXPECT_EQ(takeMessages(), QStringList { text("VideoPlayback_Stop_Playback") });

    // A local object registered as the shared delegate, so it must be unregistered before the test
    // returns.
    LockingAppDelegate app;
    AppDelegate::setShared(&app);
    app.locked = true;
    widgettest::click(s.controlButton(VideoPlaybackController::TagStop), QPointF(5, 5));
    EXPECT_TRUE(s.isPlaying()); // the click did not reach the button
    widgettest::click(s.view(), QPointF(2, 2));
    // Two clicks were made under the lock, and exactly one alert is expected from them.
    EXPECT_EQ(app.shown, QStringList { QStringLiteral("应用程序已经上锁/请先解锁") });
    app.locked = false;
    // The shared pointer is cleared before the screen is released, so the teardown runs without
    // this delegate.
    AppDelegate::setShared(nullptr);
    // Released while playing: the player stops before the grid goes.
    screen.reset();
    // Handles what the release left in the queue while the environment and the center are still
    // alive; the reset in TearDown then finds no screen.
    QCoreApplication::processEvents();
}

} // namespace
