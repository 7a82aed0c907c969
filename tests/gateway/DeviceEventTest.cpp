// Device events into notifications: every event type with good and malformed payloads, the alarm
// debounce and hold, recorder channel states and capabilities, download progress.

#include "gateway/DeviceEventTranslator.h"
#include "gateway/GatewayNotifications.h"
#include "tests/gateway/GatewayFixture.h"

#include <thread>

using namespace gwtest;
using namespace GatewayNotifications;
using namespace std::chrono_literals;

namespace {

// The payload must fit the event's payload array, since its whole length is copied. Bytes after it
// stay zero.
NetEvent netEvent(uint32_t type, const QByteArray& payload)
{
    NetEvent event {};
    event.type = type;
    std::memcpy(event.payload, payload.constData(), static_cast<std::size_t>(payload.size()));
    return event;
}

// Works like netEvent for recorder events, but on the heap and from raw memory. The length must
// fit the payload array, and the rest of the record is zero.
std::unique_ptr<NvrEvent> nvrEvent(uint32_t type, const void* payload, std::size_t length)
{
    auto event = std::make_unique<NvrEvent>();
    std::memset(event.get(), 0, sizeof(NvrEvent));
    event->type = type;
    std::memcpy(event->payload, payload, length);
    return event;
}

// Byte i holds i + 1, cut to eight bits: index 0 gives 1, index 254 gives 255 and index 255 gives
// 0. Neighbouring bytes differ, so a copy that starts one byte off is noticed.
QByteArray pattern(int length)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i + 1);
    return bytes;
}

// Copies the object's raw memory, padding included, so T must be a plain record without pointers
// to data of its own.
template <typename T> QByteArray bytesOf(const T& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof(T));
}

// One row of the table: an event type and the notification it must turn into.
struct PayloadCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    uint32_t type;
    // Compared letter by letter with the name the gateway posts, so an odd spelling in the table
    // has to stay as it is.
    const char* notification;
    // The userInfo key under which the payload's bytes are found.
    const char* key;
    // How many leading bytes of the payload belong to the record; the notification must carry
    // exactly these.
    int length;
};

// GoogleTest finds this through the argument's namespace and prints the row's name instead of its
// raw bytes.
void PrintTo(const PayloadCase& c, std::ostream* os) { *os << c.name; }

// The lengths run from 4 to 548 bytes, all below the 600 that the test puts into the event, so a
// copy that is too long shows up.
const PayloadCase kCameraCases[] = {
    { "IRCut", NET_EVENT_IRCUT_STATE, "device ircut state did change notification", "ircut_state", 8 },
    { "Preset", NET_EVENT_PRESET_POINT, "device preset point did change notification", "preset point", 548 },
    { "Mirror", NET_EVENT_MIRROR_FLIP, "device mirror flip did change notification", "mirror_flip", 8 },
    { "Image", NET_EVENT_IMAGE_PARAM, "device image param did change notification", "image_param", 20 },
    { "PowerFrequency", NET_EVENT_POWER_FREQUENCY, "device power frequency did change notification",
        "pwrfreq", 4 },
    { "Wdr", NET_EVENT_WDR, "ipc_notification_wdr_change", "wdr_change", 4 },
    { "PCAudio", NET_EVENT_PC_AUDIO_ALARM, "pc audio alarm state did change notificaiton",
        "pc_audio_alarm_param", 5 },
};

} // namespace

// Joins the gateway fixture with a table row, so each row runs as a test with a set-up of its own.
class CameraPayloadEvent : public GatewayFixture, public ::testing::WithParamInterface<PayloadCase> { };

// The payload is copied at the callback, in its record's length, and posted on the device's queue.
TEST_P(CameraPayloadEvent, PostsACopyOfItsRecord)
{
    const PayloadCase& c = GetParam();
    const auto device = camera(7);
    testOnline(*device);
    NotificationLog log;
    auto event = std::make_unique<NetEvent>(netEvent(c.type, pattern(600)));
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id postedOn;
    // The observer runs on the thread that posts, so it can record which one that was.
    NotificationObserver watch(QString::fromLatin1(c.notification), nullptr,
        [&](const Notification&) { postedOn = std::this_thread::get_id(); });
    center->ipcReceivedEvent(event.get(), 7);
    event.reset(); // the library's record is gone once the callback returns
    // The notification comes from the device's queue. Without this wait the log could still be
    // empty, and postedOn could be read while it is being written.
    drain(*center, 7);
    const auto notes = log.named(QString::fromLatin1(c.notification));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].object, center.get());
    EXPECT_EQ(notes[0].userInfo.value(kDeviceId).toInt(), 7);
    // Comparing with the first c.length bytes checks the content and the length at once: for
    // "IRCut" the bytes 1 to 8 and nothing more.
    EXPECT_EQ(notes[0].userInfo.value(QString::fromLatin1(c.key)).toByteArray(), pattern(600).left(c.length));
    EXPECT_NE(postedOn, caller);
    // Of the types in the table, only this one is checked for a channel, and that is channel 0.
    if (c.type == NET_EVENT_PC_AUDIO_ALARM) {
        EXPECT_EQ(notes[0].userInfo.value(kChannelId), QVariant(0));
    }
}

// The last argument names the tests after their rows, in place of running numbers.
INSTANTIATE_TEST_SUITE_P(Table, CameraPayloadEvent, ::testing::ValuesIn(kCameraCases),
    [](const ::testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

using DeviceEvents = GatewayFixture;

// Counts of 8, 9 and -1 are sent in turn. Only the first fits the record's eight names, so one
// notification must remain.
TEST_F(DeviceEvents, CruiseMapWithinEightIsPostedAndOtherCountsAreDropped)
{
    const auto device = camera(7);
    testOnline(*device);
    NotificationLog log;
    CruiseMapChange change {};
    change.count = 8;
    // Fills the last of the eight names, so a copy that ends too early would lose it.
    std::strcpy(change.mapName[7], "night");
    const auto good = netEvent(NET_EVENT_CRUISE_MAP, bytesOf(change));
    center->ipcReceivedEvent(&good, 7);
    change.count = 9;
    const auto tooMany = netEvent(NET_EVENT_CRUISE_MAP, bytesOf(change));
    center->ipcReceivedEvent(&tooMany, 7);
    change.count = -1;
    const auto negative = netEvent(NET_EVENT_CRUISE_MAP, bytesOf(change));
    center->ipcReceivedEvent(&negative, 7);
    drain(*center, 7);
    const auto notes = log.named(kCruiseMapDidChange);
    ASSERT_EQ(notes.size(), 1u);
    const QByteArray data = notes[0].userInfo.value(kCuriseMap).toByteArray();
    ASSERT_EQ(data.size(), 292);
    // The names start after the 4-byte count and take 32 bytes each, so the eighth is at 4 + 7 *
    // 32 = 228. The QByteArray made from a pointer ends at the first zero byte.
    EXPECT_EQ(QByteArray(data.constData() + 4 + 7 * 32), QByteArray("night"));
}

// Events that carry nothing usable post nothing.
TEST_F(DeviceEvents, MalformedOrUnknownEventsAreDropped)
{
    const auto device = camera(7);
    testOnline(*device);
    NotificationLog log;
    NetAlarmEvent notAnAlarm {};
    // The first alarm type past 0 to 2, the types that do raise an alarm.
    notAnAlarm.alarmType = 3;
    const auto alarm = netEvent(NET_EVENT_ALARM, bytesOf(notAnAlarm));
    const auto unknown = netEvent(99, pattern(16));
    // A well-formed event, so that the two sends of it below can fail only because of the device
    // id.
    const auto image = netEvent(NET_EVENT_IMAGE_PARAM, pattern(20));
    center->ipcReceivedEvent(&alarm, 7);
    center->ipcReceivedEvent(&unknown, 7);
    center->ipcReceivedEvent(nullptr, 7);
    center->ipcReceivedEvent(&image, -1); // no device
    center->ipcReceivedEvent(&image, 8); // a device without a node
    center->nvrReceivedEvent(nullptr, 7);
    // Events for device 7 may still be waiting in its queue; an empty log means something only
    // after they have been handled.
    drain(*center, 7);
    EXPECT_TRUE(log.all().empty());
}

TEST_F(DeviceEvents, CameraConnectionEventsSetTheOnlineFlag)
{
    const auto device = camera(7);
    ASSERT_TRUE(beginAndWait(*center, device.get()));
    // Started after the login, so that the log holds only the changes caused by the two events
    // below.
    NotificationLog log;
    // Neither state event has a payload; the event's type alone decides whether the camera counts
    // as online.
    fireNet(*device, NETSTATE_CONNECTERROR_EVENT_CHG, nullptr, 0);
    EXPECT_FALSE(center->findNode(7)->isOnline());
    fireNet(*device, NETSTATE_RECONNECTRESULT, nullptr, 0);
    EXPECT_TRUE(center->findNode(7)->isOnline());
    const auto notes = log.named(kDeviceOnlineStateDidChange);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_FALSE(notes[0].userInfo.value(kDeviceState).toBool());
    EXPECT_TRUE(notes[1].userInfo.value(kDeviceState).toBool());
}

// Picture settings and the infrared state are posted as raw copies of their records, while cruise
// and preset changes are not posted at all.
TEST_F(DeviceEvents, RecorderPictureAndInfraredChangesArePosted)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    NotificationLog log;
    NvrImageSetting image {};
    image.channel = 2;
    image.hue = 40;
    fireNvr(*device, NVR_EVENT_IMAGE_SETTING, &image, sizeof(image));
    NvrIRState ir { 1, 2, 1 };
    fireNvr(*device, NVR_EVENT_IR, &ir, sizeof(ir));
    NvrCruiseChange cruise {};
    cruise.count = 200; // logged only, within its eight names
    fireNvr(*device, NVR_EVENT_CRUISE, &cruise, sizeof(cruise));
    NvrPresetChange preset {};
    // The same for presets: a count far above what the record holds must do no harm.
    preset.count = 255;
    fireNvr(*device, NVR_EVENT_PRESET, &preset, sizeof(preset));
    const auto imageNotes = log.named(kNvrImageSettingChange);
    ASSERT_EQ(imageNotes.size(), 1u);
    EXPECT_EQ(imageNotes[0].userInfo.value(kImageParam).toByteArray(), bytesOf(image));
    const auto irNotes = log.named(kNvrInfraredLightChange);
    ASSERT_EQ(irNotes.size(), 1u);
    EXPECT_EQ(irNotes[0].userInfo.value(kIRCutState).toByteArray(), bytesOf(ir));
    // Covers the whole log, so it also shows that the cruise and preset events posted nothing.
    EXPECT_EQ(log.all().size(), 2u);
}

// The recorder has four channels, so channel 2 is cached, while 40 and 5 are ignored.
TEST_F(DeviceEvents, RecorderChannelAbilitiesAreCachedPerChannel)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    NvrChannelAbility ability {};
    ability.channel = 2;
    ability.model = 5201;
    ability.talkFlag = 1;
    ability.sensorType = 9;
    fireNvr(*device, NVR_EVENT_CHANNEL_ABILITY, &ability, sizeof(ability));
    ability.channel = 40; // outside the recorder's channels
    fireNvr(*device, NVR_EVENT_CHANNEL_ABILITY, &ability, sizeof(ability));
    // Past the four channels but still within 32, so a check against the largest possible recorder
    // would let it through.
    ability.channel = 5;
    fireNvr(*device, NVR_EVENT_CHANNEL_ABILITY, &ability, sizeof(ability));
    const auto cached = center->abilityOfDevice(device.get(), 2);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->model, 5201);
    EXPECT_EQ(cached->talkFlag, 1);
    EXPECT_EQ(cached->sensorType, 9);
    // Fields that the event left at zero must arrive as zero.
    EXPECT_EQ(cached->isEnableLedOnOff, 0);
    EXPECT_EQ(cached->focusFlag, 0);
    // Channel 0 exists but has reported nothing, so the answer is empty and not a record of zeros.
    EXPECT_FALSE(center->abilityOfDevice(device.get(), 0).has_value());
    EXPECT_FALSE(center->abilityOfDevice(device.get(), 5).has_value());
}

// The test calls the gateway directly, so its own thread plays the library's. The notification
// must be out before the call returns, which is why there is no drain.
TEST_F(DeviceEvents, DownloadProgressIsPostedOnTheLibraryThread)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    NotificationLog log;
    std::thread::id postedOn;
    NotificationObserver watch(kRecordFileDownloadProgress, nullptr,
        [&](const Notification&) { postedOn = std::this_thread::get_id(); });
    NvrDownloadProgress progress { 42.5f, 3 };
    const auto event = nvrEvent(NVR_EVENT_DOWNLOAD_PROGRESS, &progress, sizeof(progress));
    center->nvrReceivedEvent(event.get(), 7);
    EXPECT_EQ(postedOn, std::this_thread::get_id());
    const auto notes = log.named(kRecordFileDownloadProgress);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_FLOAT_EQ(notes[0].userInfo.value(kProgress).toFloat(), 42.5f);
    EXPECT_EQ(notes[0].userInfo.value(kIndex).toInt(), 3);
    EXPECT_EQ(notes[0].userInfo.value(kDeviceId).toInt(), 7);
}

// ---- Channel states of a recorder

class RecorderChannelStates : public GatewayFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the recorder is made with what it prepares.
        GatewayFixture::SetUp();
        device = recorder(7, 8);
        testOnline(*device);
    }
    // Sends one channel list and returns the (channel, state) pairs announced for it, in the order
    // they were posted. The entries must fit the list's array.
    std::vector<std::pair<int, int>> apply(const std::vector<ConnectConfig>& entries)
    {
        // Slots that no entry fills stay zero and therefore read as channel 0, switched off.
        ConnectConfigList list {};
        for (std::size_t i = 0; i < entries.size(); ++i)
            list.config[i] = entries[i];
        // A new log for each list, so that the pairs belong to this one alone.
        NotificationLog log;
        fireNvr(*device, NVR_EVENT_CHANNEL_STATE, &list, sizeof(list));
        std::vector<std::pair<int, int>> announced;
        for (const auto& n : log.named(kConnectionStateDidChange))
            announced.emplace_back(
                n.userInfo.value(kChannelId).toInt(), n.userInfo.value(kConnectionState).toInt());
        return announced;
    }
    static ConnectConfig entry(int channel, int isEnable, int state)
    {
        ConnectConfig c {};
        c.channel = channel;
        c.isEnable = isEnable;
        c.state = state;
        return c;
    }
    // One bit per channel, channel 0 lowest. The node of device 7 must exist.
    uint32_t enabled() { return center->findNode(7)->chnEnable; }
    std::shared_ptr<CDevice> device;
};

TEST_F(RecorderChannelStates, ChangesAreAnnouncedAndRepeatsAreNot)
{
    using V = std::vector<std::pair<int, int>>;
    // Channel 3 is enabled but not connected. It was not connected before either, so it is not
    // announced, yet it counts in the mask: bits 0, 3 and 5 give 1 + 8 + 32 = 0x29.
    EXPECT_EQ(apply({ entry(0, 1, 1), entry(3, 1, 0), entry(5, 1, 1) }), (V { { 0, 1 }, { 5, 1 } }));
    EXPECT_EQ(enabled(), 0x29u);
    EXPECT_EQ(apply({ entry(0, 1, 1), entry(3, 1, 0), entry(5, 1, 1) }), V {});
    // Channel 3 connects, channel 5 is dropped from the list, channel 0 is switched off.
    EXPECT_EQ(apply({ entry(0, 0, 1), entry(3, 1, 1) }), (V { { 0, 0 }, { 3, 1 }, { 5, 0 } }));
    // Only bit 3 is left: a channel that is switched off or missing from the list loses its enable
    // bit.
    EXPECT_EQ(enabled(), 0x08u);
    EXPECT_EQ(center->findNode(7)->chState, 0x08u);
}

TEST_F(RecorderChannelStates, ChannelIndexesOutsideTheRecorderAreIgnored)
{
    using V = std::vector<std::pair<int, int>>;
    // 8 is the first index past the eight channels, 31 would still fit a 32-bit mask, and -1 and
    // 1000 fit nothing. The last entry has 2 as isEnable, which counts as enabled and must set bit
    // 2 alone.
    EXPECT_EQ(apply({ entry(8, 1, 1), entry(31, 1, 1), entry(-1, 1, 1), entry(1000, 1, 1), entry(2, 2, 1) }),
        (V { { 2, 1 } }));
    EXPECT_EQ(enabled(), 0x04u);
}

// The channels are stored backwards, entry i holding 31 - i, so an index mistaken for a channel
// number gives a wrong entry.
TEST(ConnectConfigLookup, FindsWithinTheGivenCountOnly)
{
    ConnectConfig configs[NVR_MAX_CHANNEL] {};
    for (int i = 0; i < NVR_MAX_CHANNEL; ++i)
        configs[i].channel = NVR_MAX_CHANNEL - 1 - i;
    EXPECT_EQ(DeviceEventTranslator::getConnectConfigByChannel(configs, 32, 31), &configs[0]);
    // Channel 29 is in entry 2, the first one outside a count of 2.
    EXPECT_EQ(DeviceEventTranslator::getConnectConfigByChannel(configs, 2, 29), nullptr);
    // Channel 0 is in the last entry, so a count larger than the array still has to reach all 32.
    EXPECT_EQ(DeviceEventTranslator::getConnectConfigByChannel(configs, 1000, 0), &configs[31]);
    EXPECT_EQ(DeviceEventTranslator::getConnectConfigByChannel(configs, -5, 31), nullptr);
    EXPECT_EQ(DeviceEventTranslator::getConnectConfigByChannel(nullptr, 32, 0), nullptr);
}

// ---- Alarms: debounce window and hold time on the gateway's clock

class Alarms : public GatewayFixture {
protected:
    // Gives the alarm notifications as (channel, on or off) pairs, in the order they were posted.
    std::vector<std::pair<int, bool>> alarms(const NotificationLog& log)
    {
        std::vector<std::pair<int, bool>> seen;
        for (const auto& n : log.named(kAlarmStateDidChange))
            seen.emplace_back(n.userInfo.value(kChannelId).toInt(), n.userInfo.value(kAlarmState).toBool());
        return seen;
    }
    // Moves the clock and then waits for the device's queue, so that a hold which ends at the new
    // time is already in the log at the next check.
    void advance(std::chrono::milliseconds by, int deviceId)
    {
        clock->advance(by);
        drain(*center, deviceId);
    }
    // Bit n of a mask stands for channel n. The second mask is optional and is combined with the
    // first.
    void channelAlarm(const CDevice& device, uint32_t mask, uint32_t mask2 = 0)
    {
        NvrChannelAlarm alarm { mask, mask2 };
        fireNvr(device, NVR_EVENT_CHANNEL_ALARM, &alarm, sizeof(alarm));
    }
};

TEST_F(Alarms, DebounceOneSecondAndHoldTwoMinutes)
{
    using V = std::vector<std::pair<int, bool>>;
    const auto device = onlineRecorder(7, 16, 0xffff);
    NotificationLog log;
    channelAlarm(*device, 1u << 3);
    advance(500ms, 7);
    channelAlarm(*device, 1u << 3); // inside the debounce window
    EXPECT_EQ(alarms(log), (V { { 3, true } }));
    advance(1000ms, 7); // 1.5 s after the first
    channelAlarm(*device, 1u << 3);
    EXPECT_EQ(alarms(log), (V { { 3, true }, { 3, true } }));
    // 0.5 + 1 + 118.499 = 119.999 s after the first alarm; one millisecond later the hold is over.
    advance(118499ms, 7); // just short of 120 s after the first
    EXPECT_EQ(alarms(log).size(), 2u);
    advance(1ms, 7);
    EXPECT_EQ(alarms(log), (V { { 3, true }, { 3, true }, { 3, false } }));
    advance(10min, 7); // the second alarm started no hold of its own
    EXPECT_EQ(alarms(log).size(), 3u);
    // Once the hold has ended, neither mask of the node may keep a bit, or a later alarm could be
    // taken for a repeat.
    EXPECT_EQ(center->findNode(7)->chnAlarm, 0u);
    EXPECT_EQ(center->findNode(7)->chnAlarmRejected, 0u);
}

TEST_F(Alarms, HigherChannelsBehaveLikeChannelZeroAndMasksCombine)
{
    using V = std::vector<std::pair<int, bool>>;
    const auto device = onlineRecorder(7, 16, 0xffff);
    NotificationLog log;
    // Two empty masks name no channel, so nothing is announced.
    channelAlarm(*device, 0, 0);
    EXPECT_TRUE(alarms(log).empty());
    channelAlarm(*device, 1u << 5, 1u << 5); // once for channel 5
    channelAlarm(*device, 1u << 12 | 1u << 20); // channel 20 is past the recorder's 16
    EXPECT_EQ(alarms(log), (V { { 5, true }, { 12, true } }));
    // No time passed between the two events, so both holds end together.
    advance(120s, 7);
    EXPECT_EQ(alarms(log), (V { { 5, true }, { 12, true }, { 5, false }, { 12, false } }));
}

TEST_F(Alarms, CameraAlarmTypesZeroToTwoAlarmChannelZero)
{
    const auto device = camera(7);
    ASSERT_TRUE(beginAndWait(*center, device.get()));
    NotificationLog log;
    for (int type : { 0, 1, 2 }) {
        NetAlarmEvent alarm {};
        alarm.alarmType = type;
        fireNet(*device, NET_EVENT_ALARM, &alarm, sizeof(alarm));
        // One full second is enough to leave the debounce window, so the next type is announced as
        // well. The three seconds in all stay far below the hold, so no end of an alarm appears.
        advance(1s, 7);
    }
    const auto seen = alarms(log);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>> { { 0, true }, { 0, true }, { 0, true } }));
    const auto notes = log.named(kAlarmStateDidChange);
    EXPECT_EQ(notes[0].object, center.get());
    EXPECT_EQ(notes[0].userInfo.value(kDeviceId).toInt(), 7);
}
