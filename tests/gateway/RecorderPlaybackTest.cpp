// Recorder playback, record search and download, the recorder's camera list, and the frame fan-out.

#include "gateway/FrameFanout.h"
#include "gateway/GatewayNotifications.h"
#include "tests/gateway/GatewayFixture.h"

using namespace gwtest;
using namespace GatewayNotifications;

namespace {

// Drives playback, record search, download and the camera list through the gateway and checks what
// reaches the observers and the fake network library. Most tests log a recorder in through the
// fixture, call center, and then read back the handles, parameters and calls that the fake has
// recorded. FrameLog is the observer that keeps what it receives, and record builds the entries
// that the fake returns from a search. Where a command, stop or logout takes effect on the
// device's queue, drain has to run before the fake is inspected.
struct FrameLog : DispatchProtocal {
    struct Frame {
        QByteArray data;
        int type;
        double timeStamp;
        int channelId;
        int streamType;
    };
    std::vector<Frame> frames;
    void didRecivedData(
        void* data, int length, int type, double timeStamp, int channelId, int streamType) override
    {
        // The bytes are copied, so a logged frame stays valid after the caller reuses or frees its
        // buffer.
        frames.push_back(
            { QByteArray(static_cast<const char*>(data), length), type, timeStamp, channelId, streamType });
    }
};

// The size follows from the id, so record 3 has size 3000. Channel and type are narrowed to eight
// bits and must fit there; fields not set here stay zero.
NvrRecordNode record(uint32_t id, int channel, int type, uint32_t start, uint32_t end)
{
    NvrRecordNode node {};
    node.fileId = id;
    node.channel = static_cast<int8_t>(channel);
    node.type = static_cast<int8_t>(type);
    node.start = start;
    node.end = end;
    node.size = 1000 * id;
    return node;
}

} // namespace

TEST(FrameFanout, SourcesReachTheirOwnObserversInOrder)
{
    FrameFanout fanout;
    FrameLog live, playback, twice;
    fanout.add(&live, FrameFanout::kLive);
    fanout.add(&twice, FrameFanout::kLive);
    // The same observer is registered twice on purpose: a single live frame must then reach it
    // twice, as registrations are not merged.
    fanout.add(&twice, FrameFanout::kLive);
    fanout.add(&playback, FrameFanout::kPlayback);
    char bytes[] = "abc";
    // The last argument picks the source: 0 goes to the live observers and 1 to the playback
    // observers. The length is 3 although the array holds four bytes, so the terminator is not
    // delivered.
    fanout.deliver(bytes, 3, NET_FRAME_VIDEO, 10.0, 501, NET_STREAM_SUB, 0);
    fanout.deliver(bytes, 2, NET_FRAME_AUDIO, 11.0, 502, 0, 1);
    fanout.deliver(bytes, 1, NET_FRAME_AUDIO, 12.0, 503, 0, 2); // no such source
    // One frame each for live and playback also proves that the frame from source 2 was dropped
    // and did not fall back to another list.
    ASSERT_EQ(live.frames.size(), 1u);
    EXPECT_EQ(live.frames[0].data, QByteArray("abc"));
    EXPECT_EQ(live.frames[0].channelId, 501);
    EXPECT_EQ(live.frames[0].streamType, NET_STREAM_SUB);
    EXPECT_EQ(twice.frames.size(), 2u);
    ASSERT_EQ(playback.frames.size(), 1u);
    EXPECT_EQ(playback.frames[0].channelId, 502);
    fanout.remove(&twice, FrameFanout::kLive); // every occurrence
    // After the removal the count for twice stays at 2 while live goes from 1 to 2, so removing
    // one observer leaves the others registered.
    fanout.deliver(bytes, 3, NET_FRAME_VIDEO, 13.0, 501, 0, 0);
    EXPECT_EQ(twice.frames.size(), 2u);
    EXPECT_EQ(live.frames.size(), 2u);
}

using RecorderPlayback = GatewayFixture;

TEST_F(RecorderPlayback, OnePlaybackPerLoginAndFramesGoToPlaybackObservers)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    FrameLog live, playback;
    center->addObserver(&live);
    center->addPBObserver(&playback);
    // Mask 0x5 has bits 0 and 2 set, which selects channels 0 and 2; the frame pushed below uses
    // channel 2.
    EXPECT_TRUE(center->startPlaybackVideoFromDevice(device.get(), 0x5, 1000, 2000));
    // A second start is refused while the first still plays, even with identical arguments. The
    // single handle below shows that the refusal neither opened another playback nor replaced the
    // first.
    EXPECT_FALSE(center->startPlaybackVideoFromDevice(device.get(), 0x5, 1000, 2000));
    const auto handles = fake().playbackHandles();
    ASSERT_EQ(handles.size(), 1u);
    const auto started = fake().playback(handles[0]);
    EXPECT_EQ(started.param.channelMask, 0x5);
    EXPECT_EQ(started.param.start, 1000);
    EXPECT_EQ(started.param.end, 2000);

    fake().pushPlaybackFrame(handles[0], 2, NET_FRAME_VIDEO, QByteArray("frame"), 1500.0);
    fake().pushPlaybackFrame(handles[0], 9, NET_FRAME_VIDEO, QByteArray("none"), 1500.0); // no such channel
    // Both observers are locals registered by address, while center belongs to the fixture and
    // outlives the test body, so they are taken off before they go out of scope.
    center->removeObserver(&live);
    center->removePBObserver(&playback);
    EXPECT_TRUE(live.frames.empty());
    ASSERT_EQ(playback.frames.size(), 1u);
    EXPECT_EQ(playback.frames[0].channelId, 702); // the recorder's third channel
    EXPECT_EQ(playback.frames[0].streamType, 0);
    EXPECT_EQ(playback.frames[0].data, QByteArray("frame"));
}

TEST_F(RecorderPlayback, CommandsStopAndEvents)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    center->sendPlaybackCmd(NVR_PB_CMD_PAUSE, 0, device.get()); // nothing plays: nothing sent
    // Draining first makes the zero meaningful: without it, a command still waiting in the queue
    // would look like one that was never sent.
    drain(*center, 7);
    EXPECT_EQ(fake().calls("nvrSendPlaybackCmd"), 0);
    ASSERT_TRUE(center->startPlaybackVideoFromDevice(device.get(), 0x1, 1000, 2000));
    const int64_t handle = fake().playbackHandles().at(0);
    center->sendPlaybackCmd(NVR_PB_CMD_SEEK, 1500, device.get());
    center->sendPlaybackCmd(NVR_PB_CMD_FAST, 4, device.get());
    drain(*center, 7);
    // The commands must arrive in the order they were issued, each paired with its own parameter.
    EXPECT_EQ(fake().playback(handle).commands,
        (std::vector<std::pair<int, int>> { { NVR_PB_CMD_SEEK, 1500 }, { NVR_PB_CMD_FAST, 4 } }));

    NotificationLog log;
    // The fake passes only the handle and the event, so the device id 7 in the notification shows
    // that center traced the handle back to its device. Nothing is drained here: the notification
    // has to be logged by the time this call returns.
    fake().firePlaybackEvent(handle, NVR_PB_EVENT_FILLED);
    const auto notes = log.named(kPlayback);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].userInfo.value(kEventType).toInt(), NVR_PB_EVENT_FILLED);
    EXPECT_EQ(notes[0].userInfo.value(kDeviceId).toInt(), 7);
    EXPECT_EQ(notes[0].object, center.get());

    center->stopPlaybackVideoFromDevice(device.get());
    drain(*center, 7);
    EXPECT_TRUE(fake().playbackHandles().empty());
    // Stopping frees the one playback a login may have, so a new start succeeds.
    EXPECT_TRUE(center->startPlaybackVideoFromDevice(device.get(), 0x1, 1000, 2000));
}

TEST_F(RecorderPlayback, RefusedRequests)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    const auto cam = camera(8);
    // The camera is brought online so that its refusal comes from its device type and not from a
    // missing login.
    testOnline(*cam);
    EXPECT_FALSE(center->startPlaybackVideoFromDevice(device.get(), 0, 1000, 2000));
    // Bit 31 makes the mask negative as an int. Bit 0 is a valid channel, so the top bit alone
    // must cause the refusal.
    EXPECT_FALSE(
        center->startPlaybackVideoFromDevice(device.get(), static_cast<int>(0x80000001u), 1000, 2000));
    EXPECT_FALSE(center->startPlaybackVideoFromDevice(cam.get(), 1, 1000, 2000));
    EXPECT_FALSE(center->startPlaybackVideoFromDevice(nullptr, 1, 1000, 2000));
    fake().device("10.0.0.2").playbackOk = false;
    EXPECT_FALSE(center->startPlaybackVideoFromDevice(device.get(), 1, 1000, 2000));
    // Only the last request, which the library itself turned down, got as far as a library call;
    // the four before it were refused earlier.
    EXPECT_EQ(fake().calls("nvrStatPlayback"), 1);
}

// A relogin starts with no playback: the old handle died with the old session.
TEST_F(RecorderPlayback, PlaybackHandleIsClearedAtLogoutAndRelogin)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    ASSERT_TRUE(center->startPlaybackVideoFromDevice(device.get(), 0x1, 1000, 2000));
    center->logoutDeviceNeedReset(device.get(), false);
    // The stop follows the logout with no drain between them, so it must find the handle already
    // cleared when it runs and send nothing to the library.
    center->stopPlaybackVideoFromDevice(device.get());
    drain(*center, 7);
    EXPECT_EQ(fake().calls("nvrStopPlayback"), 0);
    std::promise<bool> done;
    center->reLoadDevice(device.get(), [&](bool ok) { done.set_value(ok); });
    ASSERT_TRUE(done.get_future().get());
    EXPECT_TRUE(center->startPlaybackVideoFromDevice(device.get(), 0x1, 1000, 2000));
    EXPECT_EQ(fake().deadHandleCalls(), 0);
}

TEST_F(RecorderPlayback, RecordSearchAndResults)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    fake().device("10.0.0.2").records = { record(1, 0, 1, 100, 200), record(2, 0, 4, 300, 400),
        record(3, 1, 8, 500, 600), record(4, 2, 2, 700, 800) };
    // Mask 0x3 keeps channels 0 and 1, which are records 1 to 3, and the alarm type then leaves
    // two of them.
    EXPECT_EQ(center->searchRecordFilesWithStartTime(0, 1000, NVR_RECTYPE_ALARM, 0x3, device.get()), 2);
    EXPECT_EQ(center->searchRecordFilesWithStartTime(0, 1000, NVR_RECTYPE_ALL, 0xf, device.get()), 4);
    NvrRecordNode found {};
    // The index is zero-based and refers to the latest search: index 2 is record 3 of the four
    // just found, and would not exist in the earlier result of two.
    ASSERT_TRUE(center->getRecordNodeInfo(&found, 2, device.get()));
    EXPECT_EQ(found.fileId, 3u);
    EXPECT_EQ(found.channel, 1);
    EXPECT_EQ(found.start, 500u);
    NvrRecordNode untouched = record(99, 3, 1, 1, 2);
    // An index past the end returns false and leaves the caller's node as it was.
    EXPECT_FALSE(center->getRecordNodeInfo(&untouched, 10, device.get()));
    EXPECT_EQ(untouched.fileId, 99u);

    fake().device("10.0.0.2").searchOk = false;
    // A failed search returns 0, the same value as a search that finds nothing.
    EXPECT_EQ(center->searchRecordFilesWithStartTime(0, 1000, NVR_RECTYPE_ALL, 0xf, device.get()), 0);
}

TEST_F(RecorderPlayback, OfflineOrUnknownRecorderIsNotAsked)
{
    const auto device = recorder(7, 4);
    auto unknown = gwtest::makeDevice(9, DeviceTypeNVR, QStringLiteral("10.0.0.9"), 4);
    NvrRecordNode node {};
    IpcListNode list[4] {};
    int size = 4;
    // Three ways to have no usable login: a recorder that was never logged in, one unknown to the
    // gateway, and a null pointer.
    const CDevice* devices[] = { device.get(), unknown.get(), nullptr };
    for (const CDevice* d : devices) {
        EXPECT_EQ(center->searchRecordFilesWithStartTime(0, 1000, NVR_RECTYPE_ALL, 0xf, d), 0);
        EXPECT_FALSE(center->getRecordNodeInfo(&node, 0, d));
        EXPECT_FALSE(center->getIpcList(list, &size, d));
        EXPECT_FALSE(center->downloadRecordFile(node, 1, d));
    }
    // The empty log shows that each refusal happened before any library call.
    EXPECT_TRUE(fake().callLog().empty());
}

TEST_F(RecorderPlayback, DownloadTakesExactlyOneRecord)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    center->setDownloadPath("/tmp/downloads/", device.get());
    EXPECT_EQ(fake().calls("nvrSetDownloadPath /tmp/downloads/"), 1);
    const NvrRecordNode node = record(5, 0, 1, 100, 200);
    EXPECT_FALSE(center->downloadRecordFile(node, 2, device.get()));
    EXPECT_TRUE(center->downloadRecordFile(node, 1, device.get()));
    // The logged text holds the record's id and the count, so this confirms that the request for
    // one record went out.
    EXPECT_EQ(fake().calls("nvrDownloadRecord 5 x1"), 1);
    center->downloadCancel(device.get());
    EXPECT_EQ(fake().calls("nvrDownLoadCancel"), 1);
}

TEST_F(RecorderPlayback, CameraListIsClampedToTheCapacity)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    IpcListNode list[3] {};
    // The size is read as the capacity of the list and overwritten with the number of entries
    // filled in.
    int size = 3; // the fake claims more than it was given room for
    ASSERT_TRUE(center->getIpcList(list, &size, device.get()));
    EXPECT_EQ(size, 3);
    EXPECT_STREQ(list[2].name, "cam2");
}
