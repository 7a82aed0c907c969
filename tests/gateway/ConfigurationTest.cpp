// Configuration by code for cameras and recorders, PTZ commands and talk-back.

#include "core/helpers/XMLHelper.h"
#include "tests/gateway/GatewayFixture.h"

using namespace gwtest;

using Configuration = GatewayFixture;

// The record travels by pointer in slot 0 of the block. The fake keeps it under the side and the
// code and copies the complete record both ways, so memcmp over the whole struct must find no
// difference.
TEST_F(Configuration, CameraRecordRoundTrip)
{
    const auto device = camera(7);
    ASSERT_TRUE(beginAndWait(*center, device.get()));
    SMTPConfig smtp {};
    smtp.isEnable = 1;
    smtp.port = 465;
    std::strcpy(smtp.server, "mail.example.org");
    NetConfigParam block {};
    block.slot[0] = &smtp;
    ASSERT_TRUE(center->setConfig(&block, NET_CFG_SMTP, device.get()));
    // Zeroed and put in the same slot, so a match can only come from what the get wrote.
    SMTPConfig back {};
    block.slot[0] = &back;
    ASSERT_TRUE(center->getConfig(&block, NET_CFG_SMTP, device.get()));
    EXPECT_EQ(std::memcmp(&smtp, &back, sizeof(smtp)), 0);
    // The login stays alive here and only the fake's configuration answer turns to no, which the
    // gateway has to hand on.
    fake().device("10.0.0.1").configOk = false;
    EXPECT_FALSE(center->getConfig(&block, NET_CFG_SMTP, device.get()));
}

// Code 3 is the camera's device name and the recorder's log query: each goes to its own library side.
TEST_F(Configuration, SameCodeReachesEachDeviceKindsOwnFunction)
{
    const auto cam = camera(7);
    const auto nvr = onlineRecorder(8, 4, 0xf);
    ASSERT_TRUE(beginAndWait(*center, cam.get()));
    char name[128] = "front door";
    NetConfigParam block {};
    block.slot[0] = name;
    EXPECT_TRUE(center->getConfig(&block, 3, cam.get()));
    char reply[2048] = {};
    NvrLogQuery query {};
    // Input, reply buffer and its size. The fake answers a recorder's request with XML in the
    // reply buffer, not in a record.
    NvrConfigParam request { &query, reply, sizeof(reply) };
    EXPECT_TRUE(center->getConfig(&request, 3, nvr.get()));
    // The fake counts under the function's name and the code, so a call sent to the wrong side
    // would leave one of these at 0.
    EXPECT_EQ(fake().calls("netGetConfig 3"), 1);
    EXPECT_EQ(fake().calls("nvrGetConfig 3"), 1);
    const auto entries = XMLHelper::parserCGIXml(QByteArray(reply), nullptr);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->value("result"), "0");
    // The fake writes back the code it was asked for, so "3" shows that the number arrived
    // unchanged.
    EXPECT_EQ(entries->value("code"), "3");
}

// A recorder's set takes a binary record and its get gives XML. The fake keeps the SMTP record on
// the set and takes the server's name out of it for the reply.
TEST_F(Configuration, RecorderSetThenGet)
{
    const auto device = onlineRecorder(7, 4, 0xf);
    SMTPConfig smtp {};
    std::strcpy(smtp.server, "smtp.example.org");
    char reply[1024] = {};
    NvrConfigParam request { &smtp, reply, sizeof(reply) };
    ASSERT_TRUE(center->setConfig(&request, NVR_CFG_SMTP, device.get()));
    // A get has no input record; only the reply buffer matters.
    NvrConfigParam read { nullptr, reply, sizeof(reply) };
    ASSERT_TRUE(center->getConfig(&read, NVR_CFG_SMTP, device.get()));
    const auto entries = XMLHelper::parserCGIXml(QByteArray(reply), nullptr);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->value("server"), "smtp.example.org");
}

// Three ways to have no usable login: a camera never tested, one that is online after a test but
// kept no login, and no device. The gateway must refuse before it reaches the library.
TEST_F(Configuration, NoLoginOfflineOrNoNodeGivesNoWithoutALibraryCall)
{
    const auto never = camera(7);
    const auto onlineNoLogin = camera(8, "10.0.0.3");
    testOnline(*onlineNoLogin); // a camera keeps no login after its test
    int value = 0;
    NetConfigParam block {};
    block.slot[0] = &value;
    EXPECT_FALSE(center->getConfig(&block, NET_CFG_PTZ_SPEED, never.get()));
    EXPECT_FALSE(center->getConfig(&block, NET_CFG_PTZ_SPEED, onlineNoLogin.get()));
    EXPECT_FALSE(center->setConfig(&block, NET_CFG_PTZ_SPEED, nullptr));
    // The counter's name ends in the decimal code, so these zeros say something only as long as 48
    // is the value of NET_CFG_PTZ_SPEED.
    EXPECT_EQ(fake().calls("netGetConfig 48"), 0);
    EXPECT_EQ(fake().calls("netSetConfig 48"), 0);
}

using Ptz = GatewayFixture;

TEST_F(Ptz, ResultsByCase)
{
    const auto cam = camera(7);
    const auto offline = camera(8, "10.0.0.3");
    // Mask 0x3 enables channels 0 and 1 of the four, so channel 2 exists but is refused.
    const auto nvr = onlineRecorder(9, 4, 0x3);
    ASSERT_TRUE(beginAndWait(*center, cam.get()));
    auto unknown = gwtest::makeDevice(10, DeviceTypeIPC, QStringLiteral("10.0.0.10"), 1);
    // The two devices get different results, so an answer also tells which of them gave it.
    fake().device("10.0.0.1").ptzResult = PTZ_PRESET_EXISTS;
    fake().device("10.0.0.2").ptzResult = PTZ_PRESET_NOT_EXIST;
    PTZCommand command {};
    command.cmd = PTZ_CMD_ADD_PRESET;
    command.param1 = 3;
    struct Case {
        const char* name;
        const CDevice* device;
        int channel;
        int expected;
        const char* call;
        // The total since the test began, not the calls of this row. The first row makes the one
        // netPTZ call, and the last three expect that it is still 1.
        int calls;
    } cases[] = {
        { "camera answers the library's result", cam.get(), 0, PTZ_PRESET_EXISTS, "netPTZ", 1 },
        { "recorder answers the library's result", nvr.get(), 1, PTZ_PRESET_NOT_EXIST, "nvrPTZ ch1", 1 },
        { "recorder channel not enabled", nvr.get(), 2, PTZ_PRESET_FAILED, "nvrPTZ ch2", 0 },
        { "recorder channel past its channels", nvr.get(), 40, PTZ_PRESET_FAILED, "nvrPTZ ch40", 0 },
        { "camera that was never logged in", offline.get(), 0, PTZ_PRESET_FAILED, "netPTZ", 1 },
        { "no node", unknown.get(), 0, PTZ_PRESET_FAILED, "netPTZ", 1 },
        { "no device", nullptr, 0, PTZ_PRESET_FAILED, "netPTZ", 1 },
    };
    // The rows share the fake's counters, so their order matters: a camera row that reaches the
    // library must raise the count in the rows after it.
    for (const auto& c : cases) {
        EXPECT_EQ(center->sendPTZControlCommand(command, c.device, c.channel), c.expected) << c.name;
        EXPECT_EQ(fake().calls(c.call), c.calls) << c.name;
    }
}

using TalkBack = GatewayFixture;

TEST_F(TalkBack, CamerasOnlyAndOnlyWithAnOnlineLogin)
{
    const auto cam = camera(7);
    const auto nvr = onlineRecorder(8, 4, 0xf);
    EXPECT_FALSE(center->switchTalking(true, cam.get(), 0)); // no node yet
    ASSERT_TRUE(beginAndWait(*center, cam.get()));
    EXPECT_TRUE(center->switchTalking(true, cam.get(), 0));
    const char pcm[320] = {};
    center->sendTalkingData(pcm, sizeof(pcm), cam.get(), 0);
    // Talk data for a recorder is dropped, which the single "netTalk 320" below confirms.
    center->sendTalkingData(pcm, sizeof(pcm), nvr.get(), 0);
    EXPECT_TRUE(center->switchTalking(false, cam.get(), 0));
    EXPECT_FALSE(center->switchTalking(true, nvr.get(), 0));
    // Only the camera's successful switch opened talk; the refusals before its login and for the
    // recorder made no call.
    EXPECT_EQ(fake().calls("netOpenTalk"), 1);
    EXPECT_EQ(fake().calls("netCloseTalk"), 1);
    EXPECT_EQ(fake().calls("netTalk 320"), 1);
}
