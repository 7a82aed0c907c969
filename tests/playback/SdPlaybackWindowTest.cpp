// The SD-card playback window, made by its class name as the live view makes it:
// over the in-process simulator's SD camera and the real device library with a
// login of its own (search and pages, the wall clock, types, play, pause,
// resume, stop, seek, a refused file, sound, close, full screen), and over a
// scripted camera for the search replies and the file switch.

#include "tests/playback/SdStreamScript.h"
#include "tests/sdk/SimulatorFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include "playback/PlaybackClasses.h"
#include "playback/SdPlaybackController.h"
#include "playback/SdPlaybackLayer.h"
#include "playback/SdPlaybackStream.h"
#include "playback/SdPlaybackVideoView.h"

#include "core/app/ClassRegistry.h"
#include "core/model/CDevice.h"
#include "core/widgets/YRButton.h"
#include "devsim/model/SdCardPlayer.h"
#include "gateway/DispatchCenter.h"
#include "libplay/AVPlay.h"
#include "platform/foundation/Localization.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>

using kov::devsim::SdCardPlayer;

namespace {

// Drives the SD playback window through synthetic clicks and keys, then checks its widgets, its
// stream and what the camera was asked. Over the simulator, the fixture logs in and hands the
// handle to a window; tests then search, double-click a row and watch playback. Searches and
// stream commands finish off the main thread, so tests poll with waitUntil before checking their
// outcome. The scripted tests pass a fixed handle instead and read the requests logged by the
// script, whose fields are guarded by its lock. Windows must be gone before the media engine,
// simulator or script under them goes, because closing still stops the stream and logs out.
QString text(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }

// A double click as the window system delivers it: press, release, double-click press, release.
void doubleClickAt(QWidget* widget, const QPoint& at)
{
    // This supplies the first press and release of the sequence; only the second press carries the
    // double-click type.
    widgettest::click(widget, QPointF(at));
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(
        QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the handler has run before the release is sent.
    QApplication::sendEvent(widget, &press);
    widgettest::release(widget, QPointF(at));
}

// Sends both events straight to the widget, so the result does not depend on which widget holds
// the keyboard focus.
void keyClick(QWidget* widget, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

using WindowRegistry = ClassRegistry<QWidget, std::shared_ptr<CDevice>, int64_t>;

// Makes the window by name, as the live view's menu does; the window owns itself from then on.
QPointer<SdPlaybackController> openWindow(std::shared_ptr<CDevice> device, int64_t handle)
{
    // Registration comes before the lookup and is repeated for each window, so a test can run
    // alone or after others.
    registerPlaybackClasses();
    std::unique_ptr<QWidget> made
        = WindowRegistry::shared().make(QString::fromLatin1(kSdPlaybackControllerClassName), device, handle);
    // The window deletes itself after closing, so it must leave the unique_ptr here. Callers get a
    // QPointer, which turns null at deletion; it is also null from the start if no window of this
    // type was made.
    auto* window = qobject_cast<SdPlaybackController*>(made.release());
    if (window) {
        widgettest::showActive(window);
    }
    return window;
}

// Closes the window and waits for its deletion, which comes only after the stream has stopped. A
// window that is already gone returns at once, so teardown may pass over windows a test closed
// itself.
void closeAndWait(QPointer<SdPlaybackController>& window)
{
    if (!window)
        return;
    window->close();
    kovtest::waitUntil([&] { return window.isNull(); }, std::chrono::seconds(20));
}

void snapshot(QWidget* window, const QString& state)
{
    // Lets pending layout and paint events run first, so that the grab shows the current state.
    QCoreApplication::processEvents();
    const QImage image = window->screen()->grabWindow(window->winId()).toImage();
    widgettest::saveArtifact(image, QStringLiteral("sd_playback_") + state);
}

// True means only that the search has ended, not that it succeeded; callers tell the two apart by
// the file list or the message field.
bool waitSearched(SdPlaybackController& w)
{
    return kovtest::waitUntil([&] { return !w.isSearching(); }, std::chrono::seconds(20));
}

// Fills in the search fields as a user would and returns once the search is over. A timeout is not
// reported here; it shows in the checks that follow the call.
void search(SdPlaybackController& w, const QDate& day, const QTime& from, const QTime& to, int type)
{
    w.searchDate()->setDate(day);
    w.fromTime()->setTime(from);
    w.toTime()->setTime(to);
    // Looks the entry up by its type value, so the order of the entries in the box does not
    // matter.
    w.searchTypeButton()->setCurrentIndex(w.searchTypeButton()->findData(type));
    widgettest::click(w.searchButton(), QPointF(5, 5));
    waitSearched(w);
}

// Reads the name of the image the button shows from a dynamic property, so button states are
// compared by name rather than by pixels.
QString image(YRButton* button) { return button->property("kovImage").toString(); }

// ---------------------------------------------------------------------------------------------------

class SdWindowOverSimulator : public kovtest::SimulatorFixture {
protected:
    // The simulator has to be up first, because the camera object below takes its port from the
    // simulated device.
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        ASSERT_TRUE(AVPLAY_Init());
        camera = std::make_shared<CDevice>(7, QStringLiteral("Cam WiFi"), DeviceTypeIPC,
            QStringLiteral("127.0.0.1"), int(device(kWifiCamera).port()), QStringLiteral("admin"),
            QStringLiteral("s3cret"), 554, QString(), QString(), 0, 1, nullptr);
        // Yesterday is over at whatever hour the test runs, so a search up to 23:59:59 does not
        // reach into the future. It is fixed once per test, so passing midnight does not change
        // the day searched.
        yesterday = QDate::currentDate().addDays(-1);
    }
    void TearDown() override
    {
        // Windows go first: closing one still stops its stream and logs out, which needs both the
        // media engine and the simulator alive.
        for (auto& w : windows)
            closeAndWait(w);
        AVPLAY_Cleanup();
        SimulatorFixture::TearDown();
    }
    // Makes a fresh login on each call. A failure is recorded with the library's result code, but
    // the handle is returned all the same.
    int64_t login()
    {
        int channels = 0;
        int result = 0;
        const int64_t handle = DispatchCenter::loginDeviceSync(camera.get(), &channels, &result, false);
        EXPECT_GT(handle, 0) << result;
        return handle;
    }
    // Each window gets a login of its own, so two windows in a test do not share a handle. The
    // reference is to the window, not to the vector's element, so it stays valid when a later call
    // grows the vector.
    SdPlaybackController& open()
    {
        windows.push_back(openWindow(camera, login()));
        EXPECT_TRUE(windows.back());
        return *windows.back();
    }
    SdCardPlayer& card() { return device(kWifiCamera).sdCard(); }
    // Reads the current steering, changes it and writes it back, so fields the caller does not
    // touch keep their values.
    void steer(const std::function<void(SdCardPlayer::Steering&)>& change)
    {
        SdCardPlayer::Steering s = card().steering();
        change(s);
        card().setSteering(s);
    }
    // Asks for both signs of playback: the slider is enabled and at least one picture has reached
    // the layer.
    bool waitPlaying(SdPlaybackController& w)
    {
        return kovtest::waitUntil(
            [&] { return w.progressSlider()->isEnabled() && w.glLayer()->videoDataLen() > 0; },
            std::chrono::seconds(20));
    }
    // The row counts within the page shown. The events go to the viewport because visualItemRect
    // gives viewport coordinates and item views take their mouse input there.
    void doubleClickRow(SdPlaybackController& w, int row)
    {
        QTableWidget* table = w.filesTableView();
        const QPoint at = table->visualItemRect(table->item(row, 1)).center();
        doubleClickAt(table->viewport(), at);
    }

    std::shared_ptr<CDevice> camera;
    QDate yesterday;
    // Weak pointers, since the windows delete themselves; an entry turns null once its window is
    // gone.
    std::vector<QPointer<SdPlaybackController>> windows;
};

TEST_F(SdWindowOverSimulator, FortyFiveNamesInThreePages)
{
    SdPlaybackController& w = open();
    EXPECT_EQ(w.catalogLab()->text(), text("SDPlayback_SDCardLab"));
    EXPECT_EQ(w.fromTime()->time(), QTime(0, 0, 0));
    EXPECT_EQ(w.toTime()->time(), QTime(23, 59, 59));
    EXPECT_FALSE(w.progressSlider()->isEnabled());
    // Passing true empties the log, so the check below sees this search alone.
    card().searchStartIndexes(true);
    // Scheduled files every half hour: 00:00 to 22:00 (just after) holds 45.
    search(w, yesterday, QTime(0, 0, 0), QTime(22, 0, 1), SdPlaybackController::SearchScheduled);
    // From 00:00 to 22:00 there are 44 half-hour steps, which makes 45 start times. The extra
    // second in the search end takes in the 22:00 file, because a file starting exactly at the end
    // is left out.
    ASSERT_EQ(w.filesArray().size(), 45);
    // The camera hands out ten names per request while the table shows twenty per page, so 45
    // names take five requests but fill three pages.
    EXPECT_EQ(card().searchStartIndexes(), (std::vector<int32_t> { 0, 10, 20, 30, 40 }));
    EXPECT_EQ(w.totalPagesTf()->text(), QStringLiteral("3"));
    EXPECT_EQ(w.curPageTf()->text(), QStringLiteral("1"));
    EXPECT_EQ(w.rowCount(), 20);
    EXPECT_EQ(w.cellText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(w.cellText(0, 1), QStringLiteral("000000.h264"));
    EXPECT_EQ(w.cellText(0, 2), text("scheduled"));
    snapshot(&w, QStringLiteral("searched"));

    widgettest::click(w.prevButton(), QPointF(5, 5)); // page 1: nothing
    EXPECT_EQ(w.curPage(), 0);
    widgettest::click(w.nextButton(), QPointF(5, 5));
    widgettest::click(w.nextButton(), QPointF(5, 5));
    // curPage counts from zero while the page field counts from one. Index 2 starts after 2 * 20
    // names, so its rows are numbered 41 to 45.
    EXPECT_EQ(w.curPage(), 2);
    EXPECT_EQ(w.rowCount(), 5);
    EXPECT_EQ(w.cellText(0, 0), QStringLiteral("41"));
    EXPECT_EQ(w.cellText(4, 0), QStringLiteral("45"));
    widgettest::click(w.nextButton(), QPointF(5, 5)); // page 3: nothing
    EXPECT_EQ(w.curPage(), 2);

    struct Goto {
        const char* typed;
        int page;
        bool error;
    };
    // The cases run in order and build on each other: "4" is past the three pages, so the window
    // stays on index 2 and shows the message. "0" and an empty field both lead to the first page
    // without a message, and "2" leads to index 1.
    for (const Goto& g :
        { Goto { "4", 2, true }, Goto { "0", 0, false }, Goto { "2", 1, false }, Goto { "", 0, false } }) {
        SCOPED_TRACE(g.typed);
        w.curPageTf()->setText(QString::fromLatin1(g.typed));
        widgettest::click(w.gotoButton(), QPointF(5, 5));
        EXPECT_EQ(w.curPage(), g.page);
        EXPECT_EQ(w.msgTf()->text(), g.error ? text("LogState_Page_Error") : QString());
        if (g.error) { // the message goes after a while
            EXPECT_TRUE(
                kovtest::waitUntil([&] { return w.msgTf()->text().isEmpty(); }, std::chrono::seconds(10)));
        }
    }
    // The page field takes digits only, four at most.
    w.curPageTf()->clear();
    // The letter is refused, 1, 2, 3 and 4 fill the field, and the 5 no longer fits.
    widgettest::typeText(w.curPageTf(), QStringLiteral("12a345"));
    EXPECT_EQ(w.curPageTf()->text(), QStringLiteral("1234"));
}

TEST_F(SdWindowOverSimulator, TimesAreTheCamerasWallClockAndTypesFilter)
{
    SdPlaybackController& w = open();
    // The range includes its start and leaves out its end: the 10:00 and 10:30 files come back,
    // the 11:00 file does not. The hours in the names match those entered, whatever the time zone
    // of the computer.
    search(w, yesterday, QTime(10, 0, 0), QTime(11, 0, 0), SdPlaybackController::SearchAll);
    EXPECT_EQ(w.filesArray(),
        (QStringList { QStringLiteral("/mnt/sd/record/%1/100000.h264").arg(yesterday.toString("yyyyMMdd")),
            QStringLiteral("/mnt/sd/record/%1/103000.h264").arg(yesterday.toString("yyyyMMdd")) }));
    search(w, yesterday, QTime(11, 0, 0), QTime(12, 0, 0), SdPlaybackController::SearchAll);
    // The 11:00 and 11:30 files with the 11:15 alarm file between them, which puts the alarm in
    // row 1.
    ASSERT_EQ(w.filesArray().size(), 3);
    EXPECT_EQ(w.cellText(1, 1), QStringLiteral("alarm_111500.h264"));
    EXPECT_EQ(w.cellText(1, 2), text("alarm"));
    search(w, yesterday, QTime(0, 0, 0), QTime(23, 59, 59), SdPlaybackController::SearchAlarm);
    EXPECT_EQ(w.filesArray().size(), 12);
    for (const QString& name : w.filesArray())
        EXPECT_TRUE(SdPlaybackController::isAlarmName(name)) << name.toStdString();
}

TEST_F(SdWindowOverSimulator, AFailedSearchKeepsTheListAndShortPagesStillGatherAll)
{
    SdPlaybackController& w = open();
    search(w, yesterday, QTime(10, 0, 0), QTime(11, 0, 0), SdPlaybackController::SearchAll);
    const QStringList before = w.filesArray();
    ASSERT_EQ(before.size(), 2);
    // Fails only reads of the search code, so the login and the window stay usable and the error
    // belongs to the search alone.
    device(kWifiCamera)
        .failConfig(NET_CFG_SD_RECORD_SEARCH, kov::devsim::ConfigAccess::Read, NET_RET_SYSTEM_BUSY);
    search(w, yesterday, QTime(0, 0, 0), QTime(23, 59, 59), SdPlaybackController::SearchAll);
    EXPECT_EQ(w.msgTf()->text(), text("failed to search record file"));
    EXPECT_EQ(w.filesArray(), before);
    EXPECT_EQ(w.rowCount(), 2);
    EXPECT_TRUE(w.searchButton()->isEnabled());
    // Result 0 takes the failure away again for the searches below.
    device(kWifiCamera).failConfig(NET_CFG_SD_RECORD_SEARCH, kov::devsim::ConfigAccess::Read, 0);

    steer([](SdCardPlayer::Steering& s) { s.pageLimit = 3; });
    card().searchStartIndexes(true);
    search(w, yesterday, QTime(0, 0, 0), QTime(4, 0, 1), SdPlaybackController::SearchScheduled);
    // 00:00 to 04:00 in half hours is nine files. With three names per reply, the next start index
    // must advance by the names received: 0, 3, 6. A fixed step of ten would skip files.
    EXPECT_EQ(w.filesArray().size(), 9);
    EXPECT_EQ(card().searchStartIndexes(), (std::vector<int32_t> { 0, 3, 6 }));
    // A page without names before the total ends the search with the names so far.
    steer([](SdCardPlayer::Steering& s) { s.pageLimit = 0; });
    search(w, yesterday, QTime(0, 0, 0), QTime(4, 0, 1), SdPlaybackController::SearchScheduled);
    // Unlike the failed search above, this one succeeds with no names, so it replaces the old list
    // and leaves zero pages.
    EXPECT_TRUE(w.filesArray().isEmpty());
    EXPECT_EQ(w.totalPagesTf()->text(), QStringLiteral("0"));
}

TEST_F(SdWindowOverSimulator, PlayPauseResumeSeekAndStop)
{
    SdPlaybackController& w = open();
    search(w, yesterday, QTime(10, 0, 0), QTime(11, 0, 0), SdPlaybackController::SearchAll);
    doubleClickRow(w, 1);
    ASSERT_TRUE(waitPlaying(w));
    EXPECT_EQ(w.glLayer()->videoWidth(), SdCardPlayer::kWidth);
    EXPECT_EQ(w.glLayer()->videoHeight(), SdCardPlayer::kHeight);
    // The slider counts pictures rather than seconds, at 25 for each second of the file.
    EXPECT_EQ(w.progressSlider()->maximum(), int(SdCardPlayer::kFileSeconds) * 25);
    EXPECT_EQ(image(w.playButton()), QStringLiteral("Pause Off"));
    ASSERT_TRUE(kovtest::waitUntil([&] { return w.progressSlider()->value() > 3; }));
    snapshot(&w, QStringLiteral("playing"));

    widgettest::click(w.playButton(), QPointF(5, 5)); // pause
    EXPECT_EQ(image(w.playButton()), QStringLiteral("Play Off"));
    EXPECT_FALSE(w.progressSlider()->isEnabled());
    // The button and slider change at once, but the stream reaches the paused state later, so the
    // state is waited for.
    ASSERT_TRUE(kovtest::waitUntil([&] { return w.stream().state() == SdPlayStatePaused; }));
    widgettest::click(w.playButton(), QPointF(5, 5)); // resume
    EXPECT_EQ(image(w.playButton()), QStringLiteral("Pause Off"));
    EXPECT_TRUE(w.progressSlider()->isEnabled());
    ASSERT_TRUE(kovtest::waitUntil([&] { return w.stream().state() == SdPlayStatePlaying; }));

    // A seek: the main thread goes on at once; the pictures continue from there.
    w.progressSlider()->setValue(5000);
    // The handler is called directly once the slider is in place. Position 5000 is 200 seconds
    // into the file at 25 pictures a second. Normal playback could not get there within the 20
    // seconds allowed below, so arriving proves the seek.
    w.onSliderAction();
    EXPECT_EQ(w.progressSlider()->isEnabled(), true);
    ASSERT_TRUE(
        kovtest::waitUntil([&] { return w.stream().frameCount() >= 5000; }, std::chrono::seconds(20)));

    // The stop button is found by its object name.
    widgettest::click(w.findChild<YRButton*>(QStringLiteral("stopButton")), QPointF(5, 5));
    ASSERT_TRUE(kovtest::waitUntil(
        [&] { return !w.progressSlider()->isEnabled() && w.stream().state() == SdPlayStateStopped; }));
    EXPECT_EQ(w.progressSlider()->value(), 0);
    EXPECT_EQ(image(w.playButton()), QStringLiteral("Play Off"));
    // Stopped, the play button plays the selected row again.
    widgettest::click(w.playButton(), QPointF(5, 5));
    ASSERT_TRUE(waitPlaying(w));
}

TEST_F(SdWindowOverSimulator, AFileTheCameraRefusesToPlay)
{
    // Set before the window opens, so the first play request already meets the refusal.
    steer([](SdCardPlayer::Steering& s) { s.startResult = 3; });
    SdPlaybackController& w = open();
    search(w, yesterday, QTime(10, 0, 0), QTime(11, 0, 0), SdPlaybackController::SearchAll);
    doubleClickRow(w, 0);
    ASSERT_TRUE(kovtest::waitUntil([&] { return w.msgTf()->text() == text("fialed to play record file"); }));
    // Waited for separately, so the test does not depend on the message and the button changing in
    // the same step.
    ASSERT_TRUE(kovtest::waitUntil([&] { return image(w.playButton()) == QStringLiteral("Play Off"); }));
    EXPECT_EQ(w.stream().state(), SdPlayStateStopped);
    EXPECT_FALSE(w.progressSlider()->isEnabled());
    snapshot(&w, QStringLiteral("refused"));
}

TEST_F(SdWindowOverSimulator, SoundIsOneWindowsAtATimeAndGoesWithTheStop)
{
    SdPlaybackController& first = open();
    SdPlaybackController& second = open();
    for (SdPlaybackController* w : { &first, &second }) {
        search(*w, yesterday, QTime(10, 0, 0), QTime(11, 0, 0), SdPlaybackController::SearchAll);
        doubleClickRow(*w, 0);
        ASSERT_TRUE(waitPlaying(*w));
    }
    widgettest::click(first.audioButton(), QPointF(5, 5));
    EXPECT_TRUE(first.isListening());
    EXPECT_EQ(image(first.audioButton()), QStringLiteral("audio_on"));
    // The window's own flag changes with the click, while the stream's flag follows later and has
    // to be polled.
    ASSERT_TRUE(kovtest::waitUntil([&] { return first.stream().isListening(); }));
    // The second window takes the sound: the first stops listening and shows its button off.
    widgettest::click(second.audioButton(), QPointF(5, 5));
    EXPECT_TRUE(second.isListening());
    EXPECT_FALSE(first.isListening());
    EXPECT_EQ(image(first.audioButton()), QStringLiteral("audio_off"));
    ASSERT_TRUE(
        kovtest::waitUntil([&] { return !first.stream().isListening() && second.stream().isListening(); }));
    // Off by the button, on again, and off with the stop.
    widgettest::click(second.audioButton(), QPointF(5, 5));
    EXPECT_FALSE(second.isListening());
    widgettest::click(second.audioButton(), QPointF(5, 5));
    EXPECT_TRUE(second.isListening());
    second.onStop();
    // Stopping completes later than the call, and the sound flag falls with it, hence the wait.
    ASSERT_TRUE(kovtest::waitUntil([&] { return !second.isListening(); }));
    EXPECT_EQ(image(second.audioButton()), QStringLiteral("audio_off"));
    // While stopped the button does nothing.
    widgettest::click(second.audioButton(), QPointF(5, 5));
    EXPECT_FALSE(second.isListening());
}

TEST_F(SdWindowOverSimulator, ClosingWhilePlayingStopsLogsOutAndForgetsQueuedNotices)
{
    // Taken before the window opens, so the checks count only the connection its login adds.
    const int before = device(kWifiCamera).connectionCount();
    SdPlaybackController& w = open();
    ASSERT_TRUE(kovtest::waitUntil([&] { return device(kWifiCamera).connectionCount() == before + 1; }));
    search(w, yesterday, QTime(10, 0, 0), QTime(11, 0, 0), SdPlaybackController::SearchAll);
    doubleClickRow(w, 0);
    ASSERT_TRUE(waitPlaying(w));
    QPointer<SdPlaybackController> window = windows.back();
    // A notice queued now reaches a closed window.
    w.onStreamQueue([&w] { w.stream().seek(0); });
    window->close();
    // close() must return without waiting for the stream, so the window object is still there at
    // this point.
    EXPECT_TRUE(window); // goes once its stream has stopped, off the main thread
    ASSERT_TRUE(kovtest::waitUntil([&] { return window.isNull(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(kovtest::eventually([&] { return device(kWifiCamera).connectionCount() == before; }));
    // Delivers whatever is still queued for the main thread now that the window is gone; the test
    // passes if nothing touches the deleted object.
    QCoreApplication::processEvents();
}

TEST_F(SdWindowOverSimulator, FullScreenByDoubleClickAndEsc)
{
    SdPlaybackController& w = open();
    SdPlaybackVideoView* view = w.videoView();
    widgettest::click(view, QPointF(20, 20));
    EXPECT_FALSE(view->isFullScreen());
    doubleClickAt(view, QPoint(20, 20));
    EXPECT_TRUE(view->isFullScreen());
    // For full screen the view becomes a top-level window of its own; after Esc it must be a child
    // of the playback window again.
    EXPECT_TRUE(view->isWindow());
    keyClick(view, Qt::Key_A); // swallowed
    EXPECT_TRUE(view->isFullScreen());
    snapshot(view, QStringLiteral("full_screen"));
    keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_FALSE(view->isWindow());
}

// ---------------------------------------------------------------------------------------------------
// Over a scripted camera.

class SdWindowOverScript : public ::testing::Test {
protected:
    // As a member, the script replaces the device calls before the test body starts and until it
    // has ended. This fixture keeps no list of windows, so each test that opens one must see it
    // gone before returning.
    pbtest::SdStreamScript script;
    std::shared_ptr<CDevice> camera
        = std::make_shared<CDevice>(3, QStringLiteral("Scripted"), DeviceTypeIPC, QStringLiteral("127.0.0.1"),
            1, QStringLiteral("admin"), QString(), 554, QString(), QString(), 0, 1, nullptr);
};

TEST_F(SdWindowOverScript, SearchRepliesAndTheirBounds)
{
    // Makes n consecutive names starting at the given number, so names(10, 10) gives /sd/10.h264
    // to /sd/19.h264.
    auto names = [](int from, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back("/sd/" + std::to_string(from + i) + ".h264");
        return out;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::vector<std::string>>> replies;
        std::optional<int> count; // forced count; none: the names sent
        bool ok;
        int names;
        std::vector<int> startIndexes;
    };
    // A search ends when the total is reached or a page brings no names. A request past the listed
    // replies fails, and then the ten names already gathered are dropped too. Counts sent by the
    // camera are bounded to 0 to 10: 99 reads the ten names that fit in a page, and -4 reads none,
    // which ends the search without an error. A negative total is a failure.
    const std::vector<Case> cases = {
        { "total 23 in 10, 10 and 3", { { 23, names(0, 10) }, { 23, names(10, 10) }, { 23, names(20, 3) } },
            std::nullopt, true, 23, { 0, 10, 20 } },
        { "nothing found", { { 0, {} } }, std::nullopt, true, 0, { 0 } },
        { "no names before the total", { { 30, names(0, 10) }, { 30, {} } }, std::nullopt, true, 10,
            { 0, 10 } },
        { "a failing page", { { 30, names(0, 10) } }, std::nullopt, false, 0, { 0, 10 } },
        { "a negative total", { { -1, {} } }, std::nullopt, false, 0, { 0 } },
        { "a count above ten", { { 10, names(0, 10) } }, 99, true, 10, { 0 } },
        { "a negative count", { { 5, names(0, 5) } }, -4, true, 0, { 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.resetSearch(c.replies, c.count);
        const auto result = SdPlaybackController::searchFiles(pbtest::SdStreamScript::kHandle, 0, 100, 0);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.names.size(), c.names);
        // Taken only after searchFiles has returned: the script takes the same non-recursive lock
        // to answer, so holding it during the search would deadlock.
        std::lock_guard guard(script.lock);
        EXPECT_EQ(script.searchStartIndexes, c.startIndexes);
    }
    // A name that fills its 256 bytes is read within them.
    script.resetSearch({ { 1, { std::string(300, 'n') } } });
    const auto result = SdPlaybackController::searchFiles(pbtest::SdStreamScript::kHandle, 0, 100, 0);
    ASSERT_EQ(result.names.size(), 1);
    // The script copies only the first 256 of the 300 characters, which leaves no terminating zero
    // in the field. The length therefore has to come from the field size.
    EXPECT_EQ(result.names.front().size(), SD_RECORD_NAME_LEN);
    // Empties the command log, so that the check below proves the call without a handle sent
    // nothing.
    script.clearLog();
    // No handle: no request.
    EXPECT_FALSE(SdPlaybackController::searchFiles(0, 0, 100, 0).ok);
    EXPECT_TRUE(script.commandsSeen().empty());
}

TEST_F(SdWindowOverScript, TwoQuickDoubleClicksPlayTheFileClickedLast)
{
    {
        std::lock_guard guard(script.lock);
        script.searchReplies = { { 3, { "/sd/a.h264", "/sd/b.h264", "/sd/c.h264" } } };
        script.startMessage = false;
        // The first switch is slow: its stop waits for the camera.
    }
    QPointer<SdPlaybackController> w = openWindow(camera, pbtest::SdStreamScript::kHandle);
    ASSERT_TRUE(w);
    widgettest::click(w->searchButton(), QPointF(5, 5));
    ASSERT_TRUE(waitSearched(*w));
    ASSERT_EQ(w->rowCount(), 3);
    // Hold the stream queue so that both double-clicks come while the first switch runs.
    std::mutex gate;
    gate.lock();
    // The queued job blocks on the gate, and the first switch queues up behind it. The gate is
    // captured by reference, so it has to outlive this job.
    w->onStreamQueue([&gate] { std::lock_guard held(gate); });
    w->doubleClick(0);
    // This does not leave the test on failure, which matters because returning here would destroy
    // the gate while it is locked and the queued job still needs it.
    EXPECT_TRUE(w->isSwitching());
    w->doubleClick(1);
    w->onNextPage(); // the page shown changes meanwhile: the name decides, not the row
    gate.unlock();
    ASSERT_TRUE(kovtest::waitUntil([&] {
        std::lock_guard guard(script.lock);
        return script.playedNames.size() == 2 && !w->isSwitching();
    }));
    {
        std::lock_guard guard(script.lock);
        // The first switch is not cancelled; it runs to its play command, and the file clicked
        // during it is played afterwards.
        EXPECT_EQ(script.playedNames, (std::vector<std::string> { "/sd/a.h264", "/sd/b.h264" }));
    }
    closeAndWait(w);
    EXPECT_EQ(script.logouts.load(), 1);
}

TEST_F(SdWindowOverScript, AWindowOpenWhenTheProgramQuitsStopsAndLogsOutBeforeTheLoopReturns)
{
    {
        std::lock_guard guard(script.lock);
        script.searchReplies = { { 1, { "/sd/a.h264" } } };
        // Pictures without end keep the stream playing until the program quits.
        script.picturesOffered = -1;
    }
    QPointer<SdPlaybackController> w = openWindow(camera, pbtest::SdStreamScript::kHandle);
    ASSERT_TRUE(w);
    widgettest::click(w->searchButton(), QPointF(5, 5));
    ASSERT_TRUE(waitSearched(*w));
    w->doubleClick(0);
    ASSERT_TRUE(kovtest::waitUntil([&] { return w->glLayer()->videoDataLen() > 0 && !w->isSwitching(); }));
    ASSERT_TRUE(w->stream().hasThread());
    // The program's main loop ends with the window still open: the gateway and the
    // media engine are cleaned up right after, so the stream, the login and the
    // window are gone by the time the loop has returned.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    // The exit request is queued, so it takes effect inside the loop. The window's cleanup has to
    // finish before this call returns, and for that reason the checks below do not wait.
    QCoreApplication::exec();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(script.logouts.load(), 1);
    const std::vector<int> commands = script.commandsSeen();
    // The log must hold a stop command: the camera was told to stop and not merely logged out.
    EXPECT_NE(std::find(commands.begin(), commands.end(), NET_CFG_SD_STOP), commands.end());
    // Does nothing when the test has passed; if the window survived, it is closed here before the
    // script goes away.
    closeAndWait(w);
}

TEST_F(SdWindowOverScript, WithoutAHandleNothingIsAskedAndNothingLoggedOut)
{
    // A zero handle stands for a window without a login. Searching ends with the ordinary failure
    // message, and closing must not log out a handle that was never obtained.
    QPointer<SdPlaybackController> w = openWindow(camera, 0);
    ASSERT_TRUE(w);
    widgettest::click(w->searchButton(), QPointF(5, 5));
    ASSERT_TRUE(waitSearched(*w));
    EXPECT_EQ(w->msgTf()->text(), text("failed to search record file"));
    closeAndWait(w);
    EXPECT_TRUE(script.commandsSeen().empty());
    EXPECT_EQ(script.logouts.load(), 0);
}

TEST(SdPlaybackSearchTime, TheWallClockIsCountedAsGmt)
{
    // One full day of 86400 seconds plus one second.
    EXPECT_EQ(SdPlaybackController::getSearchTime(QDate(1970, 1, 2), QTime(0, 0, 1)), 86401u);
    // In much of Europe this time does not exist, since clocks jump from 02:00 to 03:00 that
    // night. Counted as UTC it is an ordinary time, so the result does not shift with the
    // computer's zone.
    EXPECT_EQ(SdPlaybackController::getSearchTime(QDate(2026, 3, 29), QTime(2, 30, 0)),
        uint32_t(QDateTime(QDate(2026, 3, 29), QTime(2, 30, 0), QTimeZone::utc()).toSecsSinceEpoch()));
    // The shown name is what follows the last slash; a name without a slash is kept whole.
    EXPECT_EQ(SdPlaybackController::displayName(QStringLiteral("/a/b/alarm_1.h264")),
        QStringLiteral("alarm_1.h264"));
    EXPECT_EQ(SdPlaybackController::displayName(QStringLiteral("plain")), QStringLiteral("plain"));
    // Neither the alarm folder nor the capitals in the file name make this an alarm file: the
    // folder is not considered and case matters.
    EXPECT_FALSE(SdPlaybackController::isAlarmName(QStringLiteral("/alarm/ALARM_1.h264")));
}

} // namespace
