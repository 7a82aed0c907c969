// The gateway over the real device library and simulated devices in this process: logins and their
// sharing, online state, streams and frames, events and alarms, relogin, configuration, PTZ, talk-back,
// search and the login helpers.

#include "core/helpers/XMLHelper.h"
#include "gateway/GatewayNotifications.h"
#include "tests/gateway/SimulatorGatewayFixture.h"

#include <QtEndian>

using namespace gwtest;
using namespace GatewayNotifications;
using kovtest::eventually;

namespace {

// Runs a fresh DispatchCenter per test against simulated devices and checks both what the gateway
// reports and what the device saw. A test brings a device online or opens a configuration login,
// calls the gateway, then waits: drain lets the device queue finish its posted work, while
// eventually polls for effects that arrive later. Results come back as return values, through a
// NotificationLog, or through the observer declared here, which counts frames under a mutex.
// Observers are locals handed over by address, so a test removes them before it ends. Alarm holds
// and relogin pauses run on the fixture's fake clock.
struct FrameCounter : DispatchProtocal {
    std::mutex mutex;
    std::map<std::pair<int, int>, int> frames; // (channel uniqueId, stream type) -> frames
    std::map<int, int> types;
    void didRecivedData(void*, int length, int type, double, int channelId, int streamType) override
    {
        std::lock_guard lock(mutex);
        if (length > 0)
            frames[{ channelId, streamType }] += 1;
        // Counted by type even when the length is zero, whereas the count per channel and stream
        // above takes calls with data alone.
        types[type] += 1;
    }
    int count(int channelId, int streamType)
    {
        std::lock_guard lock(mutex);
        // operator[] inserts a zero for a pair that has had no frame yet, so polling before the
        // first frame gives 0. It also means this read can change the map and needs the lock for
        // that reason too.
        return frames[{ channelId, streamType }];
    }
};

} // namespace

TEST_F(GatewayOverSimulator, CameraOnlineTestReadsCapabilitiesAndKeepsNoLogin)
{
    NotificationLog log;
    testOnline(*ptzCamera);
    EXPECT_TRUE(center->findNode(11)->isOnline());
    EXPECT_EQ(log.named(kDeviceOnlineStateDidChange).size(), 1u);
    // The online test gives its login back, so the node holds none once the queue is drained. The
    // device notices the closed connection a little later, which is why the next check polls.
    EXPECT_TRUE(loginCounts(*center, 11).empty());
    EXPECT_TRUE(eventually([&] { return device(kPtzCamera).connectionCount() == 0; }));
    // Abilities stay readable after the logout: they were stored while the test was logged in.
    const auto ability = center->abilityOfDevice(ptzCamera.get(), 0);
    ASSERT_TRUE(ability.has_value());
    EXPECT_EQ(ability->model, 1120);
    EXPECT_EQ(ability->ptFlag, 1);
    EXPECT_EQ(ability->zoomFlag, 1);
    EXPECT_EQ(ability->focusFlag, 1);
    EXPECT_EQ(ability->talkFlag, 1);
    EXPECT_EQ(ability->isEnableLedOnOff, 1);

    // The fixture set the right password; replacing it in the record before the first login makes
    // the device refuse it, and the node stays offline.
    wifiCamera->userPsw = QStringLiteral("wrong");
    testOnline(*wifiCamera);
    EXPECT_FALSE(center->findNode(12)->isOnline());
}

TEST_F(GatewayOverSimulator, CameraStreamIsSharedAndFramesCarryTheChannel)
{
    FrameCounter frames;
    center->addObserver(&frames);
    testOnline(*ptzCamera);
    ASSERT_TRUE(startAndWait(*center, ptzCamera.get(), 0, NET_STREAM_MAIN));
    // The second start of the same channel and stream joins the first. The login still counts one
    // use and the device still sends one stream, so the sharing is counted on the stream, not on
    // the login.
    ASSERT_TRUE(startAndWait(*center, ptzCamera.get(), 0, NET_STREAM_MAIN));
    EXPECT_EQ(loginCounts(*center, 11), std::vector<int> { 1 });
    EXPECT_TRUE(eventually([&] { return frames.count(1100, NET_STREAM_MAIN) >= 3; }));
    EXPECT_EQ(device(kPtzCamera).streamCount(), 1);
    center->stopRealTimeVideoFromDevice(ptzCamera.get(), 0, NET_STREAM_MAIN);
    drain(*center, 11);
    // Two starts need two stops: after the first the device must still be streaming, and the
    // second ends the stream and releases the login with it.
    EXPECT_EQ(device(kPtzCamera).streamCount(), 1);
    center->stopRealTimeVideoFromDevice(ptzCamera.get(), 0, NET_STREAM_MAIN);
    drain(*center, 11);
    center->removeObserver(&frames);
    EXPECT_TRUE(loginCounts(*center, 11).empty());
    EXPECT_TRUE(eventually([&] { return device(kPtzCamera).connectionCount() == 0; }));
    // The map is read directly here, not through count(), so the test takes the observer's lock
    // itself.
    std::lock_guard lock(frames.mutex);
    EXPECT_GT(frames.types[NET_FRAME_VIDEO], 0);
}

TEST_F(GatewayOverSimulator, RecorderChannelsStatesAbilitiesAndStreams)
{
    // The log has to exist before the recorder goes online, or the first channel states would be
    // missed.
    NotificationLog log;
    recorderOnline();
    EXPECT_EQ(loginCounts(*center, 13), std::vector<int> { 1 });
    std::map<int, int> states;
    for (const auto& n : log.named(kConnectionStateDidChange))
        states[n.userInfo.value(kChannelId).toInt()] = n.userInfo.value(kConnectionState).toInt();
    // The map keeps the last state per channel. recorderOnline() waited for the mask 0xf, channels
    // 0 to 3, yet channel 3 has no entry: being enabled in the mask does not by itself bring a
    // connection notice.
    EXPECT_EQ(states, (std::map<int, int> { { 0, 1 }, { 1, 1 }, { 2, 1 } }));
    // Channel abilities can arrive after the recorder counts as online, so each round drains the
    // queue and looks again.
    ASSERT_TRUE(eventually([&] {
        drain(*center, 13);
        return center->abilityOfDevice(nvr.get(), 2).has_value();
    }));
    EXPECT_EQ(center->abilityOfDevice(nvr.get(), 0)->ptFlag, 1);
    EXPECT_EQ(center->abilityOfDevice(nvr.get(), 2)->sdFlag, 1);
    EXPECT_EQ(center->abilityOfDevice(nvr.get(), 2)->model, 1050);
    EXPECT_FALSE(center->abilityOfDevice(nvr.get(), 5).has_value());

    FrameCounter frames;
    center->addObserver(&frames);
    ASSERT_TRUE(startAndWait(*center, nvr.get(), 1, NET_STREAM_MAIN));
    ASSERT_TRUE(startAndWait(*center, nvr.get(), 1, NET_STREAM_SUB));
    EXPECT_FALSE(startAndWait(*center, nvr.get(), 5, NET_STREAM_MAIN)); // no camera bound
    // The standing login makes one use. With the main and sub streams added there are three,
    // spread as 2 and 1 over two logins; the refused start on channel 5 leaves no use behind.
    EXPECT_EQ(loginCounts(*center, 13), (std::vector<int> { 2, 1 }));
    EXPECT_TRUE(eventually(
        [&] { return frames.count(1301, NET_STREAM_MAIN) > 0 && frames.count(1301, NET_STREAM_SUB) > 0; }));
    center->stopRealTimeVideoFromDevice(nvr.get(), 1, NET_STREAM_SUB);
    center->stopRealTimeVideoFromDevice(nvr.get(), 1, NET_STREAM_MAIN);
    drain(*center, 13);
    center->removeObserver(&frames);
    // Stopping both streams drops the extra login but keeps the standing one, which carries the
    // recorder's events.
    EXPECT_EQ(loginCounts(*center, 13), std::vector<int> { 1 });
    EXPECT_TRUE(eventually([&] { return device(kRecorder).streamCount() == 0; }));

    // A camera unbound on the recorder is announced as disconnected.
    log.clear();
    device(kRecorder).setChannelState(2, false, false);
    ASSERT_TRUE(eventually([&] {
        drain(*center, 13);
        return !log.named(kConnectionStateDidChange).empty();
    }));
    const auto unbound = log.named(kConnectionStateDidChange);
    EXPECT_EQ(unbound[0].userInfo.value(kChannelId).toInt(), 2);
    EXPECT_EQ(unbound[0].userInfo.value(kConnectionState).toInt(), 0);
    // Clearing bit 2 of 0xf (1111) leaves 0xb (1011). The drain in the loop above has let the
    // queue finish the task that changes the mask.
    EXPECT_EQ(center->findNode(13)->chnEnable, 0xbu);
}

TEST_F(GatewayOverSimulator, AlarmsFromCameraAndRecorderWithHoldOnTheGatewayClock)
{
    recorderOnline();
    // The camera has no standing login, so a configuration login is held through the test to let
    // its alarm events in; the recorder's standing login does the same for its own.
    ASSERT_TRUE(beginAndWait(*center, ptzCamera.get()));
    NotificationLog log;
    device(kPtzCamera).raiseAlarm(0);
    device(kRecorder).raiseAlarm(2);
    // Both devices post under one notification name, so the states are picked out by device id, in
    // the order they were posted.
    const auto alarmsOf = [&](int id) {
        std::vector<bool> seen;
        for (const auto& n : log.named(kAlarmStateDidChange)) {
            if (n.userInfo.value(kDeviceId).toInt() == id)
                seen.push_back(n.userInfo.value(kAlarmState).toBool());
        }
        return seen;
    };
    ASSERT_TRUE(eventually([&] {
        drain(*center, 11);
        drain(*center, 13);
        return alarmsOf(11).size() == 1 && alarmsOf(13).size() == 1;
    }));
    const auto recorderAlarm = log.named(kAlarmStateDidChange);
    for (const auto& n : recorderAlarm) {
        if (n.userInfo.value(kDeviceId).toInt() == 13) {
            // The notice carries the channel's index on the recorder, not the uniqueId 1302 that
            // its frames would carry.
            EXPECT_EQ(n.userInfo.value(kChannelId).toInt(), 2);
        }
    }
    // The task that posted an alarm sets its hold after posting: once drained, both holds are set.
    drain(*center, 11);
    drain(*center, 13);
    // The holds run on the fake clock, so two minutes pass at once. The drains that follow let the
    // queues post the end of each alarm, giving true and then false per device.
    clock->advance(std::chrono::milliseconds(120000));
    drain(*center, 11);
    drain(*center, 13);
    EXPECT_EQ(alarmsOf(11), (std::vector<bool> { true, false }));
    EXPECT_EQ(alarmsOf(13), (std::vector<bool> { true, false }));
    center->endConfigDevice(ptzCamera.get());
    drain(*center, 11);
}

TEST_F(GatewayOverSimulator, ReloginAfterFailedAttemptsReopensTheStream)
{
    testOnline(*ptzCamera);
    ASSERT_TRUE(startAndWait(*center, ptzCamera.get(), 0, NET_STREAM_MAIN));
    // The logout closes the stream on the device, but the gateway keeps the request for it, which
    // the relogin below relies on.
    center->logoutDeviceNeedReset(ptzCamera.get(), false);
    drain(*center, 11);
    ASSERT_TRUE(eventually([&] { return device(kPtzCamera).streamCount() == 0; }));
    // The camera is away for the first two attempts.
    device(kPtzCamera).setOnline(false);
    // The hook gets the number of the pause between attempts, so the camera returns at a fixed
    // attempt whatever the speed of the machine. It must be set before reLoadDevice starts the
    // attempts.
    clock->setPauseHook([&](int pause) {
        if (pause == 3)
            device(kPtzCamera).setOnline(true);
    });
    std::promise<bool> done;
    center->reLoadDevice(ptzCamera.get(), [&](bool ok) { done.set_value(ok); });
    // Blocks until the relogin has reported. The promise is a local captured by reference, so the
    // test must not go on to its end before the callback has run.
    EXPECT_TRUE(done.get_future().get());
    EXPECT_TRUE(center->findNode(11)->isOnline());
    // No new start was made: the relogin itself reopened the stream. One stop is then enough to
    // release the login, so the reopening added no second use.
    EXPECT_TRUE(eventually([&] { return device(kPtzCamera).streamCount() == 1; }));
    center->stopRealTimeVideoFromDevice(ptzCamera.get(), 0, NET_STREAM_MAIN);
    drain(*center, 11);
    EXPECT_TRUE(loginCounts(*center, 11).empty());
}

TEST_F(GatewayOverSimulator, ConfigurationRoundTripsForBothCodeSets)
{
    ASSERT_TRUE(beginAndWait(*center, ptzCamera.get()));
    SMTPConfig smtp {};
    smtp.isEnable = 1;
    smtp.port = 587;
    std::strcpy(smtp.server, "mail.example.org");
    std::strcpy(smtp.user, "alerts");
    NetConfigParam block {};
    block.slot[0] = &smtp;
    ASSERT_TRUE(center->setConfig(&block, NET_CFG_SMTP, ptzCamera.get()));
    // Reading into a fresh zeroed record shows that the values came from the device and not from
    // the record just written.
    SMTPConfig back {};
    block.slot[0] = &back;
    ASSERT_TRUE(center->getConfig(&block, NET_CFG_SMTP, ptzCamera.get()));
    EXPECT_STREQ(back.server, "mail.example.org");
    EXPECT_EQ(back.port, 587);
    center->endConfigDevice(ptzCamera.get());

    recorderOnline();
    char name[NVR_CFG_DEVICE_NAME_LEN] = "Back office";
    char reply[1024] = {};
    // Recorder codes take a request buffer and a reply buffer with its size, where camera codes
    // take records by slot. The block holds pointers, so both arrays must outlive the call.
    NvrConfigParam set { name, reply, sizeof(reply) };
    ASSERT_TRUE(center->setConfig(&set, NVR_CFG_DEVICE_INFO, nvr.get()));
    EXPECT_EQ(XMLHelper::parserCGIXml(QByteArray(reply), nullptr)->value("result"), "0");
    // Clears the answer to the write, so that the read below cannot be satisfied by text left over
    // from it.
    std::memset(reply, 0, sizeof(reply));
    NvrConfigParam get { nullptr, reply, sizeof(reply) };
    ASSERT_TRUE(center->getConfig(&get, NVR_CFG_DEVICE_INFO, nvr.get()));
    EXPECT_EQ(XMLHelper::parserCGIXml(QByteArray(reply), nullptr)->value("devName"), "Back office");
}

TEST_F(GatewayOverSimulator, PtzResultsAndTalkBack)
{
    ASSERT_TRUE(beginAndWait(*center, ptzCamera.get()));
    PTZCommand command {};
    command.cmd = PTZ_CMD_GOTO_PRESET;
    command.param1 = 9;
    command.name = "nowhere";
    // Preset 9 was not added, so the device's own refusal must come through as a distinct result
    // and not as a general failure.
    EXPECT_EQ(center->sendPTZControlCommand(command, ptzCamera.get(), 0), PTZ_PRESET_NOT_EXIST);
    command.cmd = PTZ_CMD_ADD_PRESET;
    command.param1 = 2;
    command.name = "door";
    EXPECT_EQ(center->sendPTZControlCommand(command, ptzCamera.get(), 0), PTZ_PRESET_OK);

    EXPECT_TRUE(center->switchTalking(true, ptzCamera.get(), 0));
    const std::vector<char> pcm(640, 1);
    center->sendTalkingData(pcm.data(), static_cast<int>(pcm.size()), ptzCamera.get(), 0);
    // The call returns before the device has the sound, so its byte count is polled until all 640
    // bytes are there.
    EXPECT_TRUE(eventually([&] { return device(kPtzCamera).talkBytes() == pcm.size(); }));
    EXPECT_TRUE(center->switchTalking(false, ptzCamera.get(), 0));
    center->endConfigDevice(ptzCamera.get());

    recorderOnline();
    const auto before = device(kRecorder).ptzCommands().size();
    command.cmd = 2; // a direction
    command.param1 = 1;
    command.name = nullptr;
    EXPECT_EQ(center->sendPTZControlCommand(command, nvr.get(), 0), PTZ_PRESET_OK);
    EXPECT_EQ(center->sendPTZControlCommand(command, nvr.get(), 6), PTZ_PRESET_FAILED); // not bound
    // Channel 0 adds one command on the recorder. Channel 6 lies outside the bound channels 0 to 3
    // and its command is not among those the recorder saw.
    EXPECT_EQ(device(kRecorder).ptzCommands().size(), before + 1);
}

TEST_F(GatewayOverSimulator, LanSearchFindsTheSimulatedDevices)
{
    const std::string endpoint = "127.0.0.1:" + std::to_string(m_sim->discoveryPort());
    // Points the search at the simulator's discovery port. It is set before the search starts and
    // removed once the result is in, so that other tests do not inherit it.
    setenv("KOV_DISCOVERY_ENDPOINT", endpoint.c_str(), 1);
    // The callback holds its own share of the promise. A std::promise cannot be copied, so the
    // shared pointer also lets the lambda be copied.
    auto done = std::make_shared<std::promise<QList<std::shared_ptr<CDevice>>>>();
    auto result = done->get_future();
    DispatchCenter::searchDevicesWithCompletingHandle(
        [done](QList<std::shared_ptr<CDevice>> devices) { done->set_value(devices); });
    const auto devices = result.get();
    unsetenv("KOV_DISCOVERY_ENDPOINT");
    ASSERT_EQ(devices.size(), 3);
    std::map<QString, std::shared_ptr<CDevice>> byMac;
    for (const auto& d : devices)
        byMac[d->macAddress] = d;
    // Checked with count() because operator[] would insert a null pointer for a missing address
    // and the reads below would dereference it.
    ASSERT_TRUE(byMac.count("001202000010"));
    const auto& found = byMac["001202000010"];
    EXPECT_EQ(found->type, DeviceTypeNVR);
    // The search answer gives 4 channels, while a login to the same recorder reports 8.
    EXPECT_EQ(found->channelCount, 4);
    EXPECT_EQ(found->port, device(kRecorder).port());
    EXPECT_EQ(found->name, "NVR");
    EXPECT_EQ(found->uniqueId, -1);
    EXPECT_EQ(byMac["001201000001"]->type, DeviceTypeIPC);
    EXPECT_EQ(byMac["001201000001"]->serialNumber, "SN-CAM-1");
}

TEST_F(GatewayOverSimulator, LoginHelpersAgainstRealDevices)
{
    int channels = 0;
    // Starts at a value that is not success, so the check below shows that the login wrote it.
    int result = -1;
    const int64_t handle = DispatchCenter::loginDeviceSync(nvr.get(), &channels, &result, false);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(channels, 8);
    EXPECT_EQ(result, NET_RET_SUCCESS);
    DispatchCenter::logoutDeviceSync(nvr.get(), handle);

    wifiCamera->userPsw = QStringLiteral("wrong");
    // A refused login is told by a negative handle, with the reason in result; there is nothing to
    // log out.
    EXPECT_LT(DispatchCenter::loginDeviceSync(wifiCamera.get(), &channels, &result, false), 0);
    EXPECT_EQ(result, NET_RET_USER_OR_PASSWORD_INCORRECT);

    wifiCamera->userPsw = QStringLiteral("s3cret");
    std::promise<std::pair<bool, int>> verdict;
    DispatchCenter::testDeviceValid(wifiCamera.get(), [&](bool ok, int code) {
        verdict.set_value({ ok, code });
    });
    EXPECT_EQ(verdict.get_future().get(), std::make_pair(true, 0));
    EXPECT_TRUE(eventually([&] { return device(kWifiCamera).connectionCount() == 0; }));
}

// A short smoke pass over the recorder's playback and record calls; SimulatorRecorderGatewayTest.cpp
// covers playback frames and events, record reads, downloads, the camera list and the import.
TEST_F(GatewayOverSimulator, RecorderPlaybackCallsReportTheLibrarysAnswer)
{
    recorderOnline();
    const int64_t now = int64_t(std::time(nullptr));
    EXPECT_TRUE(center->startPlaybackVideoFromDevice(
        nvr.get(), 0x1, uint32_t(now - 5 * 3600), uint32_t(now - 3 * 3600)));
    center->stopPlaybackVideoFromDevice(nvr.get());
    drain(*center, 13);
    EXPECT_GT(
        center->searchRecordFilesWithStartTime(now - 86400, now - 60, NVR_RECTYPE_ALL, 0x1, nvr.get()), 0);
    NvrRecordNode node {};
    node.fileId = 77;
    // Index 100000 lies far past the results, so the read fails and leaves the marker 77 in the
    // caller's record.
    EXPECT_FALSE(center->getRecordNodeInfo(&node, 100000, nvr.get()));
    EXPECT_EQ(node.fileId, 77u);
}

TEST_F(GatewayOverSimulator, CameraEventsArriveAsNotificationsWithTheirRecords)
{
    ASSERT_TRUE(beginAndWait(*center, ptzCamera.get()));
    NotificationLog log;
    device(kPtzCamera).raisePcAudioAlarm(1);
    tagWdrValue wdr { 2 };
    const auto* bytes = reinterpret_cast<const uint8_t*>(&wdr);
    // The record's raw bytes are the event body; the notification must hand on the same four.
    device(kPtzCamera).sendEvent(NET_EVENT_WDR, std::vector<uint8_t>(bytes, bytes + sizeof(wdr)));
    ASSERT_TRUE(eventually([&] {
        drain(*center, 11);
        return !log.named(kPCAudioAlarmStateDidChange).empty() && !log.named(kWdrChange).empty();
    }));
    const auto pc = log.named(kPCAudioAlarmStateDidChange)[0];
    EXPECT_EQ(pc.userInfo.value(kPCAudioAlarmParam).toByteArray().size(), 5);
    EXPECT_EQ(pc.userInfo.value(kChannelId).toInt(), 0);
    const QByteArray wdrData = log.named(kWdrChange)[0].userInfo.value(kWdrChangeKey).toByteArray();
    ASSERT_EQ(wdrData.size(), 4);
    EXPECT_EQ(std::memcmp(wdrData.constData(), &wdr, 4), 0);
    center->endConfigDevice(ptzCamera.get());
    drain(*center, 11);
}
