// Events through the library: recorder channel states and abilities after
// login, alarms, change events, connection loss and return, and silence after
// logout.

#include "tests/sdk/SimulatorFixture.h"

using namespace kovtest;

namespace {

// The tests hand an EventLog to the library as the callback's user pointer, cause something on the
// simulated device and wait with eventually() until the log holds the expected number of events.
// Payloads are kept as raw bytes, so they are copied into the matching struct before a field is
// read.
class SdkEventTest : public SimulatorFixture { };

TEST_F(SdkEventTest, RecorderLoginReportsChannelStatesThenAbilities)
{
    EventLog log;
    const TVX_HANDLE h = loginRecorder(true);
    // Registered after the login returned: the events sent at login still arrive.
    ASSERT_TRUE(TARVEX_NVR_SetEventCB(h, EventLog::recorder, &log));
    // The abilities come last, so once the fourth is in, the log also holds what was sent before
    // them and the order can be checked.
    ASSERT_TRUE(eventually([&] { return log.count(NVR_EVENT_CHANNEL_ABILITY) == 4; }));
    const auto types = log.snapshot();
    ASSERT_EQ(types.front(), uint32_t(NVR_EVENT_CHANNEL_STATE));
    EXPECT_EQ(log.count(NVR_EVENT_CHANNEL_STATE), 1u);

    ConnectConfigList states;
    const auto raw = log.last(NVR_EVENT_CHANNEL_STATE);
    std::memcpy(&states, raw.data(), sizeof states);
    EXPECT_EQ(states.config[0].isEnable, 1);
    EXPECT_EQ(states.config[0].state, 1);
    // Enabled and connected are separate facts: index 3 is enabled with state 0, while index 4 is
    // not enabled at all.
    EXPECT_EQ(states.config[3].isEnable, 1);
    EXPECT_EQ(states.config[3].state, 0);
    EXPECT_EQ(states.config[4].isEnable, 0);
    EXPECT_EQ(states.count, 8);

    NvrChannelAbility first;
    {
        // types and payloads belong together by index, so the search and the copy need one
        // unbroken lock; an event arriving in between could move the vectors' storage. The search
        // is done by hand because last() would give the newest ability, not the first. The block
        // releases the mutex before the logout.
        std::lock_guard lock(log.mutex);
        const auto it = std::find(log.types.begin(), log.types.end(), uint32_t(NVR_EVENT_CHANNEL_ABILITY));
        std::memcpy(&first, log.payloads[size_t(it - log.types.begin())].data(), sizeof first);
    }
    EXPECT_EQ(first.channel, 0u);
    EXPECT_EQ(first.model, 1120u);
    EXPECT_EQ(first.ptFlag, 1u);
    TARVEX_NVR_Logout(h);
}

// That nothing arrives cannot be waited for. A second login with events serves as the yardstick:
// once it has received alarm 2, the same alarm would have had its chance to reach the first login,
// whose log must still be empty.
TEST_F(SdkEventTest, LoginWithoutEventFlagGetsNoEvents)
{
    EventLog log;
    const TVX_HANDLE h = loginRecorder(false);
    TARVEX_NVR_SetEventCB(h, EventLog::recorder, &log);
    device(kRecorder).raiseAlarm(1);
    // A login with events, made afterwards, sees the alarm that follows; the first saw nothing.
    EventLog other;
    const TVX_HANDLE h2 = loginRecorder(true);
    TARVEX_NVR_SetEventCB(h2, EventLog::recorder, &other);
    // Waits until the second login's opening events are through, so that the alarm raised next
    // falls into a running event stream.
    ASSERT_TRUE(eventually([&] { return other.count(NVR_EVENT_CHANNEL_ABILITY) == 4; }));
    device(kRecorder).raiseAlarm(2);
    ASSERT_TRUE(eventually([&] { return other.count(NVR_EVENT_CHANNEL_ALARM) == 1; }));
    EXPECT_TRUE(log.snapshot().empty());
    TARVEX_NVR_Logout(h);
    TARVEX_NVR_Logout(h2);
}

TEST_F(SdkEventTest, AlarmsReachTheirCallbacks)
{
    EventLog cameraLog;
    EventLog recorderLog;
    const TVX_HANDLE camera = loginCamera(kPtzCamera);
    const TVX_HANDLE recorder = loginRecorder(true);
    TARVEX_NET_SetEventCB(camera, EventLog::camera, &cameraLog);
    TARVEX_NVR_SetEventCB(recorder, EventLog::recorder, &recorderLog);
    ASSERT_TRUE(eventually([&] { return recorderLog.count(NVR_EVENT_CHANNEL_ABILITY) == 4; }));

    device(kPtzCamera).raiseAlarm(0);
    device(kPtzCamera).raisePcAudioAlarm(0);
    device(kRecorder).raiseAlarm(5);
    ASSERT_TRUE(eventually([&] {
        return cameraLog.count(NET_EVENT_ALARM) == 1 && cameraLog.count(NET_EVENT_PC_AUDIO_ALARM) == 1
            && recorderLog.count(NVR_EVENT_CHANNEL_ALARM) == 1;
    }));
    NetAlarmEvent alarm;
    std::memcpy(&alarm, cameraLog.last(NET_EVENT_ALARM).data(), sizeof alarm);
    EXPECT_GE(alarm.alarmType, 0);
    EXPECT_LE(alarm.alarmType, 2);
    PCAudioAlarmParam pc;
    std::memcpy(&pc, cameraLog.last(NET_EVENT_PC_AUDIO_ALARM).data(), sizeof pc);
    // Raised for channel 0 but reported as 1: this event counts channels from one.
    EXPECT_EQ(pc.channel, 1);
    NvrChannelAlarm masks;
    std::memcpy(&masks, recorderLog.last(NVR_EVENT_CHANNEL_ALARM).data(), sizeof masks);
    // The recorder reports a bit mask that counts from zero, so channel 5 arrives as 1 << 5, which
    // is 32.
    EXPECT_EQ(masks.alarmMask, 1u << 5);
    TARVEX_NET_Logout(camera);
    TARVEX_NVR_Logout(recorder);
}

TEST_F(SdkEventTest, SettingsChangesRaiseTheirEvents)
{
    EventLog log;
    const TVX_HANDLE h = loginCamera(kPtzCamera);
    TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
    // The three writes share one block, and each points slot 0 at its own value. Every kind of
    // event is then expected exactly once, so a write that also raised another's event would show.
    int32_t hue = 77;
    NetConfigParam block {};
    block.slot[0] = &hue;
    ASSERT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_HUE, &block));
    int32_t on = 1;
    block.slot[0] = &on;
    ASSERT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_MIRROR, &block));
    tagWdrValue wdr { 2 };
    block.slot[0] = &wdr;
    ASSERT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_WDR, &block));
    ASSERT_TRUE(eventually([&] {
        return log.count(NET_EVENT_IMAGE_PARAM) == 1 && log.count(NET_EVENT_MIRROR_FLIP) == 1
            && log.count(NET_EVENT_WDR) == 1;
    }));
    ImageParam image;
    std::memcpy(&image, log.last(NET_EVENT_IMAGE_PARAM).data(), sizeof image);
    // The hue write is announced with the whole ImageParam record, of which the test checks the
    // field it changed.
    EXPECT_EQ(image.hue, 77);
    tagWdrValue got;
    std::memcpy(&got, log.last(NET_EVENT_WDR).data(), sizeof got);
    EXPECT_EQ(got.wdr, 2);
    TARVEX_NET_Logout(h);
}

TEST_F(SdkEventTest, CameraLossAndReturnAreReported)
{
    EventLog log;
    const TVX_HANDLE h = loginCamera(kPtzCamera);
    TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
    device(kPtzCamera).setOnline(false);
    // The loss has to be known to the library before the next request, which is meant to fail
    // because the camera is away.
    ASSERT_TRUE(eventually([&] { return log.count(NETSTATE_CONNECTERROR_EVENT_CHG) == 1; }));
    // Requests fail while it is away, without waiting for a time-out.
    int32_t speed = 0;
    NetConfigParam block {};
    block.slot[0] = &speed;
    EXPECT_FALSE(TARVEX_NET_GetConfig(h, NET_CFG_PTZ_SPEED, &block));
    device(kPtzCamera).setOnline(true);
    ASSERT_TRUE(eventually([&] { return log.count(NETSTATE_RECONNECTRESULT) == 1; }));
    // The handle from before the loss works again without a new login.
    EXPECT_TRUE(TARVEX_NET_GetConfig(h, NET_CFG_PTZ_SPEED, &block));
    // One copy serves both searches below, since iterators can be compared only within the same
    // vector.
    const auto types = log.snapshot();
    EXPECT_LT(std::find(types.begin(), types.end(), uint32_t(NETSTATE_CONNECTERROR_EVENT_CHG)),
        std::find(types.begin(), types.end(), uint32_t(NETSTATE_RECONNECTRESULT)));
    TARVEX_NET_Logout(h);
}

TEST_F(SdkEventTest, RecorderLossMarksEveryChannelDisconnected)
{
    EventLog log;
    const TVX_HANDLE h = loginRecorder(true);
    TARVEX_NVR_SetEventCB(h, EventLog::recorder, &log);
    ASSERT_TRUE(eventually([&] { return log.count(NVR_EVENT_CHANNEL_ABILITY) == 4; }));
    device(kRecorder).setOnline(false);
    // The login produced the first state report, so the loss must add the second.
    ASSERT_TRUE(eventually([&] { return log.count(NVR_EVENT_CHANNEL_STATE) == 2; }));
    ConnectConfigList states;
    std::memcpy(&states, log.last(NVR_EVENT_CHANNEL_STATE).data(), sizeof states);
    // Checks the full array, not just the eight channels counted at login: each entry must carry
    // its own index and be disabled.
    for (int i = 0; i < NVR_MAX_CHANNEL; ++i) {
        EXPECT_EQ(states.config[i].channel, i);
        EXPECT_EQ(states.config[i].isEnable, 0);
    }
    device(kRecorder).setOnline(true);
    // Back again: the recorder reports its channels anew.
    ASSERT_TRUE(eventually([&] { return log.count(NVR_EVENT_CHANNEL_STATE) == 3; }));
    TARVEX_NVR_Logout(h);
}

TEST_F(SdkEventTest, NoCallbackRunsAfterLogoutReturns)
{
    EventLog log;
    const TVX_HANDLE h = loginCamera(kPtzCamera);
    TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
    std::atomic<bool> stop { false };
    // An alarm about every millisecond makes it likely that one is on its way to the callback just
    // when the logout is called.
    std::thread alarms([&] {
        while (!stop) {
            device(kPtzCamera).raiseAlarm(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_TRUE(eventually([&] { return log.count(NET_EVENT_ALARM) > 5; }));
    ASSERT_TRUE(TARVEX_NET_Logout(h));
    // Set only after the logout has returned, so a callback counted in afterClose must have run
    // too late. The alarms go on for another 100 ms to give such a callback time to show up.
    log.closed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    // The thread uses stop and the fixture by reference, so it must end before the test does.
    alarms.join();
    EXPECT_EQ(log.afterClose.load(), 0);
}

struct SelfLogout {
    TVX_HANDLE login = -1;
    std::atomic<int> events { 0 };
    // -1 means that the callback has not logged out yet; the test waits for this value to change.
    std::atomic<int> result { -1 };

    // The first event ends the login from inside its own callback. A logout that waited for
    // running callbacks without regard to its own thread would wait for itself here. Later events
    // are still counted but do not log out again.
    static void callback(TVX_HANDLE, NvrEvent*, void* user)
    {
        auto* s = static_cast<SelfLogout*>(user);
        if (++s->events == 1)
            s->result = TARVEX_NVR_Logout(s->login);
    }
};

TEST_F(SdkEventTest, LoginCanEndFromItsOwnEventCallback)
{
    SelfLogout self;
    // Stored before the callback is registered, because the callback reads it and may run at once.
    self.login = loginRecorder();
    ASSERT_TRUE(TARVEX_NVR_SetEventCB(self.login, SelfLogout::callback, &self));
    ASSERT_TRUE(eventually([&] { return self.result.load() != -1; }));
    EXPECT_EQ(self.result.load(), TVX_TRUE);
    // The recorder keeps announcing its channels; none of it arrives any more.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(self.events.load(), 1);
    // The handle ended with the first logout, so a second one must be refused.
    EXPECT_FALSE(TARVEX_NVR_Logout(self.login));
}

} // namespace
