// Logins through the library against simulated devices: accounts, field
// limits, time-outs, handles and credential changes.

#include "tests/sdk/SimulatorFixture.h"

#include "devsim/model/FlatXml.h"

using namespace kovtest;

namespace {

// Logs in to simulated devices through the library's C functions and checks both outputs of a
// login: the returned handle, which is at least 1 on success, and the reason code written to the
// request's result field. A test builds a request with params, spoils it or changes the device's
// state through device, and then calls the library. Camera and recorder sessions have separate
// function families, and a recorder handle is refused by the camera functions. Credential tests
// also read the simulator's account list to see what the device really stored.
class SdkLoginTest : public SimulatorFixture { };

struct LoginCase {
    const char* name;
    size_t device;
    const char* user;
    const char* password;
    int expected;
};

TEST_F(SdkLoginTest, AccountsDecideTheResult)
{
    // A wrong password and an unknown user share one code, so a caller cannot learn from it which
    // of the two was wrong.
    const LoginCase cases[] = {
        { "factory account", kPtzCamera, "admin", "", NET_RET_SUCCESS },
        { "right password", kWifiCamera, "admin", "s3cret", NET_RET_SUCCESS },
        { "second account", kWifiCamera, "guest", "", NET_RET_SUCCESS },
        { "wrong password", kWifiCamera, "admin", "secret", NET_RET_USER_OR_PASSWORD_INCORRECT },
        { "empty password for a set one", kWifiCamera, "admin", "", NET_RET_USER_OR_PASSWORD_INCORRECT },
        { "unknown user", kPtzCamera, "nobody", "", NET_RET_USER_OR_PASSWORD_INCORRECT },
    };
    for (const auto& c : cases) {
        LoginParam p = params(c.device, c.user, c.password);
        // No row expects -7, so a login that leaves the result field untouched fails the
        // comparison.
        p.result = -7;
        const TVX_HANDLE h = TARVEX_NET_Login(&p);
        EXPECT_EQ(p.result, c.expected) << c.name;
        // Comparing two truth values checks both directions: a good account must give a handle,
        // and a refused one must not.
        EXPECT_EQ(h >= 1, c.expected == NET_RET_SUCCESS) << c.name;
        if (h >= 1) {
            EXPECT_TRUE(TARVEX_NET_Logout(h)) << c.name;
        }
    }
}

TEST_F(SdkLoginTest, TooLongFieldsFailWithoutConnecting)
{
    LoginParam p = params(kPtzCamera);
    // All bytes are filled, including the last, so code that looked for a terminator would run on
    // into the next field.
    std::memset(p.userName, 'u', sizeof p.userName); // no terminator within the field
    EXPECT_LT(TARVEX_NET_Login(&p), 0);
    EXPECT_EQ(p.result, NET_RET_PARAMETER_ERROR);

    // The request is rebuilt each time; otherwise the earlier overlong field would still cause the
    // refusal and hide the one under test.
    p = params(kPtzCamera);
    std::memset(p.ip, '1', sizeof p.ip);
    EXPECT_LT(TARVEX_NET_Login(&p), 0);
    EXPECT_EQ(p.result, NET_RET_PARAMETER_ERROR);

    p = params(kPtzCamera);
    std::memset(p.mac, 'a', sizeof p.mac);
    EXPECT_LT(TARVEX_NET_Login(&p), 0);
    EXPECT_EQ(p.result, NET_RET_PARAMETER_ERROR);

    // At the limit (127 bytes and the terminator) the field is accepted and the
    // device judges the account.
    p = params(kPtzCamera);
    // The last byte stays as params left it and has to be zero to end the string.
    std::memset(p.userName, 'u', sizeof p.userName - 1);
    EXPECT_LT(TARVEX_NET_Login(&p), 0);
    EXPECT_EQ(p.result, NET_RET_USER_OR_PASSWORD_INCORRECT);
    // Without a request there is no result field to fill, so the negative return value is the only
    // sign of failure.
    EXPECT_LT(TARVEX_NET_Login(nullptr), 0);
}

TEST_F(SdkLoginTest, DeviceThatDoesNotAnswerTimesOut)
{
    // A mute device is still on the network, so the code must be the time-out and not the offline
    // one.
    device(kPtzCamera).setMute(true);
    LoginParam p = params(kPtzCamera);
    EXPECT_LT(TARVEX_NET_Login(&p), 0);
    EXPECT_EQ(p.result, NET_RET_TIMEOUT);
}

TEST_F(SdkLoginTest, DeviceOffTheNetworkIsOffline)
{
    device(kPtzCamera).setOnline(false);
    LoginParam p = params(kPtzCamera);
    EXPECT_LT(TARVEX_NET_Login(&p), 0);
    EXPECT_EQ(p.result, NET_RET_DEVICE_OFFLINE);
    // The same device then accepts a login, which shows that the earlier failure leaves nothing
    // behind.
    device(kPtzCamera).setOnline(true);
    p = params(kPtzCamera);
    const TVX_HANDLE h = TARVEX_NET_Login(&p);
    EXPECT_GE(h, 1);
    TARVEX_NET_Logout(h);
}

TEST_F(SdkLoginTest, CameraAndRecorderFunctionsDoNotMix)
{
    LoginParam p = params(kRecorder);
    EXPECT_LT(TARVEX_NET_Login(&p), 0);
    EXPECT_EQ(p.result, NET_RET_UNSUPPORTED);
    const TVX_HANDLE recorder = loginRecorder(false);
    EXPECT_EQ(TARVEX_NVR_GetChannelCount(recorder), 8);
    // A recorder handle is unknown to the camera functions.
    EXPECT_FALSE(TARVEX_NET_Logout(recorder));
    EXPECT_EQ(TARVEX_NET_PTZ(recorder, PTZCommand {}), NET_RET_HANDLE_ERROR);
    EXPECT_TRUE(TARVEX_NVR_Logout(recorder));
}

TEST_F(SdkLoginTest, ClosedAndUnknownHandlesGiveTheHandleError)
{
    // Both sessions are open at once so that their handles can be compared: equal numbers would
    // let one family's handle pass for the other's.
    const TVX_HANDLE camera = loginCamera(kPtzCamera, "", false);
    const TVX_HANDLE recorder = loginRecorder(false);
    ASSERT_GE(camera, 1);
    ASSERT_GE(recorder, 1);
    EXPECT_NE(camera, recorder);
    EXPECT_TRUE(TARVEX_NET_Logout(camera));
    EXPECT_TRUE(TARVEX_NVR_Logout(recorder));

    // These arguments are filled in so that the handle is the reason for the refusals below.
    int32_t value = 0;
    NetConfigParam block {};
    block.slot[0] = &value;
    char reply[256];
    NvrConfigParam nvr { nullptr, reply, sizeof reply };
    RealPlayParam play {};
    SearchNode nodes[4];
    tagNvrDevInfo info;
    // Two handles that were valid a moment ago, zero, a negative one, and 2 to the power of 40,
    // whose low 32 bits are all zero: cut to 32 bits it would look like 0.
    for (TVX_HANDLE h : { camera, recorder, TVX_HANDLE(0), TVX_HANDLE(-5), TVX_HANDLE(1) << 40 }) {
        EXPECT_FALSE(TARVEX_NET_Logout(h));
        EXPECT_FALSE(TARVEX_NVR_Logout(h));
        EXPECT_EQ(TARVEX_NET_PTZ(h, PTZCommand {}), NET_RET_HANDLE_ERROR);
        EXPECT_EQ(TARVEX_NVR_PTZ(h, 0, PTZCommand {}), NET_RET_HANDLE_ERROR);
        EXPECT_FALSE(TARVEX_NET_GetConfig(h, NET_CFG_PTZ_SPEED, &block));
        EXPECT_FALSE(TARVEX_NVR_GetConfig(h, NVR_CFG_DEVICE_INFO, &nvr));
        EXPECT_LT(TARVEX_NET_RealPlay(
                      h, &play, [](TVX_HANDLE, int, void*, int, void*, double) {}, nullptr),
            0);
        EXPECT_FALSE(TARVEX_NET_StopRealPlay(h));
        EXPECT_FALSE(TARVEX_NET_OpenTalk(h));
        EXPECT_FALSE(TARVEX_NET_SetEventCB(h, EventLog::camera, nullptr));
        EXPECT_EQ(TARVEX_NVR_GetChannelCount(h), 0);
        EXPECT_EQ(TARVEX_NVR_Discovery(h, nodes, 4), 0);
        EXPECT_FALSE(TARVEX_NVR_GetDevInfo(h, &info));
    }
}

TEST_F(SdkLoginTest, CameraCredentialChangeTakesEffect)
{
    const TVX_HANDLE h = loginCamera(kPtzCamera, "", false);
    // The refused change must leave the session usable, since the next call goes through the same
    // handle.
    EXPECT_FALSE(TARVEX_NET_ModifyLoginInfo(h, "", "x")); // a user name is required
    ASSERT_TRUE(TARVEX_NET_ModifyLoginInfo(h, "operator", "n3w-pass"));
    TARVEX_NET_Logout(h);
    // The default account, which works on this device before the change, must now be turned away.
    LoginParam old = params(kPtzCamera);
    EXPECT_LT(TARVEX_NET_Login(&old), 0);
    LoginParam fresh = params(kPtzCamera, "operator", "n3w-pass");
    const TVX_HANDLE again = TARVEX_NET_Login(&fresh);
    EXPECT_GE(again, 1);
    TARVEX_NET_Logout(again);
}

TEST_F(SdkLoginTest, RecorderCredentialChangeAnswersXml)
{
    const TVX_HANDLE h = loginRecorder(false);
    char reply[1024] = {};
    ASSERT_TRUE(TARVEX_NVR_ModifyLoginInfo(h, "admin", "rec-pass", reply, sizeof reply));
    EXPECT_NE(std::string(reply).find("<result>0</result>"), std::string::npos) << reply;
    // The result element alone takes 18 characters, so 8 bytes cannot hold the reply.
    char tiny[8] = {};
    EXPECT_FALSE(TARVEX_NVR_ModifyLoginInfo(h, "admin", "rec-pass", tiny, sizeof tiny));
    TARVEX_NVR_Logout(h);
    ASSERT_EQ(device(kRecorder).accounts().front().password, "rec-pass");
}

TEST_F(SdkLoginTest, ACredentialChangeWhoseReplyDoesNotFitStillCountsForReconnection)
{
    const TVX_HANDLE h = loginRecorder(false);
    char tiny[8] = {};
    EXPECT_FALSE(TARVEX_NVR_ModifyLoginInfo(h, "admin", "rec-pass", tiny, sizeof tiny));
    // The call reported failure, yet the device has already taken the new password. The library
    // must therefore remember it despite the false return.
    ASSERT_EQ(device(kRecorder).accounts().front().password, "rec-pass");
    // Back on the network, the recorder only takes the new password.
    device(kRecorder).setOnline(false);
    device(kRecorder).setOnline(true);
    tagNvrDevInfo info;
    EXPECT_TRUE(eventually([&] { return TARVEX_NVR_GetDevInfo(h, &info) == TVX_TRUE; }));
    TARVEX_NVR_Logout(h);
}

} // namespace
