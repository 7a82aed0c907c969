// LAN search into device records, recorder discovery and maintenance calls, capabilities, the
// one-off login helpers and the result-code messages.

#include "gateway/TvxAbility.h"
#include "platform/foundation/Localization.h"
#include "tests/gateway/GatewayFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QtEndian>

using namespace gwtest;

namespace {

// Tests helpers that work mostly without a stored device: LAN search, one-off logins, capability
// decoding and result messages, along with recorder calls that depend on a login. The static
// DispatchCenter functions take no library table, so Search swaps the fake's table in for the
// length of each test and LoginHelpers inherits that. searchNode builds the raw nodes the fake
// returns, and searchAndWait turns the asynchronous search into a blocking call. The capability
// tests fill raw structs with a different number in every word, so a field read from the wrong
// offset shows up as a wrong value.
SearchNode searchNode(int type, const char* name, uint32_t ip, uint16_t media, uint16_t web)
{
    SearchNode node {};
    std::memset(node.mac, 'M', sizeof(node.mac)); // fills its field: no terminator
    std::strncpy(node.name, name, sizeof(node.name));
    // The address is passed in host order and stored in network order, so 0xc0a80105 reads back as
    // 192.168.1.5.
    node.ip = qToBigEndian(ip);
    node.devType = type;
    node.mediaPort = media;
    node.webPort = web;
    std::strcpy(node.uid, "UID-1");
    return node;
}

// Blocks until the completion runs and has no timeout, so it suits only searches that are expected
// to succeed; a failed search calls no completion and would hang here.
QList<std::shared_ptr<CDevice>> searchAndWait()
{
    // A promise cannot be copied, so the callback shares ownership of it. This also keeps it alive
    // while set_value finishes, even if this function has already returned.
    auto done = std::make_shared<std::promise<QList<std::shared_ptr<CDevice>>>>();
    auto result = done->get_future();
    DispatchCenter::searchDevicesWithCompletingHandle(
        [done](QList<std::shared_ptr<CDevice>> devices) { done->set_value(devices); });
    return result.get();
}

} // namespace

class Search : public GatewayFixture {
protected:
    void SetUp() override
    {
        GatewayFixture::SetUp();
        // The override goes in after the base setup and comes out before the base teardown, so the
        // fixture is complete for as long as the static functions see the fake.
        override = std::make_unique<TarvexApi::ScopedOverride>(api);
    }
    void TearDown() override
    {
        override.reset();
        GatewayFixture::TearDown();
    }
    // Declared before the override so that it is destroyed after it, as members are destroyed in
    // reverse order.
    TarvexApi api = FakeTarvex::api();
    std::unique_ptr<TarvexApi::ScopedOverride> override;
};

TEST_F(Search, FoundNodesBecomeUnstoredDevices)
{
    // Types 0, 2 and 3 become devices, while 1 and 4 are left out. The first name is in GB18030
    // bytes and must come out as proper Unicode.
    fake().searchNodes = {
        searchNode(0, "\xc7\xb0\xc3\xc5", 0xc0a80105, 554, 80), // GB18030 "前门"
        searchNode(1, "skipped", 0xc0a80106, 554, 80),
        searchNode(2, "yard", 0xc0a80107, 10554, 8080),
        searchNode(3, "recorder", 0xc0a80108, 6001, 81),
        searchNode(4, "skipped", 0xc0a80109, 554, 80),
    };
    const auto devices = searchAndWait();
    ASSERT_EQ(devices.size(), 3);
    EXPECT_EQ(devices[0]->name, QString::fromUtf8("前门"));
    EXPECT_EQ(devices[0]->ip, "192.168.1.5");
    // The web port becomes the device's main port and the media port its RTSP port; they are easy
    // to swap.
    EXPECT_EQ(devices[1]->port, 8080);
    EXPECT_EQ(devices[1]->rtspPort, 10554);
    EXPECT_EQ(devices[1]->type, DeviceTypeIPC);
    EXPECT_EQ(devices[1]->channelCount, 1);
    EXPECT_EQ(devices[2]->type, DeviceTypeNVR);
    // The node carries no channel count set by searchNode, so the 4 for a recorder and the 1 for a
    // camera come from the conversion.
    EXPECT_EQ(devices[2]->channelCount, 4);
    for (const auto& device : devices) {
        // A found device has no stored identity yet, so it gets id -1, the user name admin and an
        // empty password.
        EXPECT_EQ(device->uniqueId, -1);
        EXPECT_EQ(device->userName, "admin");
        EXPECT_TRUE(device->userPsw.isEmpty());
        // The source field has no terminator, so exactly 16 characters proves that the conversion
        // stops at the field's end.
        EXPECT_EQ(device->macAddress, QString(16, QLatin1Char('M')));
        EXPECT_EQ(device->serialNumber, "UID-1");
    }
}

TEST_F(Search, FailedSearchCallsNoCompletion)
{
    fake().searchOk = false;
    std::atomic<bool> called { false };
    DispatchCenter::searchDevicesWithCompletingHandle(
        [&](QList<std::shared_ptr<CDevice>>) { called = true; });
    // Waits until the library has really been asked; otherwise the check below could pass before
    // the search had even started.
    ASSERT_TRUE(kovtest::waitUntil([] { return FakeTarvex::instance().calls("netSearch") == 1; }));
    // The condition is never true, so this is a plain 200 ms pause that gives an unwanted
    // completion time to show up.
    kovtest::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(called.load());
}

TEST_F(Search, DiscoveryAndRecorderCallsNeedALogin)
{
    const auto nvr = recorder(7, 4);
    SearchNode nodes[16] {};
    tagNvrDevInfo info {};
    EXPECT_EQ(center->discovery(nodes, 16, nvr.get()), 0);
    EXPECT_FALSE(center->getDevInfo(&info, nvr.get()));
    EXPECT_FALSE(center->upgradeIPC("/tmp/fw.bin", 1 << 2, nvr.get()));
    EXPECT_FALSE(center->importConfig("/tmp/config.bin", nvr.get()));
    // Before the login, all four calls must be turned away without touching the library.
    EXPECT_TRUE(fake().callLog().empty());

    testOnline(*nvr);
    // The result is limited to the capacity passed in, so the caller can loop over the returned
    // count without leaving its array.
    EXPECT_EQ(center->discovery(nodes, 16, nvr.get()), 16); // the fake claims more than 16
    ASSERT_TRUE(center->getDevInfo(&info, nvr.get()));
    EXPECT_STREQ(info.model, "QR4420XA");
    EXPECT_TRUE(center->upgradeIPC(QString::fromUtf8("/tmp/固件.bin"), 1 << 2, nvr.get()));
    // The path reaches the library as UTF-8 bytes, and the mask 1 << 2 as the number 4.
    EXPECT_EQ(fake().calls("nvrUpgradeIPC /tmp/\xe5\x9b\xba\xe4\xbb\xb6.bin 4"), 1);
    EXPECT_TRUE(center->importConfig("/tmp/config.bin", nvr.get()));
}

TEST(TvxAbility, FromProductAllInfo)
{
    ProductAllInfo info {};
    // The struct is viewed as an array of 32-bit words, so a byte offset divided by four gives the
    // index: offset 256 is word 64.
    int32_t* words = reinterpret_cast<int32_t*>(&info);
    // A distinct value in every int the capability reads, by byte offset.
    const int offsets[] = { 0, 40, 44, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100, 104, 256 };
    for (int i = 0; i < 15; ++i)
        words[offsets[i] / 4] = 100 + i;
    // Only bit 0 decides the focus flag: 0x6 leaves it clear and 0x7 sets it, and the flag comes
    // out as 0 or 1 and not as the whole word.
    words[112 / 4] = 0x6; // focus bit clear
    TvxAbility ability(info);
    // The order must match the offsets above, since entry i is compared with 100 + i; sensorType,
    // for instance, is entry 1 and must be 101, read from offset 40.
    const int got[] = { ability.model, ability.sensorType, ability.wifiType, ability.sdFlag,
        ability.outdoorFlag, ability.ptFlag, ability.zoomFlag, ability.rs485Flag, ability.ioAlarmFlag,
        ability.onvifFlag, ability.p2pFlag, ability.wpsFlag, ability.audioFlag, ability.talkFlag,
        ability.isEnableLedOnOff };
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(got[i], 100 + i) << "offset " << offsets[i];
    EXPECT_EQ(ability.focusFlag, 0);
    words[112 / 4] = 0x7;
    EXPECT_EQ(TvxAbility(info).focusFlag, 1);
    const TvxAbility copy = ability;
    EXPECT_EQ(copy, ability);
}

TEST(TvxAbility, FromRecorderChannelAbility)
{
    NvrChannelAbility record {};
    uint32_t* words = reinterpret_cast<uint32_t*>(&record);
    for (int i = 0; i < 16; ++i)
        words[i] = 200 + static_cast<uint32_t>(i);
    TvxAbility ability(record);
    // Entry i is compared with word i + 1, so model must be 201 and talkFlag 215. The -1 holds the
    // place of word 2, which is compared with no field, and keeps the later entries aligned.
    const int got[] = { ability.model, -1, ability.sensorType, ability.wifiType, ability.sdFlag,
        ability.outdoorFlag, ability.ptFlag, ability.zoomFlag, ability.rs485Flag, ability.ioAlarmFlag,
        ability.onvifFlag, ability.p2pFlag, ability.wpsFlag, ability.audioFlag, ability.talkFlag };
    for (int i = 0; i < 15; ++i) {
        if (got[i] >= 0) {
            EXPECT_EQ(got[i], 201 + i) << "word " << i + 1;
        }
    }
    // Every word of the record is nonzero, so these zeros show that neither flag is taken from it.
    EXPECT_EQ(ability.isEnableLedOnOff, 0);
    EXPECT_EQ(ability.focusFlag, 0);
}

class LoginHelpers : public Search { };

TEST_F(LoginHelpers, SyncLoginReportsChannelsAndResult)
{
    const auto nvr = recorder(7, 8);
    const auto cam = camera(8);
    const auto huge = recorder(9, 1000, "10.0.0.4"); // claims more channels than a recorder has
    int hugeChannels = 0;
    EXPECT_GE(DispatchCenter::loginDeviceSync(huge.get(), &hugeChannels, nullptr, false), 0);
    // The claimed 1000 channels are cut to 32. This call also passes a null result pointer, which
    // is accepted.
    EXPECT_EQ(hugeChannels, 32);
    int channels = -1;
    int result = -1;
    const int64_t handle = DispatchCenter::loginDeviceSync(nvr.get(), &channels, &result, false);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(channels, 8);
    EXPECT_EQ(result, NET_RET_SUCCESS);
    EXPECT_EQ(fake().login(handle).param.eventThread, 0);
    // The caller owns the handle from a synchronous login and has to log it out itself; the device
    // then has no live login left.
    DispatchCenter::logoutDeviceSync(nvr.get(), handle);
    EXPECT_EQ(fake().liveLogins("10.0.0.2"), 0);

    EXPECT_GE(DispatchCenter::loginDeviceSync(cam.get(), &channels, &result, true), 0);
    EXPECT_EQ(channels, 1);
    fake().device("10.0.0.1").reachable = false;
    EXPECT_LT(DispatchCenter::loginDeviceSync(cam.get(), &channels, &result, true), 0);
    // A login that was tried and failed resets the channel count to 0 and puts the reason in the
    // result, next to a negative handle.
    EXPECT_EQ(channels, 0);
    EXPECT_EQ(result, NET_RET_DEVICE_OFFLINE);
}

// The synchronous login and the validity test fill the login record by one rule.
TEST_F(LoginHelpers, SyncLoginAndValidityTestAgree)
{
    struct Case {
        const char* name;
        QString user;
        int type;
        bool loginMade;
        int port = 80;
    } cases[] = {
        { "non-ASCII user name", QString::fromUtf8("管理员"), DeviceTypeIPC, true },
        { "user name of 127 bytes", QString(127, QLatin1Char('u')), DeviceTypeIPC, true },
        { "user name of 128 bytes", QString(128, QLatin1Char('u')), DeviceTypeIPC, false },
        { "unknown device type", QStringLiteral("admin"), 5, false },
        { "port outside 16 bits", QStringLiteral("admin"), DeviceTypeIPC, false, 70000 },
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh fake, so the zero login count expected for a refused case
        // is not disturbed by the accepted cases before it.
        fake().reset();
        fake().addDevice("10.0.0.1", false, 1);
        const auto device = gwtest::makeDevice(-1, DeviceTypeIPC, QStringLiteral("10.0.0.1"), 1);
        device->userName = c.user;
        device->type = static_cast<DeviceType>(c.type);
        device->port = c.port;
        // The odd starting value shows whether the count was written: a record refused before any
        // login sets the result to 1 but leaves the channels at 77.
        int channels = 77;
        int result = -1;
        const int64_t handle = DispatchCenter::loginDeviceSync(device.get(), &channels, &result, false);
        EXPECT_EQ(handle >= 0, c.loginMade) << c.name;
        if (!c.loginMade) {
            EXPECT_EQ(result, 1) << c.name;
            EXPECT_EQ(channels, 77) << c.name;
        }
        // The fake is asked about a login only if one was made, as a refused case has no valid
        // handle to look up.
        const std::string syncUser = handle >= 0 ? fake().login(handle).param.userName : std::string();

        auto done = std::make_shared<std::promise<std::pair<bool, int>>>();
        auto verdict = done->get_future();
        DispatchCenter::testDeviceValid(device.get(), [done](bool ok, int code) {
            done->set_value({ ok, code });
        });
        const auto [ok, code] = verdict.get();
        EXPECT_EQ(ok, c.loginMade) << c.name;
        EXPECT_EQ(code, c.loginMade ? 0 : 1) << c.name;
        if (c.loginMade) {
            // The fake numbers its logins in sequence, so the login made by the validity test is
            // the one right after the synchronous one.
            EXPECT_EQ(fake().login(handle + 1).param.userName, syncUser) << c.name;
            EXPECT_EQ(syncUser, c.user.toStdString()) << c.name;
            EXPECT_EQ(fake().liveLogins("10.0.0.1"), 1) << c.name; // the test logged its own login out
        } else {
            EXPECT_EQ(fake().calls("netLogin"), 0) << c.name;
        }
    }
}

TEST_F(LoginHelpers, CredentialChange)
{
    const auto cam = camera(7);
    const auto nvr = recorder(8, 4);
    const int64_t camHandle = DispatchCenter::loginDeviceSync(cam.get(), nullptr, nullptr, false);
    const int64_t nvrHandle = DispatchCenter::loginDeviceSync(nvr.get(), nullptr, nullptr, false);
    EXPECT_TRUE(DispatchCenter::modifyDeviceLoginInfo(cam.get(), camHandle, "operator", "Passw0rd!"));
    EXPECT_TRUE(DispatchCenter::modifyDeviceLoginInfo(nvr.get(), nvrHandle, "operator", "Passw0rd!"));
    // A non-ASCII user name is refused here, although a login accepts one; a password of 128
    // characters is refused as well.
    EXPECT_FALSE(DispatchCenter::modifyDeviceLoginInfo(cam.get(), camHandle, QString::fromUtf8("opé"), "x"));
    EXPECT_FALSE(DispatchCenter::modifyDeviceLoginInfo(cam.get(), camHandle, "operator", QString(128, 'p')));
    // One call of each kind shows that cameras and recorders use separate library functions and
    // that the two refused changes reached neither.
    EXPECT_EQ(fake().calls("netModifyLoginInfo"), 1);
    EXPECT_EQ(fake().calls("nvrModifyLoginInfo"), 1);
}

TEST(ReturnMessage, CodesMapToTheirKeys)
{
    // Codes 2 and 15 share one message, while 8, 18 and -1 have no message of their own and end up
    // with the unknown-error text.
    const std::pair<int, const char*> cases[] = {
        { 0, "KOV_Success" },
        { 1, "Failed" },
        { 2, "KOVLoginPanel_Userorpasswordincorrect" },
        { 15, "KOVLoginPanel_Userorpasswordincorrect" },
        { 6, "DispatchCenter_unsupport" },
        { 17, "DispatchCenter_locked" },
        { 0xf000000, "DispatchCenter_handleerror" },
        { 0xff00000, "KOV_TimeOut" },
        { 8, "KOV_Unknowerror" },
        { 18, "KOV_Unknowerror" },
        { -1, "KOV_Unknowerror" },
    };
    for (const auto& [code, key] : cases)
        EXPECT_EQ(DispatchCenter::tarvexReturnMessage(code), KOVLocalizedString(QString::fromLatin1(key)))
            << code;
}

TEST(LibraryStart, FailedInitialisationEndsTheProcessWithFailure)
{
    TarvexApi api = FakeTarvex::api();
    // Only this local copy of the table is changed, so other tests keep a working start.
    api.nvrInit = [] { return TVX_BOOL(TVX_FALSE); };
    // The statement runs in a child process, so its exit does not end the test run; both the exit
    // code and the text on standard error must match.
    EXPECT_EXIT(
        {
            DispatchCenter center(api, nullptr);
            center.initialiseLibrary();
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "Failed to init TARVEX_NET_SDK");
}

// Discovery, device information, upgrade and import read the logins from the caller's thread while the
// device's queue opens and drops them: they see a whole login or none.
TEST_F(Search, RecorderCallsFromOtherThreadsWhileLoginsComeAndGo)
{
    const auto nvr = recorder(7, 4);
    std::atomic<bool> stop { false };
    // The results are ignored because success and refusal are both valid, depending on whether a
    // login is open at that moment. What matters is that the calls can overlap with login and
    // logout.
    std::thread reader([&] {
        SearchNode nodes[4] {};
        tagNvrDevInfo info {};
        while (!stop) {
            center->discovery(nodes, 4, nvr.get());
            center->getDevInfo(&info, nvr.get());
            center->importConfig("/tmp/config.bin", nvr.get());
            (void)center->abilityOfDevice(nvr.get(), 0);
        }
    });
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(beginAndWait(*center, nvr.get()));
        center->logoutDeviceNeedReset(nvr.get(), true);
        // Waits for the logout to finish, so that each of the 200 rounds goes through a full login
        // and a full drop.
        drain(*center, 7);
    }
    // The flag has to be set before the join, since the reader loops until it sees it.
    stop = true;
    reader.join();
    EXPECT_TRUE(loginCounts(*center, 7).empty());
}
