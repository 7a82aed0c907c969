// The LAN search through the library, against the simulator's responder.

#include "tests/sdk/SimulatorFixture.h"

#include <arpa/inet.h>

using namespace kovtest;

namespace {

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
    int count = 256;
    ASSERT_TRUE(TARVEX_NET_Search(nodes, &count));
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(nodes[0].mac, "001201000001");
    EXPECT_STREQ(nodes[0].name, "Cam PTZ");
    EXPECT_STREQ(nodes[0].uid, "SN-CAM-1");
    EXPECT_EQ(nodes[0].devType, SEARCH_DEVICE_IPC);
    EXPECT_EQ(nodes[0].webPort, device(kPtzCamera).port());
    EXPECT_EQ(nodes[0].mediaPort, 554);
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

} // namespace
