// Configuration through the library: camera records and XML answers, recorder
// XML maps, their round trips, and the checks on codes and buffers.

#include "tests/sdk/SimulatorFixture.h"

using namespace kovtest;

namespace {

// Checks configuration calls end to end: values written through the library are read back,
// compared with the simulated device's own state, or refused when the code, direction or buffer is
// wrong. Camera calls pass pointers in the slots of a NetConfigParam, mostly through cameraGet and
// cameraSet; recorder calls pass an input record and a text buffer in an NvrConfigParam. Changes
// stay on the device within a test, so later reads depend on earlier writes. The tests share no
// handles: each logs in and out itself.
class SdkConfigTest : public SimulatorFixture { };

// Slot 0 receives the answer. Slot 1 is needed by codes that take a buffer size, and stays null
// for the others; the remaining slots are zeroed.
bool cameraGet(TVX_HANDLE h, int code, void* slot0, void* slot1 = nullptr)
{
    NetConfigParam block {};
    block.slot[0] = slot0;
    block.slot[1] = slot1;
    return TARVEX_NET_GetConfig(h, code, &block);
}

// Fills just slot 0. A write that needs more slots, such as the stream parameters, builds its own
// block.
bool cameraSet(TVX_HANDLE h, int code, void* slot0)
{
    NetConfigParam block {};
    block.slot[0] = slot0;
    return TARVEX_NET_SetConfig(h, code, &block);
}

TEST_F(SdkConfigTest, ProductRecordCarriesTheDeviceSetCapabilities)
{
    const TVX_HANDLE h = loginCamera(kPtzCamera, "", false);
    ProductAllInfo info;
    // Filled with a nonzero pattern so that a field expected to be 0, such as sdFlag, passes only
    // if the library wrote it.
    std::memset(&info, 0x5a, sizeof info);
    ASSERT_TRUE(cameraGet(h, NET_CFG_PRODUCT_ALL_INFO, &info));
    EXPECT_EQ(info.model, 1120);
    EXPECT_STREQ(info.modelName, "QC3320P");
    EXPECT_EQ(info.ptFlag, 1);
    EXPECT_EQ(info.zoomFlag, 1);
    EXPECT_EQ(info.talkFlag, 1);
    EXPECT_EQ(info.sdFlag, 0);
    // Masks the one flag, so other bits set in the same lens field do not matter.
    EXPECT_EQ(info.lensFlags[1] & PRODUCT_LENS_FOCUS, PRODUCT_LENS_FOCUS);
    EXPECT_EQ(info.extFlags[PRODUCT_EXT_STATUS_LED_INDEX], 1);
    TARVEX_NET_Logout(h);

    const TVX_HANDLE wifi = loginCamera(kWifiCamera, "s3cret", false);
    ASSERT_TRUE(cameraGet(wifi, NET_CFG_PRODUCT_ALL_INFO, &info));
    EXPECT_EQ(info.wifiType, 1);
    // The record still held 1 from the first camera, so 0 shows that the second read replaced it.
    EXPECT_EQ(info.ptFlag, 0);
    TARVEX_NET_Logout(wifi);
}

TEST_F(SdkConfigTest, CameraRecordsRoundTrip)
{
    const TVX_HANDLE h = loginCamera(kPtzCamera, "", false);
    SMTPConfig smtp;
    ASSERT_TRUE(cameraGet(h, NET_CFG_SMTP, &smtp));
    std::vector<uint8_t> pattern(sizeof smtp);
    // Byte 36 is 252 and byte 37 wraps to 3, so neighbours differ and a shifted or cut record
    // would not compare equal. The text fields hold no proper strings here: the record must travel
    // as plain bytes.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 7);
    std::memcpy(&smtp, pattern.data(), sizeof smtp);
    ASSERT_TRUE(cameraSet(h, NET_CFG_SMTP, &smtp));
    SMTPConfig back;
    // Cleared first, so a match cannot come from bytes that were already there.
    std::memset(&back, 0, sizeof back);
    ASSERT_TRUE(cameraGet(h, NET_CFG_SMTP, &back));
    EXPECT_EQ(std::memcmp(&back, pattern.data(), sizeof back), 0);

    // Writes of one value show in the record that holds it.
    int32_t brightness = 12;
    ASSERT_TRUE(cameraSet(h, NET_CFG_BRIGHTNESS, &brightness));
    ImageParam image {};
    ASSERT_TRUE(cameraGet(h, NET_CFG_IMAGE_PARAM, &image));
    EXPECT_EQ(image.brightness, 12);

    // The device saw the writes.
    const auto writes = device(kPtzCamera).writes();
    // The SMTP record and the brightness, in the order sent; the reads in between are not listed.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].code, NET_CFG_SMTP);
    EXPECT_EQ(writes[0].bytes, pattern);

    // A record changed on the device is what the next read returns.
    std::vector<uint8_t> speed { 4, 0, 0, 0 };
    device(kPtzCamera).setCameraRecord(NET_CFG_PTZ_SPEED, speed);
    int32_t got = -1;
    ASSERT_TRUE(cameraGet(h, NET_CFG_PTZ_SPEED, &got));
    EXPECT_EQ(got, 4);
    TARVEX_NET_Logout(h);
}

TEST_F(SdkConfigTest, CameraXmlAnswersAndReplyBuffers)
{
    const TVX_HANDLE h = loginCamera(kPtzCamera, "", false);
    char xml[NET_CFG_XML_LEN] = {};
    ASSERT_TRUE(cameraGet(h, NET_CFG_STATUS_LED, xml));
    EXPECT_NE(std::string(xml).find("<result>0</result>"), std::string::npos);
    EXPECT_NE(std::string(xml).find("<isEnable>1</isEnable>"), std::string::npos);
    int32_t off = 0;
    ASSERT_TRUE(cameraSet(h, NET_CFG_STATUS_LED, &off));
    ASSERT_TRUE(cameraGet(h, NET_CFG_STATUS_LED, xml));
    EXPECT_NE(std::string(xml).find("<isEnable>0</isEnable>"), std::string::npos);

    // The stream parameters come into a buffer whose size is given in slot 1.
    char streams[1024] = {};
    int32_t length = sizeof streams;
    ASSERT_TRUE(cameraGet(h, NET_CFG_MAIN_STREAM_PARAM, streams, &length));
    EXPECT_NE(std::string(streams).find("<frameRate0>25</frameRate0>"), std::string::npos);
    char small[16];
    // The fill has no zero byte, so the zero checked at the end must have been written by the
    // library. The call still succeeds with a cut text, unlike a recorder read into a buffer that
    // is too small.
    std::memset(small, 'x', sizeof small);
    int32_t smallLength = sizeof small;
    ASSERT_TRUE(cameraGet(h, NET_CFG_MAIN_STREAM_PARAM, small, &smallLength));
    EXPECT_EQ(small[sizeof small - 1], '\0'); // cut inside the buffer, never past it
    // A negative size is refused instead of being taken as a huge unsigned one.
    int32_t badLength = -1;
    EXPECT_FALSE(cameraGet(h, NET_CFG_MAIN_STREAM_PARAM, small, &badLength));

    // A written configuration shows in the next read of its index.
    VideoStreamParam param { 1, 2, 1024, 15, 30, 0 };
    int32_t ratio = 0;
    char answer[1024] = {};
    int32_t answerLength = sizeof answer;
    // This write uses four slots: the parameters, the ratio, the answer buffer and that buffer's
    // size.
    NetConfigParam write {};
    write.slot[0] = &param;
    write.slot[1] = &ratio;
    write.slot[2] = answer;
    write.slot[3] = &answerLength;
    ASSERT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_MAIN_STREAM_PARAM, &write));
    EXPECT_NE(std::string(answer).find("<result>0</result>"), std::string::npos);
    ASSERT_TRUE(cameraGet(h, NET_CFG_MAIN_STREAM_PARAM, streams, &length));
    EXPECT_NE(std::string(streams).find("<frameRate1>15</frameRate1>"), std::string::npos);
    EXPECT_NE(std::string(streams).find("<frameRate0>25</frameRate0>"), std::string::npos);
    TARVEX_NET_Logout(h);
}

TEST_F(SdkConfigTest, UnknownCodesAndDirectionsFail)
{
    const TVX_HANDLE h = loginCamera(kPtzCamera, "", false);
    int32_t value = 0;
    EXPECT_FALSE(cameraGet(h, 10, &value)); // never sent, not a code
    EXPECT_FALSE(cameraGet(h, 5000, &value));
    EXPECT_FALSE(cameraGet(h, NET_CFG_HUE, &value)); // write only
    EXPECT_FALSE(cameraSet(h, NET_CFG_IMAGE_PARAM, &value)); // read only
    EXPECT_FALSE(TARVEX_NET_GetConfig(h, NET_CFG_PTZ_SPEED, nullptr));
    NetConfigParam block {};
    EXPECT_FALSE(TARVEX_NET_SetConfig(h, NET_CFG_UPGRADE, &block)); // a path is required
    // The same empty block that the upgrade refused is enough here, as a restart takes no input.
    EXPECT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_REBOOT, &block));
    TARVEX_NET_Logout(h);
}

TEST_F(SdkConfigTest, RecorderXmlMapsRoundTrip)
{
    const TVX_HANDLE h = loginRecorder(false);
    char reply[1024] = {};
    NvrConfigParam get { nullptr, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_DEVICE_INFO, &get));
    // Copied out because the later calls of this test write their answers into the same buffer.
    const std::string info(reply);
    EXPECT_NE(info.find("<result>0</result>"), std::string::npos) << info;
    EXPECT_NE(info.find("<productType>QR4420XB</productType>"), std::string::npos);

    NvrRecordSwitch off { 0 };
    NvrConfigParam set { &off, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_SetConfig(h, NVR_CFG_RECORD_SWITCH, &set));
    EXPECT_NE(std::string(reply).find("<result>0</result>"), std::string::npos);
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_RECORD_SWITCH, &get));
    EXPECT_NE(std::string(reply).find("<Enable>0</Enable>"), std::string::npos) << reply;

    // Per-channel maps: the speed of channel 2 only.
    NvrPtzSpeedSet speed {};
    // The temporary array lives until the end of this statement, long enough for the copy. The
    // record must be exactly two 32-bit integers in size.
    std::memcpy(&speed, std::array<int32_t, 2> { 4, 2 }.data(), sizeof speed); // speed first, then channel
    NvrConfigParam setSpeed { &speed, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_SetConfig(h, NVR_CFG_PTZ_SPEED, &setSpeed));
    EXPECT_EQ(device(kRecorder).recorderValue(NVR_CFG_PTZ_SPEED, 2, "ptzSpeed"), "4");
    // Channel 1 keeps its speed of 2, which shows that the write did not spread to other channels.
    EXPECT_EQ(device(kRecorder).recorderValue(NVR_CFG_PTZ_SPEED, 1, "ptzSpeed"), "2");
    int32_t channel = 2;
    NvrConfigParam getSpeed { &channel, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_PTZ_SPEED, &getSpeed));
    EXPECT_NE(std::string(reply).find("<ptzSpeed>4</ptzSpeed>"), std::string::npos);

    // Encoding is kept per channel and stream.
    NvrVideoParam video {};
    // Only the sub stream of channel 1 gets bit rate 300. The main stream of the same channel is
    // read afterwards and must still have 2097152.
    video.channel = 1;
    video.param = VideoStreamParam { NET_STREAM_SUB, 0, 300, 10, 20, 1 };
    video.width = 640;
    video.height = 360;
    char streamReply[2048] = {};
    NvrConfigParam setStream { &video, streamReply, sizeof streamReply };
    ASSERT_TRUE(TARVEX_NVR_SetConfig(h, NVR_CFG_STREAM_PARAM, &setStream));
    NvrChannelStream sub { 1, NET_STREAM_SUB };
    NvrConfigParam getSub { &sub, streamReply, sizeof streamReply };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_STREAM_PARAM, &getSub));
    EXPECT_NE(std::string(streamReply).find("<bitRate>300</bitRate>"), std::string::npos) << streamReply;
    NvrChannelStream main { 1, NET_STREAM_MAIN };
    NvrConfigParam getMain { &main, streamReply, sizeof streamReply };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_STREAM_PARAM, &getMain));
    EXPECT_NE(std::string(streamReply).find("<bitRate>2097152</bitRate>"), std::string::npos) << streamReply;

    // Mail settings written as a record read back as XML keys.
    SMTPConfig mail {};
    std::strcpy(mail.server, "smtp.test");
    mail.port = 587;
    std::strcpy(mail.reciever, "a@test,b@test");
    NvrConfigParam setMail { &mail, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_SetConfig(h, NVR_CFG_SMTP, &setMail));
    NvrConfigParam getMail { nullptr, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_SMTP, &getMail));
    const std::string mailXml(reply);
    EXPECT_NE(mailXml.find("<server>smtp.test</server>"), std::string::npos) << mailXml;
    EXPECT_NE(mailXml.find("<port>587</port>"), std::string::npos);
    EXPECT_NE(mailXml.find("<reciever2>b@test</reciever2>"), std::string::npos);
    EXPECT_NE(mailXml.find("<reciever3></reciever3>"), std::string::npos);

    // A value changed on the device shows in the next read.
    device(kRecorder).setRecorderValue(NVR_CFG_DISK_CONFIG, 0, "previewTime", "90");
    char disks[2048] = {};
    NvrConfigParam getDisks { nullptr, disks, sizeof disks };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_DISK_CONFIG, &getDisks));
    EXPECT_NE(std::string(disks).find("<previewTime>90</previewTime>"), std::string::npos);
    TARVEX_NVR_Logout(h);
}

TEST_F(SdkConfigTest, RecorderRequestsAreChecked)
{
    const TVX_HANDLE h = loginRecorder(false);
    char reply[1024] = {};
    NvrConfigParam p { nullptr, reply, sizeof reply };
    EXPECT_FALSE(TARVEX_NVR_GetConfig(h, 4, &p)); // never sent
    EXPECT_FALSE(TARVEX_NVR_GetConfig(h, NVR_CFG_PTZ_SPEED, &p)); // needs its channel
    EXPECT_FALSE(TARVEX_NVR_GetConfig(h, NVR_CFG_DEVICE_INFO, nullptr));
    // Eight bytes cannot hold the XML answer. The recorder call then fails as a whole and does not
    // hand back a cut text.
    char tiny[8] = {};
    NvrConfigParam small { nullptr, tiny, sizeof tiny };
    EXPECT_FALSE(TARVEX_NVR_GetConfig(h, NVR_CFG_DEVICE_INFO, &small)); // the answer does not fit
    NvrConfigParam negative { nullptr, reply, -4 };
    EXPECT_FALSE(TARVEX_NVR_GetConfig(h, NVR_CFG_DEVICE_INFO, &negative));
    // A channel beyond the recorder answers its own failure in the XML.
    int32_t channel = 30;
    NvrConfigParam far { &channel, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_OSD, &far));
    EXPECT_NE(std::string(reply).find("<result>-1</result>"), std::string::npos);
    // The stream ability answers JSON.
    NvrChannelStream which {};
    char json[4096] = {};
    NvrConfigParam ability { &which, json, sizeof json };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_STREAM_ABILITY, &ability));
    EXPECT_EQ(json[0], '[');
    TARVEX_NVR_Logout(h);
}

TEST_F(SdkConfigTest, RecorderDeviceInformationAndDiscovery)
{
    const TVX_HANDLE h = loginRecorder(false);
    tagNvrDevInfo info;
    ASSERT_TRUE(TARVEX_NVR_GetDevInfo(h, &info));
    EXPECT_STREQ(info.model, "QR4420XB");
    SearchNode nodes[16];
    std::memset(nodes, 0, sizeof nodes);
    // The cameras of the bound channels, then the recorder itself.
    EXPECT_EQ(TARVEX_NVR_Discovery(h, nodes, 16), 5);
    EXPECT_EQ(std::string(nodes[0].name), "Hall");
    EXPECT_STREQ(nodes[4].mac, "001202000010");
    EXPECT_EQ(nodes[4].devType, SEARCH_DEVICE_NVR);
    // The array size caps the return value: with room for 2 of the 5 devices it is 2, not the
    // number found, and with room for none it is 0.
    EXPECT_EQ(TARVEX_NVR_Discovery(h, nodes, 2), 2);
    EXPECT_EQ(TARVEX_NVR_Discovery(h, nodes, 0), 0);
    TARVEX_NVR_Logout(h);
}

} // namespace
