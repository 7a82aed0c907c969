// Steering of single configuration codes through the real library: one code's
// read or write fails, waits, or has its reply edited, while every other code
// and the other direction answer as before; and the device's log of the codes
// it was asked for.

#include "tests/sdk/SimulatorFixture.h"

#include <future>

using namespace kovtest;
using kov::devsim::ConfigAccess;
using kov::devsim::ConfigReplyEdit;
using kov::devsim::ConfigRequest;

namespace {

// Checks that failures, delays and reply edits set for one code and direction on the simulated
// device affect just those requests. The tests steer through device(), then call the library
// through cameraInt or recorderCall and compare what the caller receives. The failure test also
// compares the device's request log with the calls made. Steering stays in force until it is
// replaced or lifted, so the tests lift it where they need normal answers again.
class SdkConfigSteeringTest : public SimulatorFixture { };

// The one integer is the input of a write and the output of a read, so a read may overwrite what
// the caller passed.
bool cameraInt(TVX_HANDLE h, int code, bool write, int32_t& value)
{
    NetConfigParam block {};
    block.slot[0] = &value;
    return write ? TARVEX_NET_SetConfig(h, code, &block) : TARVEX_NET_GetConfig(h, code, &block);
}

// Passes the input record, the reply buffer and its size in one block. Writes also get a reply, so
// both directions need the buffer.
bool recorderCall(TVX_HANDLE h, int code, bool write, void* in, char* reply, int replyLength)
{
    NvrConfigParam p { in, reply, replyLength };
    return write ? TARVEX_NVR_SetConfig(h, code, &p) : TARVEX_NVR_GetConfig(h, code, &p);
}

TEST_F(SdkConfigSteeringTest, AFailingCodeLeavesTheOtherDirectionAndOtherCodesAlone)
{
    const TVX_HANDLE camera = loginCamera(kPtzCamera, "", false);
    const TVX_HANDLE recorder = loginRecorder(false);
    const struct {
        const char* what;
        bool recorder;
        int code;
        bool write;
        int other; // a code that goes on answering
    } cases[] = {
        { "camera read", false, NET_CFG_P2P_PORT, false, NET_CFG_P2P_ENABLE },
        { "camera write", false, NET_CFG_P2P_ENABLE, true, NET_CFG_P2P_PORT },
        { "recorder read", true, NVR_CFG_RECORD_SWITCH, false, NVR_CFG_DEVICE_INFO },
        { "recorder write", true, NVR_CFG_RECORD_SWITCH, true, NVR_CFG_DEVICE_INFO },
    };
    for (const auto& c : cases) {
        auto& d = device(c.recorder ? kRecorder : kPtzCamera);
        // Rounds share devices, so the log is emptied first and holds just the four calls of this
        // round.
        d.clearConfigRequests();
        d.failConfig(c.code, c.write ? ConfigAccess::Write : ConfigAccess::Read, NET_RET_SYSTEM_BUSY);
        int32_t value = 1;
        char reply[1024] = {};
        // Hides which device is under test, so the same four calls run for camera and recorder.
        // The value's address serves as the input record for the recorder.
        const auto call = [&](int code, bool write) {
            return c.recorder ? recorderCall(recorder, code, write, &value, reply, sizeof reply)
                              : cameraInt(camera, code, write, value);
        };
        EXPECT_FALSE(call(c.code, c.write)) << c.what;
        EXPECT_TRUE(call(c.code, !c.write)) << c.what;
        EXPECT_TRUE(call(c.other, false)) << c.what;
        // Status 0 for both directions lifts the failure; the repeated call below shows it.
        d.failConfig(c.code, ConfigAccess::Both, 0);
        EXPECT_TRUE(call(c.code, c.write)) << c.what;
        // For the camera write case this is P2P_ENABLE written and busy, P2P_ENABLE read, P2P_PORT
        // read, then P2P_ENABLE written with success. The refused request is logged too, with the
        // status it got.
        const std::vector<ConfigRequest> expected = {
            { c.code, c.write, NET_RET_SYSTEM_BUSY },
            { c.code, !c.write, NET_RET_SUCCESS },
            { c.other, false, NET_RET_SUCCESS },
            { c.code, c.write, NET_RET_SUCCESS },
        };
        const auto got = d.configRequests();
        // The sizes must match before the loop, which indexes both lists by the same number.
        ASSERT_EQ(got.size(), expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].code, expected[i].code) << c.what << " #" << i;
            EXPECT_EQ(got[i].write, expected[i].write) << c.what << " #" << i;
            EXPECT_EQ(got[i].status, expected[i].status) << c.what << " #" << i;
        }
    }
    TARVEX_NET_Logout(camera);
    TARVEX_NVR_Logout(recorder);
}

TEST_F(SdkConfigSteeringTest, ADelayedCodeOutlastsTheLibrarysWaitWhileOthersAnswer)
{
    // 400 ms is far below the 60 second delay set below, so the read must time out, and the test
    // stays short. It is set before both logins.
    setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "400", 1);
    const TVX_HANDLE slow = loginCamera(kPtzCamera, "", false);
    const TVX_HANDLE other = loginCamera(kPtzCamera, "", false);
    device(kPtzCamera).delayConfig(NET_CFG_UPNP, ConfigAccess::Read, std::chrono::seconds(60));
    int32_t value = 0;
    EXPECT_FALSE(cameraInt(slow, NET_CFG_UPNP, false, value)); // the library gave up waiting
    // The write of that code and other codes do not wait (on a login of their own: the
    // first connection still holds the delayed request).
    value = 0;
    EXPECT_TRUE(cameraInt(other, NET_CFG_UPNP, true, value));
    EXPECT_TRUE(cameraInt(other, NET_CFG_P2P_PORT, false, value));
    // A zero delay lifts the steering, so the next read fits into the 400 ms again.
    device(kPtzCamera).delayConfig(NET_CFG_UPNP, ConfigAccess::Read, std::chrono::milliseconds(0));
    EXPECT_TRUE(cameraInt(other, NET_CFG_UPNP, false, value));
    // The port read above used the same variable, so this 0 is the value written to UPNP earlier,
    // read back from the device.
    EXPECT_EQ(value, 0);
    TARVEX_NET_Logout(slow);
    TARVEX_NET_Logout(other);
}

TEST_F(SdkConfigSteeringTest, EditedRepliesReachTheCallerAsSteered)
{
    const TVX_HANDLE camera = loginCamera(kPtzCamera, "", false);
    const TVX_HANDLE recorder = loginRecorder(false);
    // Builds an edit from three independent parts: std::nullopt leaves the result or the text
    // alone, and an empty map changes no values.
    const auto edit
        = [](std::optional<std::string> result, kov::devsim::XmlMap values, std::optional<std::string> raw) {
              ConfigReplyEdit e;
              e.result = std::move(result);
              e.values = std::move(values);
              e.raw = std::move(raw);
              return e;
          };
    // The small buffer has the same size as the 64-character text used below, which leaves no room
    // for a closing zero. The large one takes the same text whole.
    char small[64];
    char large[8192];
    const struct {
        const char* what;
        ConfigReplyEdit edit;
        char* buffer;
        int length;
        bool ok;
        std::vector<std::string> holds;
    } recorderCases[] = {
        { "result", edit("-3", {}, std::nullopt), large, sizeof large, true,
            { "<result>-3</result>", "<devName>NVR</devName>" } },
        { "values", edit(std::nullopt, { { "devName", "Edited & <b>" } }, std::nullopt), large, sizeof large,
            true, { "<result>0</result>", "<devName>Edited &amp; &lt;b&gt;</devName>" } },
        { "raw text", edit(std::nullopt, {}, "not a reply"), large, sizeof large, true, { "not a reply" } },
        { "too long for the buffer", edit(std::nullopt, {}, std::string(sizeof small, 'x')), small,
            sizeof small, false, {} },
        { "long, in a buffer it fits", edit(std::nullopt, {}, std::string(sizeof small, 'x')), large,
            sizeof large, true, { std::string(sizeof small, 'x') } },
    };
    for (const auto& c : recorderCases) {
        // A new edit replaces the one before: the second case finds result 0 again after the first
        // case set -3.
        device(kRecorder).editConfigReply(NVR_CFG_DEVICE_INFO, ConfigAccess::Read, c.edit);
        // The large buffer is shared by several cases, so it is cleared to keep an earlier reply
        // from satisfying a later search.
        std::memset(c.buffer, 0, size_t(c.length));
        EXPECT_EQ(recorderCall(recorder, NVR_CFG_DEVICE_INFO, false, nullptr, c.buffer, c.length), c.ok)
            << c.what;
        for (const auto& h : c.holds)
            EXPECT_NE(std::string(c.buffer).find(h), std::string::npos) << c.what << ": " << c.buffer;
    }
    // An empty edit removes the steering, and the original device name must come back.
    device(kRecorder).editConfigReply(NVR_CFG_DEVICE_INFO, ConfigAccess::Read, std::nullopt);
    ASSERT_TRUE(recorderCall(recorder, NVR_CFG_DEVICE_INFO, false, nullptr, large, sizeof large));
    EXPECT_NE(std::string(large).find("<devName>NVR</devName>"), std::string::npos);

    // A camera's XML slot takes the XML edits; its records take raw bytes, never more than their slot.
    device(kPtzCamera)
        .editConfigReply(NET_CFG_STATUS_LED, ConfigAccess::Read,
            edit(std::nullopt, { { "isEnable", "0" } }, std::nullopt));
    char xml[NET_CFG_XML_LEN] = {};
    NetConfigParam block {};
    block.slot[0] = xml;
    ASSERT_TRUE(TARVEX_NET_GetConfig(camera, NET_CFG_STATUS_LED, &block));
    EXPECT_NE(std::string(xml).find("<isEnable>0</isEnable>"), std::string::npos) << xml;
    // The short text must arrive at the start of the record, where uid is read. One byte more than
    // the record must fail and leave the zeroed uid empty.
    const struct {
        const char* what;
        std::string raw;
        bool ok;
        const char* uid;
    } cameraCases[] = {
        { "a shorter text", "EDITED-UID", true, "EDITED-UID" },
        { "a text longer than the record", std::string(sizeof(P2PInfo) + 1, 'u'), false, "" },
    };
    for (const auto& c : cameraCases) {
        device(kPtzCamera)
            .editConfigReply(NET_CFG_P2P_INFO, ConfigAccess::Read, edit(std::nullopt, {}, c.raw));
        P2PInfo info {};
        block.slot[0] = &info;
        EXPECT_EQ(TARVEX_NET_GetConfig(camera, NET_CFG_P2P_INFO, &block), c.ok) << c.what;
        EXPECT_STREQ(info.uid, c.uid) << c.what;
    }
    TARVEX_NET_Logout(camera);
    TARVEX_NVR_Logout(recorder);
}

} // namespace
