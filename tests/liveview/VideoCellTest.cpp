// A video cell on its own: toolbar visibility, state texts and clearing, the
// gateway's notices, PC-audio alarms, and the layout of its strip.

#include "tests/liveview/LiveViewFixture.h"

#include "liveview/PCAudioAlarm.h"
#include "liveview/VideoViewStateFlag.h"

#include "core/helpers/BottomLeftOrigin.h"
#include "core/widgets/YRButton.h"
#include "platform/foundation/Localization.h"

#include <QCoreApplication>

using namespace lvtest;

namespace {

// Adds nothing to the fixture; the name only groups the tests below. They work in two ways: some
// build a VideoViewController directly and drive its setters, others place channels in a grid from
// liveGrid() and post notices to the default NotificationCenter. shownPieces() and
// enabledButtons() flatten widget state into one string, so a table row can hold the whole
// expected toolbar as text. The effects of notices are mostly awaited with waitUntil() instead of
// being read straight after the post.
class VideoCell : public LiveViewFixture { };

// Which of the cell's pieces are not hidden, in a fixed order.
QString shownPieces(const VideoViewController& c)
{
    // The order here is the word order of the expected strings in the toolbar table, so moving or
    // adding an entry means rewriting those rows.
    const std::pair<const char*, QWidget*> pieces[] = { { "id", c.viewIdTF() }, { "info", c.videoInfoTF() },
        { "snap", c.snapButton() }, { "listen", c.listenButton() }, { "talk", c.talkButton() },
        { "record", c.recordButton() }, { "close", c.closeButton() }, { "recording", c.recordingIndicator() },
        { "alarm", c.alarmIcon() } };
    QStringList shown;
    // isHidden() reports a piece's own hidden flag, which works although the test does not show
    // the cell's window. isVisible() would be false for all of them, as it also needs the
    // ancestors to be shown.
    for (const auto& [name, widget] : pieces)
        if (!widget->isHidden())
            shown << QString::fromLatin1(name);
    return shown.join(QLatin1Char(' '));
}

QString enabledButtons(const VideoViewController& c)
{
    QStringList enabled;
    // The result is dereferenced unchecked, so tags 1 to 5 must exist in every kind of cell,
    // including playback cells and those with a hidden toolbar.
    for (int tag = 1; tag <= 5; ++tag)
        if (c.buttonWithTag(tag)->isEnabled())
            enabled << QString::number(tag);
    return enabled.join(QLatin1Char(' '));
}

void sendNotice(const QString& name, int deviceId, int channelId, const QVariantMap& more)
{
    // Both ids travel in the same map as the extra values, and a key repeated in the extra map
    // replaces the one set here.
    QVariantMap info { { QStringLiteral("device_id"), deviceId },
        { QStringLiteral("channel_id"), channelId } };
    info.insert(more);
    NotificationCenter::defaultCenter().post(name, nullptr, info);
    // Runs the events already queued, so a delivery posted to the event loop can reach the cells
    // before the caller looks at them.
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(VideoCell, ToolbarShowsWhatTheCellsKindAndContentAllow)
{
    const auto cam = camera(1);
    const auto nvr = recorder(2, 4);
    // Shown and enabled are separate results. A recorder channel loses its talk button while tags
    // 1 to 5 stay enabled, and with the toolbar hidden nothing is shown yet all five remain
    // enabled. While connecting it is the other way round: the full strip is shown but only tag 5
    // is enabled.
    const struct {
        const char* what;
        VideoViewType type;
        std::shared_ptr<Channel> channel;
        bool group;
        bool toolbar;
        unsigned long long state;
        const char* shown;
        const char* enabled;
    } cases[] = {
        { "live camera, playing", VideoViewTypeLive, channelOf(cam), false, true, VideoStatePlaying,
            "id info snap listen talk record close recording alarm", "1 2 3 4 5" },
        { "live camera, connecting", VideoViewTypeLive, channelOf(cam), false, true, VideoStateConnecting,
            "id info snap listen talk record close recording alarm", "5" },
        { "recorder channel", VideoViewTypeLive, channelOf(nvr, 2), false, true, VideoStatePlaying,
            "id info snap listen record close recording alarm", "1 2 3 4 5" },
        { "polling group step", VideoViewTypeLive, channelOf(cam), true, true, VideoStatePlaying,
            "id info snap close recording alarm", "1 5" },
        { "empty live cell", VideoViewTypeLive, nullptr, false, true, VideoStateNoVideo,
            "id info snap listen talk record close recording", "" },
        { "playback cell", VideoViewTypePlayback, channelOf(cam), false, true, VideoStatePlaying,
            "id info snap listen", "1 2 3 4 5" },
        { "toolbar hidden", VideoViewTypeLive, channelOf(cam), false, false, VideoStatePlaying, "",
            "1 2 3 4 5" },
    };
    for (const auto& c : cases) {
        VideoViewController cell(0, c.type);
        if (c.group)
            cell.setGroup(pollingGroup(3, { 100 }));
        cell.setCurChannel(c.channel);
        cell.setVideoState(c.state);
        // The alarm is raised in every row, so a row without "alarm" in its list shows that the
        // cell's kind, content or toolbar setting kept the icon away.
        cell.setAlarming(true);
        cell.setNeedDisplayToolbar(c.toolbar);
        EXPECT_EQ(shownPieces(cell).toStdString(), std::string(c.shown)) << c.what;
        EXPECT_EQ(enabledButtons(cell).toStdString(), std::string(c.enabled)) << c.what;
        EXPECT_FALSE(cell.videoStateTextField()->isHidden()) << c.what;
        // In these two cases a hidden icon is not enough: the cell itself must not report an
        // alarm.
        if (!c.toolbar || c.type == VideoViewTypePlayback) {
            EXPECT_FALSE(cell.isAlarming()) << c.what;
        }
    }
}

TEST_F(VideoCell, StatesShowTheirTextsAndAChangeClearsThePicture)
{
    // One cell walks through the rows in order, so a text left over from the row before would be
    // noticed. State 7 has no text and follows the lost connection, which means the field must be
    // emptied, not left alone.
    const struct {
        unsigned long long state;
        const char* key;
    } cases[] = { { VideoStateNoVideo, "no video" }, { VideoStateConnecting, "Video_connecting" },
        { VideoStatePlaying, nullptr }, { VideoStateConnectFailed, "connect failed" },
        { VideoStateLostConnection, "lost connection" }, { 7, nullptr } };
    VideoViewController cell(0, VideoViewTypeLive);
    for (const auto& c : cases) {
        cell.setVideoState(c.state);
        EXPECT_EQ(cell.videoState(), c.state);
        EXPECT_EQ(cell.videoStateTextField()->text(),
            c.key ? KOVLocalizedString(QString::fromLatin1(c.key)) : QString())
            << c.state;
    }
    // The same state again changes nothing; no video clears every time.
    cell.setVideoState(VideoStateConnecting);
    // Leaves the tile not blank, so the check after the repeated state can tell an ignored change
    // from a clearing one.
    cell.tile().pictureTaken(true);
    cell.setVideoState(VideoStateConnecting);
    EXPECT_FALSE(cell.tile().isBlank());
    cell.setVideoState(VideoStateNoVideo);
    EXPECT_TRUE(cell.tile().isBlank());
    // Puts a picture back first; the tile is already blank, and otherwise a second clearing could
    // not be seen.
    cell.tile().pictureTaken(true);
    cell.setVideoState(VideoStateNoVideo);
    EXPECT_TRUE(cell.tile().isBlank());

    // Only a playing cell redraws on a new picture.
    cell.tile().pictureTaken(true);
    // The cell is still in the no-video state here, so render() must not ask for a picture.
    cell.render();
    EXPECT_FALSE(cell.tile().wantsPicture());
    cell.setVideoState(VideoStatePlaying);
    cell.render();
    EXPECT_TRUE(cell.tile().wantsPicture());

    // A picture that came while connecting is drawn as the cell starts playing; one from before
    // the connection was lost, or from a port the cell left, is not.
    const struct {
        const char* what;
        unsigned long long before;
        bool newPort;
        bool drawn;
    } starts[] = {
        { "picture while connecting", VideoStateConnecting, false, true },
        { "picture while connecting, then another port", VideoStateConnecting, true, false },
        { "picture while the connection was lost", VideoStateLostConnection, false, false },
        { "picture while failed", VideoStateConnectFailed, false, false },
    };
    for (const auto& s : starts) {
        VideoViewController c(0, VideoViewTypeLive);
        c.setPort(3);
        c.setVideoState(s.before);
        // render() announces the picture before the port may change, so in the second row it
        // belongs to port 3 and must not be drawn for port 4. No render() follows the switch to
        // playing, so a wanted picture can only come from what the cell remembered.
        c.render();
        if (s.newPort)
            c.setPort(4);
        c.tile().pictureTaken(false);
        c.setVideoState(VideoStatePlaying);
        EXPECT_EQ(c.tile().wantsPicture(), s.drawn) << s.what;
    }
    // Without a picture since connecting the cell waits, black, for the next one.
    VideoViewController waiting(0, VideoViewTypeLive);
    waiting.setVideoState(VideoStateConnecting);
    waiting.setVideoState(VideoStatePlaying);
    EXPECT_FALSE(waiting.tile().wantsPicture());
    EXPECT_TRUE(waiting.tile().isBlank());
}

TEST_F(VideoCell, StripAlongTheBottomEdge)
{
    VideoViewController cell(5, VideoViewTypeLive);
    cell.setCurChannel(channelOf(camera(1)));
    cell.view()->resize(400, 300);
    // Qt holds back the resize event of a widget that has not been shown, so the layout is run
    // directly.
    cell.layout();
    // Turns Qt's top-left geometry into coordinates counted from the bottom edge; the 300 must
    // match the height given to resize().
    auto bottomLeft = [](QWidget* w) { return BottomLeftOrigin::toBottomLeft(w->geometry(), 300); };
    EXPECT_EQ(bottomLeft(cell.viewIdTF()), QRect(0, 0, 48, 16));
    EXPECT_EQ(bottomLeft(cell.videoInfoTF()), QRect(48, 0, 352, 16));
    // Pieces 16 wide stand 17 apart, counted from the right edge: talk at 400 - 17 = 383, snap at
    // 400 - 2 * 17 = 366, the alarm icon at 400 - 7 * 17 = 281.
    EXPECT_EQ(bottomLeft(cell.talkButton()), QRect(383, 1, 16, 16));
    EXPECT_EQ(bottomLeft(cell.snapButton()), QRect(366, 1, 16, 16));
    EXPECT_EQ(bottomLeft(cell.alarmIcon()), QRect(281, 1, 16, 16));
    const QRect state = cell.videoStateTextField()->geometry();
    EXPECT_EQ(state.center(), QRect(0, 0, 400, 300).center());
    EXPECT_EQ(cell.viewIdTF()->text(), KOVLocalizedString(QStringLiteral("view")) + QStringLiteral("5"));
    EXPECT_EQ(cell.videoInfoTF()->text(), QStringLiteral("cam 1"));
}

// A connected report brings back only a lost picture; a pending or failed start
// keeps the state the live view gave it. A lost connection ends listening and talk.
TEST_F(VideoCell, ConnectionNoticesForItsChannel)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    const auto cam = camera(4);
    grid.setViewGroupChannel(0, nullptr, channelOf(cam));
    VideoViewController* cell = grid.cell(0);
    const QString connection = QStringLiteral("connection state did change notification");
    const struct {
        unsigned long long before;
        bool connected;
        int deviceId;
        unsigned long long after;
    } cases[] = {
        { VideoStateLostConnection, true, 4, VideoStatePlaying },
        { VideoStateConnecting, true, 4, VideoStateConnecting },
        { VideoStateConnectFailed, true, 4, VideoStateConnectFailed },
        { VideoStatePlaying, false, 4, VideoStateLostConnection },
        { VideoStatePlaying, false, 5, VideoStatePlaying }, // another device
    };
    for (const auto& c : cases) {
        grid.setViewState(0, c.before);
        // The rows that expect no change already hold the awaited state, so they rely on
        // sendNotice() having run the events before the check.
        sendNotice(connection, c.deviceId, 0, { { QStringLiteral("connection_state"), c.connected } });
        EXPECT_TRUE(kovtest::waitUntil([&] { return cell->videoState() == c.after; }))
            << c.before << " " << c.connected;
    }
    grid.setViewState(0, VideoStatePlaying);
    cell->listenButton()->setChecked(true);
    sendNotice(connection, 4, 0, { { QStringLiteral("connection_state"), false } });
    EXPECT_TRUE(kovtest::waitUntil([&] { return !cell->isListen(); }));

    // A polling group's cell follows the step's connection but not its alarms.
    grid.setViewGroupChannel(1, pollingGroup(9, { 400 }), nullptr);
    // Passing the cell's own group again together with a channel places that channel as a step of
    // the group, not as a single camera.
    grid.setViewGroupChannel(1, grid.cell(1)->group(), channelOf(cam));
    grid.setViewState(1, VideoStatePlaying);
    // Sent ahead of the connection notice, so waiting for the lost connection also gives the alarm
    // time to arrive before its absence is checked.
    sendNotice(QStringLiteral("alarm state did change notificaiton"), 4, 0,
        { { QStringLiteral("alarm_state"), true } });
    sendNotice(connection, 4, 0, { { QStringLiteral("connection_state"), false } });
    EXPECT_TRUE(kovtest::waitUntil([&] { return grid.cell(1)->videoState() == VideoStateLostConnection; }));
    EXPECT_FALSE(grid.cell(1)->isAlarming());
}

TEST_F(VideoCell, AlarmNoticesShowTheIcon)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    const auto nvr = recorder(6, 4);
    // Cell 2 shows channel 3, so a mix-up of cell index and channel id would matter in the notices
    // below.
    grid.setViewGroupChannel(2, nullptr, channelOf(nvr, 3));
    grid.setViewState(2, VideoStatePlaying);
    // The name is posted letter for letter, spelling included; changing it here alone would post a
    // different notice.
    const QString alarm = QStringLiteral("alarm state did change notificaiton");
    sendNotice(alarm, 6, 2, { { QStringLiteral("alarm_state"), true } });
    sendNotice(alarm, 6, 3, { { QStringLiteral("alarm_state"), true } });
    EXPECT_TRUE(kovtest::waitUntil([&] { return grid.cell(2)->isAlarming(); }));
    // An exact comparison, not a bit test: no other view state bit, such as talk, may be set.
    EXPECT_EQ(grid.cell(2)->viewState(), VideoViewStateAlarming);
    sendNotice(alarm, 6, 3, { { QStringLiteral("alarm_state"), false } });
    EXPECT_TRUE(kovtest::waitUntil([&] { return !grid.cell(2)->isAlarming(); }));
}

// Byte 2 is the alarm mask, byte 4 the channel counted from 1 (0: any).
TEST_F(VideoCell, PcAudioAlarmPayloads)
{
    // A channel n is looked up as bit n - 1: channel 3 needs 0x04, while 0x03 covers only channels
    // 1 and 2. Channel 8 uses 0x80, the last bit of the byte, so 9 and 200 stay silent even with
    // 0xff. With channel 0 a single set bit is enough. The sizes are given because the payloads
    // contain zero bytes, at which a plain C string would end.
    const struct {
        const char* what;
        QByteArray payload;
        bool sounds;
    } cases[] = {
        { "channel 3, its bit", QByteArray("\0\0\x04\0\x03", 5), true },
        { "channel 3, another bit", QByteArray("\0\0\x03\0\x03", 5), false },
        { "any channel", QByteArray("\0\0\x80\0\0", 5), true },
        { "any channel, no bit", QByteArray("\0\0\0\0\0", 5), false },
        { "channel 8, the top bit", QByteArray("\0\0\x80\0\x08", 5), true },
        { "channel 9 lies past the mask", QByteArray("\0\0\xff\0\x09", 5), false },
        { "channel 200", QByteArray("\0\0\xff\0\xc8", 5), false },
        { "four bytes", QByteArray("\0\0\xff\0", 4), false },
        { "longer payload", QByteArray("\0\0\x01\0\x01\x7f\x7f", 7), true },
    };
    for (const auto& c : cases) {
        // A payload that yields no parameter counts as silent, and soundsAlarm() is then not
        // called.
        const auto param = PCAudioAlarm::paramFromPayload(c.payload);
        EXPECT_EQ(param && PCAudioAlarm::soundsAlarm(*param), c.sounds) << c.what;
    }

    MultyVideoViewsManager& grid = liveGrid(4);
    grid.setViewGroupChannel(0, nullptr, channelOf(camera(3)));
    grid.setViewState(0, VideoStatePlaying);
    const QString name = QStringLiteral("pc audio alarm state did change notificaiton");
    const QString key = QStringLiteral("pc_audio_alarm_param");
    // The notice is matched by device 3 and channel 0; the channel 3 inside the payload only
    // selects the mask bit and need not equal the cell's channel.
    sendNotice(name, 3, 0, { { key, QByteArray("\0\0\x04\0\x03", 5) } });
    sendNotice(name, 3, 0, { { key, QByteArray("\0\0\x04\0\x03", 5) } }); // during the first run
    sendNotice(name, 3, 0, { { key, QByteArray("\0\0\x01", 3) } });
    // Waits for the run to end as well as for the count, because a notice arriving while the cell
    // still sounds starts no new run. The count is not reset, so the next run ends at 8.
    EXPECT_TRUE(kovtest::waitUntil([&] { return beeps == 4 && !grid.cell(0)->isAlarmSounding(); }));
    EXPECT_EQ(beeps, 4) << "one run of four sounds at a time";
    sendNotice(name, 3, 0, { { key, QByteArray("\0\0\x04\0\x03", 5) } });
    EXPECT_TRUE(kovtest::waitUntil([&] { return beeps == 8 && !grid.cell(0)->isAlarmSounding(); }));
    sendNotice(name, 9, 0, { { key, QByteArray("\0\0\x04\0\x03", 5) } }); // another camera
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid.cell(0)->isAlarmSounding());
}

// The surface every cell draws on: without a usable OpenGL context the program ends, with a failure.
TEST(VideoSurfaceDeathTest, NoOpenGLEndsTheProgramWithAFailureStatus)
{
    // In this style the child process starts the test program afresh instead of continuing from a
    // fork, which matters once threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both must hold: a normal exit with EXIT_FAILURE, so a crash by signal does not pass, and the
    // message on standard error.
    EXPECT_EXIT(VideoSurface::requireContext(nullptr), testing::ExitedWithCode(EXIT_FAILURE),
        "failed to init openGLVidGridLayer");
}
