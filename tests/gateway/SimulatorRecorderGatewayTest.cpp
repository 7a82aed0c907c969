// The recorder's playback, record search and download, camera list, camera upgrade and configuration
// import through the gateway, over the real device library and the simulated recorder.

#include "gateway/GatewayNotifications.h"
#include "tests/gateway/SimulatorGatewayFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

using namespace gwtest;
using namespace GatewayNotifications;
using kovtest::eventually;
namespace fs = std::filesystem;

namespace {

// Frames handed to an observer, readable from the test thread.
struct FrameRecorder : DispatchProtocal {
    struct Frame {
        int channelId;
        int streamType;
        // In Unix seconds, so it compares directly with the start, end and seek times of a
        // playback.
        double stamp;
    };
    std::mutex mutex;
    std::vector<Frame> frames;
    void didRecivedData(void*, int length, int, double timeStamp, int channelId, int streamType) override
    {
        std::lock_guard lock(mutex);
        // Calls without data are dropped, so count() and the indexes used by since() refer to
        // frames with content.
        if (length > 0)
            frames.push_back({ channelId, streamType, timeStamp });
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return frames.size();
    }
    // Takes an index into the frames of all channels, normally an earlier count(), and picks one
    // channel from there on. It returns copies, so the caller can walk them without the lock while
    // more frames arrive.
    std::vector<Frame> since(size_t from, int channelId)
    {
        std::lock_guard lock(mutex);
        std::vector<Frame> out;
        for (size_t i = from; i < frames.size(); ++i) {
            if (frames[i].channelId == channelId)
                out.push_back(frames[i]);
        }
        return out;
    }
};

int64_t nowSeconds() { return int64_t(std::time(nullptr)); }

} // namespace

class RecorderOverSimulator : public GatewayOverSimulator {
protected:
    void SetUp() override
    {
        GatewayOverSimulator::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this one has to
        // ask before using what the base should have built.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        // The window is the 24 hours up to one minute ago, which keeps its end clear of the
        // present moment. Both ends are fixed once, so searches within a test cover the same span.
        dayEnd = nowSeconds() - 60;
        dayStart = dayEnd - 86400;
        recorderOnline();
    }

    // Takes the channel mask first and the kinds second, the reverse of the gateway call below.
    // The nodes are read from the gateway's last search, so they must be fetched before another
    // search replaces it.
    std::vector<NvrRecordNode> search(int channels, int kinds)
    {
        const int count
            = center->searchRecordFilesWithStartTime(dayStart, dayEnd, kinds, channels, nvr.get());
        // A negative count would turn into a huge size_t, so it is raised to 0 and gives an empty
        // list.
        std::vector<NvrRecordNode> nodes(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(center->getRecordNodeInfo(&nodes[size_t(i)], i, nvr.get())) << i;
        return nodes;
    }
    // The download progress the gateway announced for the recorder, in order.
    static std::vector<float> progress(const NotificationLog& log)
    {
        std::vector<float> out;
        for (const auto& n : log.named(kRecordFileDownloadProgress)) {
            if (n.userInfo.value(kDeviceId).toInt() == 13)
                out.push_back(n.userInfo.value(kProgress).toFloat());
        }
        return out;
    }
    // The directory order is unspecified, so callers rely on the number of names, or on the first
    // when there is one.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.path()))
            names.push_back(e.path().filename().string());
        return names;
    }
    // Writes a file of the given size with a repeating byte pattern and returns its path. An
    // existing file of that name is replaced, and the stream is closed before the caller gets the
    // path.
    std::string file(const std::string& name, size_t bytes) const
    {
        const std::string path = folder.path() + "/" + name;
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < bytes; ++i)
            out.put(char(i * 7));
        return path;
    }
    // The last connection state the gateway announced for a recorder channel (-1: none yet).
    static int channelState(const NotificationLog& log, int channel)
    {
        // Later notices overwrite earlier ones, so a short-lived state is seen only if the caller
        // polls while it lasts.
        int state = -1;
        for (const auto& n : log.named(kConnectionStateDidChange)) {
            if (n.userInfo.value(kDeviceId).toInt() == 13 && n.userInfo.value(kChannelId).toInt() == channel)
                state = n.userInfo.value(kConnectionState).toInt();
        }
        return state;
    }

    kovtest::TemporaryFolder folder { "kov-gateway" };
    int64_t dayStart = 0;
    int64_t dayEnd = 0;
};

TEST_F(RecorderOverSimulator, PlaybackFramesSeekAndStop)
{
    FrameRecorder live, played;
    center->addObserver(&live);
    center->addPBObserver(&played);
    NotificationLog log;
    const uint32_t start = uint32_t(nowSeconds() - 5 * 3600);
    const uint32_t end = start + 2 * 3600;
    // The mask 0b101 asks for channels 0 and 2. The span runs from five to three hours ago, so it
    // lies wholly in the past.
    ASSERT_TRUE(center->startPlaybackVideoFromDevice(nvr.get(), 0b101, start, end));
    // One playback per login: the standing login is busy now.
    EXPECT_FALSE(center->startPlaybackVideoFromDevice(nvr.get(), 0b1, start, end));

    // Frames carry the channel's uniqueId (recorder 13, channels 0 and 2) and reach only playback observers.
    ASSERT_TRUE(
        eventually([&] { return played.since(0, 1300).size() >= 5 && played.since(0, 1302).size() >= 5; }));
    // Channel 1 is bound but not in the mask, so its uniqueId 1301 must not appear.
    EXPECT_TRUE(played.since(0, 1301).empty());
    for (const auto& f : played.since(0, 1300)) {
        EXPECT_EQ(f.streamType, 0);
        EXPECT_GE(f.stamp, double(start));
        EXPECT_LT(f.stamp, double(end));
    }
    EXPECT_EQ(live.count(), 0u);

    // A seek is answered by the recorder's "filled" event, posted as the playback notification.
    const uint32_t target = start + 3600 + 17;
    center->sendPlaybackCmd(NVR_PB_CMD_SEEK, int(target), nvr.get());
    ASSERT_TRUE(eventually([&] {
        for (const auto& n : log.named(kPlayback)) {
            if (n.userInfo.value(kEventType).toInt() == NVR_PB_EVENT_FILLED)
                return n.userInfo.value(kDeviceId).toInt() == 13 && n.object == center.get();
        }
        return false;
    }));
    // The recorder logs what it received, refused commands included.
    center->sendPlaybackCmd(NVR_PB_CMD_FAST, 0, nvr.get());
    drain(*center, 13);
    // The comparison is exact, so it also shows that starting the playback adds nothing to this
    // list. The drain before it lets the queue send the commands first.
    EXPECT_EQ(device(kRecorder).playbackCommands(),
        (std::vector<kov::devsim::PlaybackCommandRecord> {
            { NVR_PB_CMD_SEEK, int(target) }, { NVR_PB_CMD_FAST, 0 } }));
    // Counted after the "filled" event, so that frames from before the seek are left out. The
    // first frame of channel 2 from here on must lie less than two seconds past the target.
    const size_t afterSeek = played.count();
    ASSERT_TRUE(eventually([&] { return played.since(afterSeek, 1302).size() >= 3; }));
    EXPECT_GE(played.since(afterSeek, 1302).front().stamp, double(target));
    EXPECT_LT(played.since(afterSeek, 1302).front().stamp, double(target) + 2.0);

    center->stopPlaybackVideoFromDevice(nvr.get());
    drain(*center, 13);
    // The counts are taken after the drain, when the stop has been carried out. The pause then
    // gives late frames or notices time to show up.
    const size_t frames = played.count();
    const size_t notes = log.named(kPlayback).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(played.count(), frames);
    EXPECT_EQ(log.named(kPlayback).size(), notes);
    // The handle was cleared: a new playback starts on the same login.
    EXPECT_TRUE(center->startPlaybackVideoFromDevice(nvr.get(), 0b10, start, end));
    // Looks for channel 1, which the first playback did not include, so a hit can come from the
    // new playback alone.
    EXPECT_TRUE(eventually([&] { return !played.since(frames, 1301).empty(); }));
    center->stopPlaybackVideoFromDevice(nvr.get());
    drain(*center, 13);
    center->removePBObserver(&played);
    center->removeObserver(&live);
}

TEST_F(RecorderOverSimulator, RecordSearchAndNodeReads)
{
    const auto all = search(0b1, NVR_RECTYPE_ALL);
    // More than 24 records in a 24-hour window, so the later checks run over a good number of
    // them.
    ASSERT_GT(all.size(), 24u);
    for (const auto& n : all) {
        EXPECT_EQ(n.channel, 0);
        EXPECT_GT(n.end, n.start);
        EXPECT_LT(int64_t(n.start), dayEnd);
    }
    const auto alarms = search(0b1, NVR_RECTYPE_ALARM);
    ASSERT_FALSE(alarms.empty());
    EXPECT_LT(alarms.size(), all.size());
    // One search kind covers two record types, so either is a correct answer to a search for
    // alarms.
    for (const auto& n : alarms)
        EXPECT_TRUE(n.type == NVR_RECTYPE_ALARM_1 || n.type == NVR_RECTYPE_ALARM_2) << int(n.type);
    std::set<int> channels;
    const auto several = search(0b101, NVR_RECTYPE_ALL);
    for (const auto& n : several)
        channels.insert(n.channel);
    EXPECT_EQ(channels, (std::set<int> { 0, 2 }));

    // Reads outside the last search's results, and searches that find nothing, leave the caller's
    // record alone.
    NvrRecordNode untouched {};
    untouched.fileId = 77;
    // Valid indexes run from 0 to size - 1, so these two lie just outside. The size is that of the
    // search over two channels, because it was the last one made.
    for (int index : { -1, int(several.size()) }) {
        NvrRecordNode node = untouched;
        EXPECT_FALSE(center->getRecordNodeInfo(&node, index, nvr.get())) << index;
        EXPECT_EQ(node.fileId, 77u) << index;
    }
    // No camera is bound to channel 5, so the search succeeds in finding nothing.
    EXPECT_EQ(
        center->searchRecordFilesWithStartTime(dayStart, dayEnd, NVR_RECTYPE_ALL, 1 << 5, nvr.get()), 0);
    device(kRecorder).setRecordsHidden(true);
    EXPECT_EQ(center->searchRecordFilesWithStartTime(dayStart, dayEnd, NVR_RECTYPE_ALL, 0b1, nvr.get()), 0);
    NvrRecordNode node = untouched;
    // Even index 0 is refused now: the empty search has replaced the earlier results instead of
    // leaving them readable.
    EXPECT_FALSE(center->getRecordNodeInfo(&node, 0, nvr.get()));
    device(kRecorder).setRecordsHidden(false);
    // The records are visible again at this point, so the 0 below stems from the refused search.
    // The caller gets the same count as for a search without hits.
    device(kRecorder).setFailure(kov::wire::Operation::SearchRecords, NET_RET_SYSTEM_BUSY);
    EXPECT_EQ(center->searchRecordFilesWithStartTime(dayStart, dayEnd, NVR_RECTYPE_ALL, 0b1, nvr.get()), 0);
}

TEST_F(RecorderOverSimulator, DownloadProgressUpToCompletionAndACancelledDownload)
{
    const auto alarms = search(0b1, NVR_RECTYPE_ALARM);
    ASSERT_FALSE(alarms.empty());
    const NvrRecordNode record = alarms.front();
    NotificationLog log;
    center->setDownloadPath((folder.path() + "/").c_str(), nvr.get());
    ASSERT_TRUE(center->downloadRecordFile(record, 1, nvr.get()));
    ASSERT_TRUE(eventually([&] {
        const auto p = progress(log);
        return !p.empty() && p.back() >= 100.0f;
    }));
    const auto done = progress(log);
    EXPECT_EQ(done.back(), 100.0f);
    // Progress may repeat a value but must not fall.
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    ASSERT_EQ(files().size(), 1u);
    EXPECT_EQ(fs::file_size(folder.path() + "/" + files()[0]), record.size);
    // The finished file has to go, or the folder would not be empty after the cancelled download
    // below.
    fs::remove(folder.path() + "/" + files()[0]);

    // A slow download cancelled half way leaves no file and no further progress.
    log.clear();
    // Slows the recorder to a twentieth of the record's size, so that the download is still
    // running when the first report is seen and the second request is made.
    device(kRecorder).setDownloadRate(record.size / 20);
    ASSERT_TRUE(center->downloadRecordFile(record, 1, nvr.get()));
    ASSERT_TRUE(eventually([&] { return !progress(log).empty(); }));
    EXPECT_FALSE(center->downloadRecordFile(record, 1, nvr.get())); // one at a time
    center->downloadCancel(nvr.get());
    // Checked without polling: the unfinished file must be gone by the time the cancel returns.
    EXPECT_TRUE(files().empty());
    const size_t reports = progress(log).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(progress(log).size(), reports);
    EXPECT_LT(progress(log).back(), 100.0f);
}

TEST_F(RecorderOverSimulator, CameraListAndCameraUpgrade)
{
    IpcListNode list[128] {};
    // Goes in as the room in the list and comes back as the number of cameras filled in. With 3
    // given below, the call still succeeds and stops at three of the six.
    int size = 128;
    ASSERT_TRUE(center->getIpcList(list, &size, nvr.get()));
    EXPECT_EQ(size, 6); // four bound cameras and two on the network only
    EXPECT_STREQ(list[0].name, "Hall");
    EXPECT_STREQ(list[5].name, "Garage");
    size = 3;
    ASSERT_TRUE(center->getIpcList(list, &size, nvr.get()));
    EXPECT_EQ(size, 3);

    device(kRecorder).setUpgradeTime(std::chrono::milliseconds(100));
    const std::string firmware = file("ipc.bin", 70 * 1024);
    ASSERT_TRUE(center->upgradeIPC(QString::fromStdString(firmware), 1 << 1, nvr.get()));
    // Read straight after the call: by the time upgradeIPC returns, the recorder has the whole
    // file of 71680 bytes and the mask 0b10 for channel 1.
    const auto upgrades = device(kRecorder).upgrades();
    ASSERT_EQ(upgrades.size(), 1u);
    EXPECT_EQ(upgrades[0].channelMask, 1u << 1);
    EXPECT_EQ(upgrades[0].bytes, 70u * 1024);
    EXPECT_FALSE(center->upgradeIPC(QString::fromStdString(folder.path() + "/none.bin"), 1, nvr.get()));
    EXPECT_FALSE(center->upgradeIPC(QString::fromStdString(firmware), 1 << 1, ptzCamera.get())); // no login
}

TEST_F(RecorderOverSimulator, ImportRestartsTheRecorderAndItsChannelsComeBack)
{
    device(kRecorder).setRestartTime(std::chrono::milliseconds(400));
    // Made after the recorder came online, so channelState() starts at -1 and the states seen
    // below belong to the restart.
    NotificationLog log;
    ASSERT_TRUE(center->importConfig(QString::fromStdString(file("config.bin", 3000)), nvr.get()));
    ASSERT_EQ(device(kRecorder).imports().size(), 1u);
    EXPECT_EQ(device(kRecorder).imports()[0].size(), 3000u);
    EXPECT_EQ(device(kRecorder).restartCount(), 1);
    // Off the network while it restarts, then the standing login and the channels are back.
    ASSERT_TRUE(eventually([&] {
        drain(*center, 13);
        return channelState(log, 0) == 0;
    }));
    ASSERT_TRUE(eventually([&] {
        drain(*center, 13);
        return channelState(log, 0) == 1;
    }));
    tagNvrDevInfo info {};
    // A call that needs a login shows that the standing one works again, beyond the channel
    // notices.
    EXPECT_TRUE(center->getDevInfo(&info, nvr.get()));

    EXPECT_FALSE(center->importConfig(QString::fromStdString(folder.path() + "/none.bin"), nvr.get()));
    EXPECT_FALSE(center->importConfig(QString::fromStdString(file("config.bin", 10)), ptzCamera.get()));
    // Neither failed import reached the recorder as one, so the count still stands at the first
    // restart.
    EXPECT_EQ(device(kRecorder).restartCount(), 1);
}

// A logout ends the recorder's playback with its session: no frame arrives after it, and after the
// relogin a new playback starts on the new login.
TEST_F(RecorderOverSimulator, PlaybackEndsAtLogoutAndStartsAgainAfterRelogin)
{
    FrameRecorder played;
    center->addPBObserver(&played);
    const uint32_t start = uint32_t(nowSeconds() - 5 * 3600);
    ASSERT_TRUE(center->startPlaybackVideoFromDevice(nvr.get(), 0b1, start, start + 3600));
    ASSERT_TRUE(eventually([&] { return played.count() >= 3; }));
    center->logoutDeviceNeedReset(nvr.get(), false);
    drain(*center, 13);
    // Taken after the drain, so frames that arrived before the logout was carried out are not held
    // against it.
    const size_t frames = played.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(played.count(), frames);
    EXPECT_FALSE(center->startPlaybackVideoFromDevice(nvr.get(), 0b1, start, start + 3600)); // no live login

    std::promise<bool> done;
    center->reLoadDevice(nvr.get(), [&](bool ok) { done.set_value(ok); });
    ASSERT_TRUE(done.get_future().get());
    // Plays channel 1 where the first playback had channel 0. Frames with uniqueId 1301 after the
    // index taken at the logout can therefore belong to the new playback alone.
    ASSERT_TRUE(center->startPlaybackVideoFromDevice(nvr.get(), 0b10, start, start + 3600));
    EXPECT_TRUE(eventually([&] { return !played.since(frames, 1301).empty(); }));
    center->stopPlaybackVideoFromDevice(nvr.get());
    drain(*center, 13);
    center->removePBObserver(&played);
}

// A recorder that restarts ends its playback: the end arrives as the playback notification, no frame
// follows, and once the recorder is back a stop and a new start play again.
TEST_F(RecorderOverSimulator, PlaybackEndsWhenTheRecorderRestarts)
{
    FrameRecorder played;
    center->addPBObserver(&played);
    NotificationLog log;
    const uint32_t start = uint32_t(nowSeconds() - 5 * 3600);
    ASSERT_TRUE(center->startPlaybackVideoFromDevice(nvr.get(), 0b1, start, start + 3600));
    ASSERT_TRUE(eventually([&] { return played.count() >= 3; }));
    device(kRecorder).setRestartTime(std::chrono::milliseconds(400));
    // The restart time must be set before this call. The playback is already delivering frames, so
    // the restart cuts a running one short.
    device(kRecorder).restart();
    ASSERT_TRUE(eventually([&] {
        drain(*center, 13);
        return channelState(log, 0) == 0;
    }));
    ASSERT_TRUE(eventually([&] {
        drain(*center, 13);
        return channelState(log, 0) == 1;
    }));
    const auto ends = log.named(kPlayback);
    // Exactly one notice in the whole log: the end is reported once, and the return of the
    // recorder posts no further playback event.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].userInfo.value(kEventType).toInt(), NVR_PB_EVENT_END);
    const size_t frames = played.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(played.count(), frames);

    // The playback has ended on the recorder, but the gateway's side is still closed with a stop
    // before the new start, as one login holds one playback at a time.
    center->stopPlaybackVideoFromDevice(nvr.get());
    drain(*center, 13);
    ASSERT_TRUE(center->startPlaybackVideoFromDevice(nvr.get(), 0b1, start, start + 3600));
    // Counts on from the total before the new start, so three fresh frames are needed; the old
    // ones cannot satisfy it.
    EXPECT_TRUE(eventually([&] { return played.count() >= frames + 3; }));
    center->stopPlaybackVideoFromDevice(nvr.get());
    drain(*center, 13);
    center->removePBObserver(&played);
}
