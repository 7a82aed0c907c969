// Logins of the gateway: reference counting across streams, begin/end and a recorder's standing
// login; the online test and its notifications; relogin after a configuration change.

#include "gateway/GatewayNotifications.h"
#include "tests/gateway/GatewayFixture.h"

using namespace gwtest;
using namespace GatewayNotifications;

namespace {

// The gateway calls a table row can make. Online and Enable prepare the device; the others take or
// release references.
enum class Op { Online, Enable, Start, Stop, Begin, End };

// One call with its arguments. For Enable, the channel field carries the bit mask of bound
// channels instead of an index.
struct Step {
    Op op;
    int channel = 0;
    int type = NET_STREAM_MAIN;
    bool expect = true; // the start's or begin's completion
};

// A device, the calls made on it in order, and what must be left. The length of counts is also the
// number of logins the library must still hold open.
struct RefCase {
    const char* name;
    DeviceType type;
    std::vector<Step> steps;
    std::vector<int> counts; // refCnt of every login afterwards, in order
    int streams; // streams the library has open afterwards
};

// GoogleTest finds this by argument lookup and prints the row's name in failure messages instead
// of the bytes of the struct.
void PrintTo(const RefCase& c, std::ostream* os) { *os << c.name; }

Step online() { return { Op::Online }; }
// The mask travels through the int field and is cast back when the step runs: 0xf binds channels 0
// to 3, 0x7 leaves channel 3 unbound.
Step enable(uint32_t mask) { return { Op::Enable, static_cast<int>(mask) }; }
Step start(int c, int t = NET_STREAM_MAIN, bool ok = true) { return { Op::Start, c, t, ok }; }
Step stop(int c, int t = NET_STREAM_MAIN) { return { Op::Stop, c, t }; }
Step begin(bool ok = true) { return { Op::Begin, 0, 0, ok }; }
Step end() { return { Op::End }; }

// A count holds references, not viewers. A second start of the same camera stream joins its slot,
// so the login stays at 1 until the last stop. A config begin adds its own reference, giving 2
// with a stream. A recorder's standing login counts 1 and its main streams together add one more,
// so channels 0 and 1 still give 2. A sub stream of a channel already showing main needs a second
// login, hence 2 and 1.
const RefCase kRefCases[] = {
    { "CameraTwoStartsShareOneStream", DeviceTypeIPC, { online(), start(0), start(0) }, { 1 }, 1 },
    { "CameraFirstStopKeepsTheStream", DeviceTypeIPC, { online(), start(0), start(0), stop(0) }, { 1 }, 1 },
    { "CameraLastStopLogsOut", DeviceTypeIPC, { online(), start(0), start(0), stop(0), stop(0) }, {}, 0 },
    { "CameraMainAndSubNeedTwoLogins", DeviceTypeIPC, { online(), start(0), start(0, NET_STREAM_SUB) },
        { 1, 1 }, 2 },
    { "CameraSubStopLeavesMain", DeviceTypeIPC,
        { online(), start(0), start(0, NET_STREAM_SUB), stop(0, NET_STREAM_SUB) }, { 1 }, 1 },
    { "CameraStopOfOtherTypeDoesNothing", DeviceTypeIPC, { online(), start(0), stop(0, NET_STREAM_SUB) },
        { 1 }, 1 },
    { "CameraOfflineStartFails", DeviceTypeIPC, { start(0, NET_STREAM_MAIN, false) }, {}, 0 },
    { "CameraBeginWhileOfflineLogsIn", DeviceTypeIPC, { begin() }, { 1 }, 0 },
    { "CameraBeginEndLogsOut", DeviceTypeIPC, { begin(), end() }, {}, 0 },
    { "CameraStreamJoinsConfigLogin", DeviceTypeIPC, { begin(), start(0) }, { 2 }, 1 },
    { "CameraEndLeavesTheStream", DeviceTypeIPC, { begin(), start(0), end() }, { 1 }, 1 },
    { "CameraBeginJoinsStreamLogin", DeviceTypeIPC, { online(), start(0), begin(), stop(0) }, { 1 }, 0 },
    { "EndWithoutBeginChangesNothing", DeviceTypeIPC, { online(), start(0), end() }, { 1 }, 1 },
    { "RecorderOnlineTestKeepsStandingLogin", DeviceTypeNVR, { online() }, { 1 }, 0 },
    { "RecorderFirstStreamAddsToStandingLogin", DeviceTypeNVR, { online(), enable(0xf), start(0) }, { 2 },
        1 },
    { "RecorderLastStopKeepsStandingLogin", DeviceTypeNVR, { online(), enable(0xf), start(0), stop(0) },
        { 1 }, 0 },
    { "RecorderChannelsShareOneReference", DeviceTypeNVR,
        { online(), enable(0xf), start(0), start(1), stop(0) }, { 2 }, 1 },
    { "RecorderMainAndSubOfOneChannel", DeviceTypeNVR,
        { online(), enable(0xf), start(0), start(0, NET_STREAM_SUB) }, { 2, 1 }, 2 },
    { "RecorderSubStopDropsSecondLogin", DeviceTypeNVR,
        { online(), enable(0xf), start(0), start(0, NET_STREAM_SUB), stop(0, NET_STREAM_SUB) }, { 2 }, 1 },
    { "RecorderDisabledChannelFails", DeviceTypeNVR,
        { online(), enable(0x7), start(3, NET_STREAM_MAIN, false) }, { 1 }, 0 },
    { "RecorderBeginEndUsesStandingLogin", DeviceTypeNVR, { online(), begin(), end() }, { 1 }, 0 },
};

} // namespace

// Each row runs as a test of its own, with a reset library and a new gateway, so no login carries
// over from one row to the next.
class LoginReferenceCounting : public GatewayFixture, public ::testing::WithParamInterface<RefCase> { };

TEST_P(LoginReferenceCounting, LeavesTheExpectedLogins)
{
    const RefCase& c = GetParam();
    // Four channels on the recorder keep channel 3 within range, so the row that leaves it unbound
    // fails because of the mask and not because of the index.
    const auto device = c.type == DeviceTypeIPC ? camera(7) : recorder(7, 4);
    for (const Step& step : c.steps) {
        switch (step.op) {
        case Op::Online:
            testOnline(*device);
            break;
        case Op::Enable:
            reportChannels(*device, static_cast<uint32_t>(step.channel), static_cast<uint32_t>(step.channel));
            break;
        case Op::Start:
            // The wait ends with the completion, so the next step sees the start finished. Stop
            // and End below have no completion and need a drain instead.
            EXPECT_EQ(startAndWait(*center, device.get(), step.channel, step.type), step.expect);
            break;
        case Op::Stop:
            center->stopRealTimeVideoFromDevice(device.get(), step.channel, step.type);
            drain(*center, device->uniqueId);
            break;
        case Op::Begin:
            EXPECT_EQ(beginAndWait(*center, device.get()), step.expect);
            break;
        case Op::End:
            center->endConfigDevice(device.get());
            drain(*center, device->uniqueId);
            break;
        }
    }
    // The gateway's own counts are compared first, then the library's view. A login that the
    // gateway forgot without logging out would pass the first check and fail the second.
    EXPECT_EQ(loginCounts(*center, device->uniqueId), c.counts);
    EXPECT_EQ(fake().liveLogins(device->ip.toStdString()), static_cast<int>(c.counts.size()));
    EXPECT_EQ(fake().openStreams(device->ip.toStdString()), c.streams);
    // Catches a stop or logout sent on a handle that had already been logged out, which the final
    // counts alone would not show.
    EXPECT_EQ(fake().deadHandleCalls(), 0);
}

// GoogleTest builds the test names from these strings, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, LoginReferenceCounting, ::testing::ValuesIn(kRefCases),
    [](const ::testing::TestParamInfo<RefCase>& info) { return std::string(info.param.name); });

using LiveStreamStart = GatewayFixture;

// Every start request gets its completion; the bad ones get NO without reaching the library.
TEST_F(LiveStreamStart, BadRequestsCompleteWithNo)
{
    const auto device = camera(7);
    testOnline(*device);
    // The same address as the stored camera, so the id of -1 is what sets this record apart.
    auto unstored = gwtest::makeDevice(-1, DeviceTypeIPC, QStringLiteral("10.0.0.1"), 1);
    // Its node was made with one slot; the record claims two channels later.
    auto shortOfSlots = gwtest::makeDevice(8, DeviceTypeIPC, QStringLiteral("10.0.0.1"), 1);
    // The online test has to come before the channel count is raised, because it creates the node
    // from the record as it is then. Afterwards index 1 passes a check against the record and must
    // be caught against the node's slots.
    testOnline(*shortOfSlots);
    shortOfSlots->channelCount = 2;
    // Counts stream openings, not logins. The device is online and the library would accept a
    // stream, so an unchanged count shows that each request was turned away earlier.
    const int loginsBefore = fake().calls("netRealPlay");
    struct Case {
        const char* name;
        const CDevice* device;
        int channel;
        int type;
    } cases[] = {
        { "no device", nullptr, 0, 0 },
        { "unstored device", unstored.get(), 0, 0 },
        { "negative index", device.get(), -1, 0 },
        { "index equal to the channel count", device.get(), 1, 0 },
        { "unknown stream type", device.get(), 0, 2 },
        { "index past the node's slots", shortOfSlots.get(), 1, 0 },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(startAndWait(*center, c.device, c.channel, c.type)) << c.name;
    EXPECT_EQ(fake().calls("netRealPlay"), loginsBefore);
}

// Completions of one device come in the order of its requests, the refused ones included.
TEST_F(LiveStreamStart, CompletionsKeepTheOrderOfTheRequests)
{
    const auto device = camera(7);
    testOnline(*device);
    DispatchQueue completions(QStringLiteral("kov.test.completions"));
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    // Holds the device's queue until both requests are in. A refusal answered straight from the
    // calling thread would then overtake the first request and show up as a wrong order.
    center->findNode(7)->queue().async([opened] { opened.wait(); }); // earlier work of the device
    std::vector<std::pair<int, bool>> order; // touched on the serial completion queue only
    std::promise<void> both;
    // Builds a completion that notes its request number. The second one to arrive releases the
    // waiting test, which keeps the captured locals alive until then.
    const auto answer = [&](int request) {
        return [&, request](bool ok) {
            order.emplace_back(request, ok);
            if (order.size() == 2)
                both.set_value();
        };
    };
    center->startRealTimeVideoFromDevice(device.get(), 0, NET_STREAM_MAIN, completions, answer(1));
    // Channel 1 does not exist on a camera with one channel, so this request is refused, yet its
    // answer must wait behind the first.
    center->startRealTimeVideoFromDevice(device.get(), 1, NET_STREAM_MAIN, completions, answer(2));
    gate.set_value();
    both.get_future().wait();
    EXPECT_EQ(order, (std::vector<std::pair<int, bool>> { { 1, true }, { 2, false } }));
}

TEST_F(LiveStreamStart, StreamFailureOnNewCameraLoginLeavesNoLogin)
{
    const auto device = camera(7);
    testOnline(*device);
    // The device stays reachable, so the login succeeds and only the opening of the stream fails.
    // The login made for that stream must then be given back.
    fake().device("10.0.0.1").failRealPlay = true;
    EXPECT_FALSE(startAndWait(*center, device.get(), 0, NET_STREAM_MAIN));
    EXPECT_TRUE(loginCounts(*center, 7).empty());
    EXPECT_EQ(fake().liveLogins("10.0.0.1"), 0);
}

TEST_F(LiveStreamStart, FramesCarryTheChannelUniqueIdAndStreamType)
{
    // Lives on the test's stack and is registered by address, so it has to be removed before the
    // test ends.
    struct Observer : DispatchProtocal {
        std::vector<std::pair<int, int>> seen;
        void didRecivedData(void*, int, int, double, int channelId, int streamType) override
        {
            seen.emplace_back(channelId, streamType);
        }
    } observer;
    const auto device = onlineRecorder(7, 4, 0xf);
    center->addObserver(&observer);
    ASSERT_TRUE(startAndWait(*center, device.get(), 2, NET_STREAM_SUB));
    const auto streams = fake().openStreamHandles("10.0.0.2");
    ASSERT_EQ(streams.size(), 1u);
    // The library is asked for the channel's index, 2, while observers are told its unique id.
    EXPECT_EQ(fake().stream(streams[0]).channel, 2);
    EXPECT_EQ(fake().stream(streams[0]).type, NET_STREAM_SUB);
    // The length is passed because the data starts with zero bytes, which would otherwise end it
    // at once. The octal escape stops before the letter, making five bytes.
    fake().pushFrame(streams[0], NET_FRAME_VIDEO, QByteArray("\0\0\0\1e", 5), 1.5);
    center->removeObserver(&observer);
    // 702 is device id 7 times 100 plus channel index 2, as makeDevice numbers its channels.
    EXPECT_EQ(observer.seen, (std::vector<std::pair<int, int>> { { 702, NET_STREAM_SUB } }));
}

using OnlineTest = GatewayFixture;

TEST_F(OnlineTest, CameraGoesOnlineWithItsChannelAndKeepsNoLogin)
{
    NotificationLog log;
    const auto device = camera(7);
    testOnline(*device);
    testOnline(*device); // unchanged: nothing more is posted
    const auto onlineNotes = log.named(kDeviceOnlineStateDidChange);
    ASSERT_EQ(onlineNotes.size(), 1u);
    EXPECT_EQ(onlineNotes[0].userInfo.value(kDeviceId).toInt(), 7);
    EXPECT_TRUE(onlineNotes[0].userInfo.value(kDeviceState).toBool());
    const auto channelNotes = log.named(kConnectionStateDidChange);
    ASSERT_EQ(channelNotes.size(), 1u);
    // This notification carries the channel's index within the device, 0, and not its unique id,
    // 700.
    EXPECT_EQ(channelNotes[0].userInfo.value(kChannelId).toInt(), 0);
    EXPECT_EQ(channelNotes[0].userInfo.value(kConnectionState).toInt(), 1);
    // A camera's online test logs in only to find out whether it can. Unlike a recorder, it keeps
    // no standing login.
    EXPECT_EQ(fake().liveLogins("10.0.0.1"), 0);
    EXPECT_TRUE(center->findNode(7)->isOnline());
}

TEST_F(OnlineTest, UnreachableCameraGoesOffline)
{
    NotificationLog log;
    const auto device = camera(7);
    testOnline(*device);
    // Set after the first online test, so the second one sees a change from online to offline and
    // has something to post.
    fake().device("10.0.0.1").reachable = false;
    testOnline(*device);
    const auto onlineNotes = log.named(kDeviceOnlineStateDidChange);
    // The log covers both tests: entry 0 is from going online, entry 1 from going offline.
    ASSERT_EQ(onlineNotes.size(), 2u);
    EXPECT_FALSE(onlineNotes[1].userInfo.value(kDeviceState).toBool());
    const auto channelNotes = log.named(kConnectionStateDidChange);
    ASSERT_EQ(channelNotes.size(), 2u);
    EXPECT_EQ(channelNotes[1].userInfo.value(kConnectionState).toInt(), 0);
}

TEST_F(OnlineTest, RecorderGoingOfflineReportsEveryChannelAfterTheDevice)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    EXPECT_EQ(loginCounts(*center, 7), std::vector<int> { 1 });
    testOnline(*device); // online with a login: no second login
    EXPECT_EQ(fake().liveLogins("10.0.0.2"), 1);
    // Created only now, so it holds nothing from the device coming online and its first entry
    // belongs to the logout.
    NotificationLog log;
    // With true, the logins are dropped for good and the reload notification carries the reset
    // flag. With false, as in the relogin tests, their entries stay so that a relogin can restore
    // them.
    center->logoutDeviceNeedReset(device.get(), true);
    drain(*center, 7);
    std::vector<QString> order;
    std::vector<int> channels;
    for (const auto& n : log.all()) {
        order.push_back(n.name);
        if (n.name == kConnectionStateDidChange) {
            channels.push_back(n.userInfo.value(kChannelId).toInt());
            EXPECT_EQ(n.userInfo.value(kConnectionState).toInt(), 0);
        }
    }
    // Listeners hear of the device first, then of its channels in ascending order, and of the
    // reload last.
    EXPECT_EQ(order.front(), kDeviceOnlineStateDidChange);
    EXPECT_EQ(order.back(), kDeviceReload);
    EXPECT_EQ(channels, (std::vector<int> { 0, 1, 2, 3 }));
    const auto reload = log.named(kDeviceReload);
    ASSERT_EQ(reload.size(), 1u);
    EXPECT_TRUE(reload[0].userInfo.value(kReset).toBool());
    EXPECT_TRUE(loginCounts(*center, 7).empty());
    // The mask of bound channels is cleared too; the recorder must report its channels again after
    // the next login.
    EXPECT_EQ(center->findNode(7)->chnEnable, 0u);
    // Offline again, the next test brings back one standing login.
    testOnline(*device);
    EXPECT_EQ(loginCounts(*center, 7), std::vector<int> { 1 });
}

TEST_F(OnlineTest, EmptySerialNumberSetsTheFlagAndTextsGoAsUtf8)
{
    const auto device = camera(7);
    device->userName = QStringLiteral("opérateur");
    testOnline(*device);
    const auto log = fake().callLog();
    ASSERT_FALSE(log.empty());
    // The login that was made and logged out again.
    const auto login = fake().login(100);
    EXPECT_EQ(login.param.uidEmpty, 1);
    EXPECT_EQ(login.param.eventThread, 1);
    // The accented letter is one character in the record but two bytes, c3 a9, in UTF-8; a Latin-1
    // conversion would give a single byte.
    EXPECT_EQ(std::string(login.param.userName), std::string("op\xc3\xa9rateur"));
    // The password is compared through its separate copy because the one in the recorded
    // parameters is wiped.
    EXPECT_EQ(login.password, "secret");

    const auto withSerial = gwtest::makeDevice(8, DeviceTypeIPC, QStringLiteral("10.0.0.1"), 1);
    withSerial->serialNumber = QStringLiteral("TVX-123");
    testOnline(*withSerial);
    EXPECT_EQ(fake().login(101).param.uidEmpty, 0);
}

TEST_F(OnlineTest, TooLongLoginTextNeverReachesTheLibrary)
{
    const auto device = camera(7);
    device->userPsw = QString(128, QLatin1Char('x')); // no room for the terminator
    testOnline(*device);
    // The text is refused whole, not cut to fit, and the device ends up offline as after any
    // failed login.
    EXPECT_EQ(fake().calls("netLogin"), 0);
    EXPECT_FALSE(center->findNode(7)->isOnline());
}

using ConfigReferences = GatewayFixture;

// A begin on an offline device logs in anew; each end releases the login its own begin took.
TEST_F(ConfigReferences, BeginOnOfflineDeviceLogsInAnewAndEndsReleaseTheirOwnLogins)
{
    const auto device = camera(7);
    ASSERT_TRUE(beginAndWait(*center, device.get()));
    ASSERT_TRUE(startAndWait(*center, device.get(), 0, NET_STREAM_MAIN));
    // One reference from the begin and one from the stream, both on the same login.
    EXPECT_EQ(loginCounts(*center, 7), std::vector<int> { 2 });
    const int netConnectError = NETSTATE_CONNECTERROR_EVENT_CHG;
    // The connection error marks the device offline but leaves the login and its two references in
    // place.
    fireNet(*device, static_cast<uint32_t>(netConnectError), nullptr, 0);
    ASSERT_FALSE(center->findNode(7)->isOnline());

    ASSERT_TRUE(beginAndWait(*center, device.get()));
    // While the device is offline, the begin does not join the old login but opens a second one
    // with a count of 1.
    EXPECT_EQ(loginCounts(*center, 7), (std::vector<int> { 2, 1 }));
    center->endConfigDevice(device.get());
    // Two ends answer the two begins. The counts 2 and 1 each lose one reference: the first login
    // stays at 1 for its stream, the second reaches 0 and goes.
    center->endConfigDevice(device.get());
    drain(*center, 7);
    // The streaming login keeps its stream reference; the second begin's login is gone.
    EXPECT_EQ(loginCounts(*center, 7), std::vector<int> { 1 });
    EXPECT_EQ(fake().openStreams("10.0.0.1"), 1);
}

// A caller that wants no answer may pass no completion; the reference is still taken and released.
TEST_F(ConfigReferences, BeginWithoutACompletion)
{
    const auto device = camera(7);
    DispatchQueue answers(QStringLiteral("kov.test.answers"));
    center->beginConfigDevice(device.get(), answers, nullptr);
    drain(*center, 7);
    // Flushes the completion queue as well, so anything posted there for the missing completion
    // runs inside this test.
    answers.sync([] {});
    EXPECT_EQ(loginCounts(*center, 7), std::vector<int> { 1 });
    center->endConfigDevice(device.get());
    drain(*center, 7);
    EXPECT_TRUE(loginCounts(*center, 7).empty());
}

TEST_F(ConfigReferences, BeginOfUnreachableDeviceFails)
{
    const auto device = camera(7);
    fake().device("10.0.0.1").reachable = false;
    EXPECT_FALSE(beginAndWait(*center, device.get()));
    // A request without a device still gets its answer; otherwise this wait would never end.
    EXPECT_FALSE(beginAndWait(*center, nullptr));
    EXPECT_TRUE(loginCounts(*center, 7).empty());
}

TEST_F(ConfigReferences, CameraCapabilitiesAreReadOnceAtTheFirstLogin)
{
    // Set before the first login, since that is when the capabilities are read and kept.
    fake().productInfo.model = 3101;
    fake().productInfo.ptFlag = 1;
    const auto device = camera(7);
    EXPECT_FALSE(center->abilityOfDevice(device.get(), 0).has_value());
    testOnline(*device);
    ASSERT_TRUE(center->abilityOfDevice(device.get(), 0).has_value());
    EXPECT_EQ(center->abilityOfDevice(device.get(), 0)->model, 3101);
    EXPECT_EQ(center->abilityOfDevice(device.get(), 0)->ptFlag, 1);
    // The camera has one channel, so 0 is the only valid index; 1 and -1 yield no value rather
    // than that of channel 0.
    EXPECT_FALSE(center->abilityOfDevice(device.get(), 1).has_value());
    EXPECT_FALSE(center->abilityOfDevice(device.get(), -1).has_value());
    ASSERT_TRUE(beginAndWait(*center, device.get()));
    // The online test kept no login, so the begin logged in a second time. The count of 1 shows
    // that the capabilities were not read again.
    EXPECT_EQ(fake().calls("netGetConfig 2"), 1);
}

using Relogin = GatewayFixture;

TEST_F(Relogin, ReopensStreamsAfterFailedAttempts)
{
    const auto device = camera(7);
    testOnline(*device);
    ASSERT_TRUE(startAndWait(*center, device.get(), 0, NET_STREAM_MAIN));
    ASSERT_TRUE(startAndWait(*center, device.get(), 0, NET_STREAM_MAIN));
    center->logoutDeviceNeedReset(device.get(), false);
    drain(*center, 7);
    // The library's handle is gone while the gateway's entry remains, with the two starts held by
    // the slot and one reference on the login.
    EXPECT_EQ(fake().liveLogins("10.0.0.1"), 0);
    EXPECT_EQ(loginCounts(*center, 7), std::vector<int> { 1 }); // kept for the relogin

    // Two failures leave the third and last attempt to succeed. They are set after the logout, so
    // they can hit only the relogin.
    fake().device("10.0.0.1").failNextLogins = 2;
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future();
    // The pauses between attempts return at once on the hand-driven clock, so the test does not
    // wait in real time.
    center->reLoadDevice(device.get(), [done](bool ok) { done->set_value(ok); });
    EXPECT_TRUE(result.get());
    EXPECT_EQ(clock->paused(), std::chrono::milliseconds(6000)); // 2 s before each of 3 attempts
    EXPECT_TRUE(center->findNode(7)->isOnline());
    EXPECT_EQ(fake().openStreams("10.0.0.1"), 1);
    // The slot kept both references: two stops close it.
    center->stopRealTimeVideoFromDevice(device.get(), 0, NET_STREAM_MAIN);
    drain(*center, 7);
    EXPECT_EQ(fake().openStreams("10.0.0.1"), 1);
    center->stopRealTimeVideoFromDevice(device.get(), 0, NET_STREAM_MAIN);
    drain(*center, 7);
    EXPECT_EQ(fake().liveLogins("10.0.0.1"), 0);
    EXPECT_EQ(fake().deadHandleCalls(), 0);
}

TEST_F(Relogin, GivesUpAfterThreeFailuresAndReportsIt)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    center->logoutDeviceNeedReset(device.get(), false);
    // As many failures as there are attempts, so none of them can succeed.
    fake().device("10.0.0.2").failNextLogins = 3;
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future();
    center->reLoadDevice(device.get(), [done](bool ok) { done->set_value(ok); });
    EXPECT_FALSE(result.get());
    EXPECT_EQ(fake().calls("nvrLogin"), 4); // the first login and three attempts
    // The entry kept for the relogin is dropped once the attempts are used up, so no dead login
    // stays behind.
    EXPECT_TRUE(loginCounts(*center, 7).empty());
    EXPECT_FALSE(center->findNode(7)->isOnline());

    auto unknown = gwtest::makeDevice(9, DeviceTypeNVR, QStringLiteral("10.0.0.9"), 1);
    // Starts as true, so only the completion can make it false. It is checked without a wait: for
    // a device the gateway has no node for, the answer comes before the call returns.
    bool reported = true;
    center->reLoadDevice(unknown.get(), [&](bool ok) { reported = ok; });
    EXPECT_FALSE(reported);
}

// Logged-out handles receive nothing until the relogin: no second logout, no stop, no configuration.
TEST_F(Relogin, DeadHandlesGetNoLibraryCalls)
{
    const auto device = camera(7);
    ASSERT_TRUE(beginAndWait(*center, device.get()));
    ASSERT_TRUE(startAndWait(*center, device.get(), 0, NET_STREAM_MAIN));
    center->logoutDeviceNeedReset(device.get(), false);
    drain(*center, 7);
    // The two references shared one login, so there is one logout. The calls below must not add
    // any use of that handle.
    ASSERT_EQ(fake().calls("netLogout"), 1);

    int value = 0;
    NetConfigParam block {};
    block.slot[0] = &value;
    // The device's only login is dead, so the read fails without asking the library. The preset
    // command and the talk switch below are refused likewise.
    EXPECT_FALSE(center->getConfig(&block, NET_CFG_PTZ_SPEED, device.get()));
    EXPECT_EQ(center->sendPTZControlCommand(PTZCommand {}, device.get(), 0), PTZ_PRESET_FAILED);
    EXPECT_FALSE(center->switchTalking(true, device.get(), 0));
    // An online test now logs in anew; the dead login still gets nothing.
    testOnline(*device);
    EXPECT_FALSE(center->getConfig(&block, NET_CFG_PTZ_SPEED, device.get()));
    center->stopRealTimeVideoFromDevice(device.get(), 0, NET_STREAM_MAIN);
    // The stop and the end still take their references off the dead login and remove it at zero,
    // but send the library neither a stream stop nor a second logout.
    center->endConfigDevice(device.get());
    drain(*center, 7);
    EXPECT_TRUE(loginCounts(*center, 7).empty());
    EXPECT_EQ(fake().calls("netStopRealPlay"), 0);
    EXPECT_EQ(fake().deadHandleCalls(), 0);
}

// A relogin whose reopen fails leaves the slot counted without a stream: a stop does nothing, the next
// start reopens it on the same login, and a start that adds no reference reports NO.
TEST_F(Relogin, FailedReopenKeepsTheCountAndTheNextStartReopens)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    ASSERT_TRUE(startAndWait(*center, device.get(), 1, NET_STREAM_MAIN));
    center->logoutDeviceNeedReset(device.get(), false);
    fake().device("10.0.0.2").failRealPlay = true;
    std::promise<bool> done;
    center->reLoadDevice(device.get(), [&](bool ok) { done.set_value(ok); });
    // The relogin's result tells whether the login came back; a stream that fails to reopen does
    // not turn it into a failure.
    EXPECT_TRUE(done.get_future().get());
    // Binds the channels again, so the starts below are not refused for a disabled channel and
    // really try to open the stream.
    reportChannels(*device, 0xf, 0xf);
    EXPECT_EQ(fake().openStreams("10.0.0.2"), 0);

    center->stopRealTimeVideoFromDevice(device.get(), 1, NET_STREAM_MAIN);
    drain(*center, 7);
    // Still the standing reference plus the stream's: the stop found no open stream and took
    // nothing away.
    EXPECT_EQ(loginCounts(*center, 7), std::vector<int> { 2 });
    EXPECT_FALSE(startAndWait(*center, device.get(), 1, NET_STREAM_MAIN)); // the reopen fails again
    fake().device("10.0.0.2").failRealPlay = false;
    EXPECT_TRUE(startAndWait(*center, device.get(), 1, NET_STREAM_MAIN));
    EXPECT_EQ(fake().liveLogins("10.0.0.2"), 1);
    EXPECT_EQ(fake().openStreams("10.0.0.2"), 1);
    // The successful start filled the slot that was already counted, so it added no reference and
    // needed no second login.
    EXPECT_EQ(loginCounts(*center, 7), std::vector<int> { 2 });
}

// An online test while a recorder waits for its relogin keeps no second standing login: the relogin
// brings the first one back.
TEST_F(Relogin, OnlineTestBeforeTheReloginKeepsOneStandingLogin)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    center->logoutDeviceNeedReset(device.get(), false);
    drain(*center, 7);
    testOnline(*device);
    EXPECT_TRUE(center->findNode(7)->isOnline());
    // The device is online although the library holds no login: the test closed its own again,
    // because the standing entry is only waiting for its relogin.
    EXPECT_EQ(fake().liveLogins("10.0.0.2"), 0);

    std::promise<bool> done;
    center->reLoadDevice(device.get(), [&](bool ok) { done.set_value(ok); });
    EXPECT_TRUE(done.get_future().get());
    // One entry with one reference, matched by one live handle in the library. A standing login
    // kept by the online test would show here as a second entry.
    EXPECT_EQ(loginCounts(*center, 7), std::vector<int> { 1 });
    EXPECT_EQ(fake().liveLogins("10.0.0.2"), 1);
    EXPECT_EQ(fake().deadHandleCalls(), 0);
}
