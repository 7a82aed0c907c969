// Recorder playback through the recorder playback screen, the gateway and the device library
// against a simulated recorder in this process:
//   nvr_start_to_picture_ms: from the play button to the first decoded picture of the played
//     channel (median of the rounds);
//   nvr_seek_to_picture_ms: from a click on the time line to the first decoded picture at or after
//     the clicked time (median of the same rounds);
//   nvr_seek_ratio: the second over the first (goal 1.2 or less);
//   nvr_progress_main_posts_per_frame: tasks posted to the main thread per playback frame while the
//     screen plays (goal 0: the screen keeps the last time stamps itself, the cursor timer reads them).

#include "playback/NvrVideoPBViewController.h"
#include "playback/TimeTableView.h"

#include "core/db/KOVDatabase.h"
#include "core/helpers/WmAdditions.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/widgets/CheckCellView.h"
#include "devsim/device/Simulator.h"
#include "devsim/media/TestPattern.h"
#include "devsim/media/VideoClip.h"
#include "devsim/model/DeviceSetReader.h"
#include "gateway/DeviceNode.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayClock.h"
#include "libplay/AVPlay.h"
#include "libplay/recording/DispatchCenterStreamSource.h"
#include "libplay/recording/RecordCenter.h"
#include "liveview/LiveViewEnvironment.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/VideoViewController.h"
#include "platform/foundation/UserDefaults.h"

#include "TarvexNetSDK.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Odd, so the median is a true middle value, the fourth of seven. The round number also picks the
// clicked time, so a change here moves the range of clicks.
constexpr int kRounds = 7;

const char* const kRecorder = R"({ "devices": [ { "kind": "recorder", "name": "bench", "address": "127.0.0.1",
    "mac": "0012BE000011", "channels": 4, "cameras": [ { "channel": 0, "name": "CH1" }, { "channel": 1, "name": "CH2" } ] } ] })";

// Runs the event loop until `done` or the limit; false at the limit.
bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
{
    // The condition is tested before the limit, so one that already holds returns at once without
    // handling an event.
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        // Does not wait for events: with an empty queue it returns at once and the condition is
        // polled again, which keeps the delay added to the measured times small.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Reads the number that the test pattern carries inside the picture now decoded on the port.
// Returns -1 for a negative port, a failed lock or no picture yet, so callers can poll it from the
// moment of the click.
int clipIndexOfPort(int port)
{
    int index = -1;
    if (port < 0 || !AVPLAY_DecodeLock(port))
        return -1;
    // The pointer is used only between lock and unlock. From here on there must be no early
    // return, or the port would stay locked.
    void* data = nullptr;
    int pitch = 0, width = 0, height = 0;
    if (AVPLAY_GetDecodedData(port, &data, &pitch, &width, &height))
        index = kov::devsim::TestPattern::readClipIndex(
            static_cast<const uint8_t*>(data), pitch, width, height);
    AVPLAY_DecodeUnLock(port);
    return index;
}

// Takes a copy, so sorting leaves the caller's list in round order. An even count gives the upper
// of the two middle values: of four, v[2].
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Counts the tasks posted to the main thread (they reach the application object).
class MainPosts : public QObject {
public:
    std::atomic<long> posts { 0 };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees the events of other main-thread objects too, so
        // the receiver is compared as well. MetaCall is the event that carries a queued call.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall)
            ++posts;
        // False passes the event on to its receiver; true would swallow the posted tasks and
        // change what is measured.
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Database, settings, defaults and captures all live in this folder, which is deleted with its
    // contents when main returns.
    QTemporaryDir folder;
    const QString settings = folder.path() + QStringLiteral("/kov.ini");
    if (!folder.isValid()
        || !KOVDatabase::sharedKOVDatabase().openAtPath(folder.path() + QStringLiteral("/kov.db"))) {
        std::fprintf(stderr, "bench_playback_recorder: no database\n");
        return 1;
    }
    // The capture folder is set before the record center and the live view services are created,
    // as both are given this same settings path.
    KOVBasicSetting basic(settings);
    basic.setCapturePathName(folder.path());
    basic.archive();

    std::string error;
    const auto set = kov::devsim::DeviceSetReader::readText(kRecorder, error);
    if (!set) {
        std::fprintf(stderr, "bench_playback_recorder: %s\n", error.c_str());
        return 1;
    }
    kov::devsim::Simulator sim(*set);
    // The chain stops at the first step that fails, so no later library is started after it.
    if (!sim.start(false, error) || !TARVEX_NET_Init() || !TARVEX_NVR_Init() || !AVPLAY_Init()) {
        std::fprintf(stderr, "bench_playback_recorder: %s\n", error.c_str());
        return 1;
    }
    // Both the exit code and a gate: a failed step sets it to 1, the remaining rounds are skipped,
    // and the teardown below still runs.
    int result = 0;
    {
        // The inner scope makes these objects go, in reverse order, before the libraries are
        // cleaned up after it. Each is declared after the ones it points to: the record center
        // after the streams, the streams after the gateway.
        DispatchCenter gateway(TarvexApi::real(), GatewayClock::system());
        DispatchCenterStreamSource streams(gateway);
        RecordCenter::Environment recording;
        recording.streams = &streams;
        recording.database = &KOVDatabase::sharedKOVDatabase();
        recording.settingsPath = settings;
        // A fixed figure, so the result does not depend on how full the disk of the machine is.
        recording.diskUsage = [](const QString&) { return 10.0; };
        recording.notice = [](const QString&, const QString&) {};
        RecordCenter recordCenter(recording);
        UserDefaults defaults(folder.path() + QStringLiteral("/defaults.ini"));
        LiveViewEnvironment::Services services;
        services.gateway = &gateway;
        services.recording = &recordCenter;
        services.defaults = &defaults;
        services.settingsPath = settings;
        ScopedLiveViewEnvironment environment(services);

        // The port is asked from the running simulator, so the simulator must have started by now.
        // The channel count matches the four of kRecorder.
        auto stored = std::make_shared<CDevice>(-1, QStringLiteral("bench"), DeviceTypeNVR,
            QStringLiteral("127.0.0.1"), sim.device(0).port(), QStringLiteral("admin"), QString(), 554,
            QString(), QString(), 0, 4, nullptr);
        KOVDatabase::sharedKOVDatabase().insertDeviceWithChannels(stored);
        gateway.testOnlineUseDevice(stored.get());
        // The node's state is read on its own queue. The lambda writes to a local by reference, so
        // sync must have finished it before ready is returned. Bit 0 of chnEnable has to be set as
        // well as the node being online.
        const bool online = until([&] {
            const auto node = gateway.findNode(stored->uniqueId);
            bool ready = false;
            if (node)
                node->queue().sync([&] { ready = node->isOnline() && (node->chnEnable & 1u); });
            return ready;
        });

        auto screen = std::make_unique<NvrVideoPBViewController>(&gateway);
        screen->view()->resize(1360, 820);
        screen->view()->show();
        const int channelId = stored->children.at(0)->uniqueId;
        screen->checkCellOfChannel(channelId)->checkBtn()->click();
        // Yesterday is a finished day, so the afternoon times clicked below have passed at
        // whatever hour the bench runs.
        screen->datePicker()->setDate(QDate::currentDate().addDays(-1));
        screen->findVideos();
        // The order matters: the results are looked at only after the search has ended, and the
        // empty test comes before the first group is indexed.
        const bool searched = until([&] { return !screen->isSearching(); }) && !screen->ttvContents().empty()
            && !screen->ttvContents()[0].rows[0].fileInfos.empty();
        if (!online || !searched) {
            std::fprintf(stderr, "bench_playback_recorder: the recorder did not answer\n");
            result = 1;
        }

        // Atomic, so the hook may count on another thread than the one that reads.
        std::atomic<long> sent { 0 };
        sim.device(0).setPlaybackFrameHook([&](int, double) { ++sent; });
        std::vector<double> starts, seeks;
        // Stays -1 if no frame was counted, which tells "not measured" from a real 0.
        double postsPerFrame = -1;
        // Picture numbers repeat after this many frames, so the numbers compared below are taken
        // modulo it.
        const int clipFrames = int(kov::devsim::VideoClip::subStream()->units.size());
        for (int round = 0; result == 0 && round < kRounds; ++round) {
            // Taken before the click: the wait needs a frame sent after it, so a picture left from
            // the round before cannot end the wait alone.
            const long framesBefore = sent.load();
            const auto clicked = Clock::now();
            screen->performPlay();
            // Looked up anew at each poll, because the channel's cell and port can change while
            // playback starts. No cell gives -1, which clipIndexOfPort turns into "no picture".
            const auto port = [&] {
                const int cell = screen->olvChannelStates().value(QString::number(channelId)).viewId;
                return cell < 0 ? -1 : screen->multyVideoViewsManager().cell(cell)->port();
            };
            // Playback starts at midnight, the start of an hour's file: its first picture is picture 0.
            if (!until([&] {
                    // Pictures 0, 1 and 2 all count as the first, since a poll can come a picture
                    // or two late.
                    const int index = clipIndexOfPort(port());
                    return sent.load() > framesBefore && screen->isPlaying() && index >= 0 && index < 3;
                })) {
                std::fprintf(stderr, "bench_playback_recorder: round %d, no first picture\n", round);
                result = 1;
                break;
            }
            starts.push_back(ms(Clock::now() - clicked));

            // Once is enough, and the three seconds fall outside both timed spans: the start is
            // already recorded and the seek clock is not yet running.
            if (round == 0) {
                // The main thread's share of the frames while it plays.
                const long framesBeforePosts = sent.load();
                MainPosts posts;
                application.installEventFilter(&posts);
                const auto end = Clock::now() + 3s;
                // Used as a sleep that keeps the event loop running, so posted tasks are delivered
                // and counted. The 4 s limit lies beyond the 3 s end and does not cut it short.
                until([&] { return Clock::now() > end; }, 4s);
                application.removeEventFilter(&posts);
                const long frames = sent.load() - framesBeforePosts;
                postsPerFrame = frames > 0 ? double(posts.posts) / double(frames) : -1;
            }

            // A click on the time line at a whole second of the afternoon.
            TimeTableView* line = screen->timeTableView();
            // The day's track starts 133 points from the left and ends 32 before the right edge,
            // together 165.
            const double area = line->width() - 165;
            // Rounds are 20 minutes apart, from 12:00 to 14:00. Round 2 gives 45600.5 / 86400, or
            // 12:40:00 and a half; the half second keeps small rounding errors from slipping into
            // the second before.
            const double fraction = (12 * 3600 + 1200 * round + 0.5) / 86400;
            const QPointF at(133 + fraction * area, 30 + 16);
            // Counted before the click, so a higher count later proves that a command reached the
            // recorder after it.
            const size_t commandsBefore = sim.device(0).playbackCommands().size();
            const auto seekClicked = Clock::now();
            QMouseEvent press(QEvent::MouseButtonPress, at, line->mapToGlobal(at), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, line->mapToGlobal(at), Qt::LeftButton,
                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(line, &release);
            // Taken from the position the line really holds after the click, not from the fraction
            // asked for, and cut to a whole second.
            const int64_t target = screen->st() + int64_t(line->positionOfGroup(0) * 86400);
            // The first picture at the target is the key frame that starts its second in the recording.
            int64_t segmentStart = -1;
            for (const NvrRecordNode& n : screen->ttvContents()[0].rows[0].fileInfos) {
                // The end is exclusive, so a target on the border of two files belongs to the
                // later one. With no match segmentStart stays -1 and the round fails below.
                if (int64_t(n.start) <= target && target < int64_t(n.end))
                    segmentStart = n.start;
            }
            // The clip repeats from the file's start. With 25 frames a second and a clip of 100
            // pictures, say, a target 1203 s into the file gives 30075 % 100 = 75.
            const int expected
                = int(((target - segmentStart) * kov::devsim::VideoClip::kFramesPerSecond) % clipFrames);
            const bool seen = until([&] {
                // Carried out at the recorder ("filled" came), and a picture of the new place decoded.
                if (sim.device(0).playbackCommands().size() <= commandsBefore
                    || screen->ttvGroupInfos()[0].filling)
                    return false;
                const int index = clipIndexOfPort(port());
                // Distance forward around the clip: with 100 pictures, 99 expected and 1 shown
                // gives 2 and passes, while 75 expected and 74 shown gives 99 and does not.
                return index >= 0 && (index - expected + clipFrames) % clipFrames < 3;
            });
            if (!seen || segmentStart < 0) {
                std::fprintf(stderr,
                    "bench_playback_recorder: round %d, no picture of %lld (file from %lld, picture %d "
                    "expected, %d shown)\n",
                    round, static_cast<long long>(target), static_cast<long long>(segmentStart), expected,
                    clipIndexOfPort(port()));
                std::fprintf(stderr, "  commands %zu -> %zu, filling %d, playing %d\n", commandsBefore,
                    sim.device(0).playbackCommands().size(), int(screen->ttvGroupInfos()[0].filling),
                    int(screen->isPlaying()));
                result = 1;
                break;
            }
            seeks.push_back(ms(Clock::now() - seekClicked));
            screen->performStop();
            // The next round's start should not overlap this round's playback, so the recorder is
            // given time to drop it.
            until([&] { return sim.device(0).playbackCount() == 0; });
        }
        if (result == 0) {
            const double start = median(starts);
            const double seek = median(seeks);
            std::printf("nvr_start_to_picture_ms: %.1f\n", start);
            std::printf("nvr_seek_to_picture_ms: %.1f\n", seek);
            std::printf("nvr_seek_ratio: %.3f\n", seek / start);
            std::printf("nvr_progress_main_posts_per_frame: %.3f\n", postsPerFrame);
        } else {
            std::fprintf(stderr, "bench_playback_recorder: no picture came\n");
        }
        // The screen goes first, while the gateway and environment it uses still exist; its
        // pending work is then run down before they are destroyed.
        screen.reset();
        until([] { return NvrVideoPBViewController::pendingWork() == 0; });
        // The hook refers to the local frame counter, and the simulator outlives this scope, so it
        // has to be taken off here.
        sim.device(0).setPlaybackFrameHook({});
    }
    AVPLAY_Cleanup();
    TARVEX_NET_Cleanup();
    TARVEX_NVR_Cleanup();
    KOVDatabase::sharedKOVDatabase().disconnect();
    return result;
}
