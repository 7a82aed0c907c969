// The LAN search through the library, against the simulator's responder, and the
// login by P2P identifier that it serves.

#include "tests/sdk/SimulatorFixture.h"

#include <arpa/inet.h>

using namespace kovtest;

namespace {

// Runs the library's LAN search against the simulator's discovery responder, then logs in by UID
// through the same lookup. The tests steer both with the KOV_DISCOVERY_ENDPOINT environment
// variable, which belongs to the whole process, so TearDown removes it before the next test. A
// search that hears no answer succeeds with a count of 0, while a login by UID that hears none
// fails as offline.
class SdkSearchTest : public SimulatorFixture {
protected:
    void pointSearchAtSimulator()
    {
        const std::string endpoint = "127.0.0.1:" + std::to_string(m_sim->discoveryPort());
        setenv("KOV_DISCOVERY_ENDPOINT", endpoint.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KOV_DISCOVERY_ENDPOINT");
        SimulatorFixture::TearDown();
    }
};

TEST_F(SdkSearchTest, FindsEveryDeviceWithItsPorts)
{
    pointSearchAtSimulator();
    SearchNode nodes[256];
    // The count goes both ways: the array's capacity on the way in, the number of devices found on
    // the way out.
    int count = 256;
    ASSERT_TRUE(TARVEX_NET_Search(nodes, &count));
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(nodes[0].mac, "001201000001");
    EXPECT_STREQ(nodes[0].name, "Cam PTZ");
    EXPECT_STREQ(nodes[0].uid, "SN-CAM-1");
    EXPECT_EQ(nodes[0].devType, SEARCH_DEVICE_IPC);
    EXPECT_EQ(nodes[0].webPort, device(kPtzCamera).port());
    EXPECT_EQ(nodes[0].mediaPort, 554);
    // The address is held in network byte order. After ntohl, 0x7f000001 reads as 127.0.0.1.
    EXPECT_EQ(ntohl(nodes[0].ip), 0x7f000001u);
    EXPECT_EQ(nodes[2].devType, SEARCH_DEVICE_NVR);

    // The capacity bounds what is written.
    int one = 1;
    ASSERT_TRUE(TARVEX_NET_Search(nodes, &one));
    EXPECT_EQ(one, 1);
}

TEST_F(SdkSearchTest, OnlyLoopbackEndpointsAreProbed)
{
    SearchNode nodes[4];
    int count = 4;
    setenv("KOV_DISCOVERY_ENDPOINT", "192.168.1.20:39710", 1);
    EXPECT_FALSE(TARVEX_NET_Search(nodes, &count));
    int none = 0;
    // The endpoint is made valid again first, so the two refusals below come from the zero
    // capacity and the null array and not from the address.
    pointSearchAtSimulator();
    EXPECT_FALSE(TARVEX_NET_Search(nodes, &none));
    EXPECT_FALSE(TARVEX_NET_Search(nullptr, &count));
}

TEST_F(SdkSearchTest, NobodyAnsweringFindsNothing)
{
    setenv("KOV_DISCOVERY_ENDPOINT", "127.0.0.1:9", 1);
    SearchNode nodes[4];
    int count = 4;
    ASSERT_TRUE(TARVEX_NET_Search(nodes, &count));
    EXPECT_EQ(count, 0);
}

// A login with an empty address and a UID finds the device through the discovery endpoint and
// logs in where its answer says; the port given is not used.
TEST_F(SdkSearchTest, ALoginByUidGoesWhereTheAnswerCarryingItSays)
{
    pointSearchAtSimulator();
    const struct {
        const char* name;
        size_t device;
        const char* uid;
        bool recorder;
        int result;
    } cases[] = {
        { "camera by its UID", kPtzCamera, "SN-CAM-1", false, NET_RET_SUCCESS },
        { "recorder by its UID", kRecorder, "SN-NVR-1", true, NET_RET_SUCCESS },
        { "a UID nobody answers with", kPtzCamera, "SN-NOBODY", false, NET_RET_DEVICE_OFFLINE },
        { "neither address nor UID", kPtzCamera, "", false, NET_RET_PARAMETER_ERROR },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection count before the login shows whether the device was contacted: it must
        // rise by one on success and stay unchanged on a refusal.
        const int before = device(c.device).connectionCount();
        LoginParam p = params(c.device);
        p.ip[0] = '\0';
        p.port = 1; // nothing listens there
        std::strncpy(p.uid, c.uid, sizeof p.uid - 1);
        // The flag has to agree with the text. Only the row with neither address nor UID sets it
        // to 1, and that row fails as a parameter error, not as an offline device.
        p.uidEmpty = c.uid[0] ? 0 : 1;
        const TVX_HANDLE h = c.recorder ? TARVEX_NVR_Login(&p) : TARVEX_NET_Login(&p);
        EXPECT_EQ(p.result, c.result);
        if (c.result != NET_RET_SUCCESS) {
            EXPECT_LT(h, 0);
            EXPECT_EQ(device(c.device).connectionCount(), before);
            continue;
        }
        ASSERT_GE(h, 1);
        EXPECT_EQ(device(c.device).connectionCount(), before + 1);
        if (c.recorder) {
            EXPECT_EQ(TARVEX_NVR_GetChannelCount(h), 8);
            EXPECT_TRUE(TARVEX_NVR_Logout(h));
        } else {
            EXPECT_TRUE(TARVEX_NET_Logout(h));
        }
    }

    // Without a responder the device counts as offline.
    setenv("KOV_DISCOVERY_ENDPOINT", "127.0.0.1:9", 1);
    LoginParam p = params(kPtzCamera);
    p.ip[0] = '\0';
    std::strcpy(p.uid, "SN-CAM-1");
    p.uidEmpty = 0;
    EXPECT_LT(TARVEX_NET_Login(&p), 0);
    EXPECT_EQ(p.result, NET_RET_DEVICE_OFFLINE);
}

} // namespace
