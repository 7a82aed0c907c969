// The gateway over simulated devices that are steered per code, move and restart: a steered code
// fails alone while the login stays; a camera moved by its address write is logged in again at the
// new address; a rebooted camera goes offline and comes back in the online notices; records that
// hold a password round-trip sealed.

#include "gateway/GatewayNotifications.h"
#include "tests/gateway/SimulatorGatewayFixture.h"

#include <future>

using namespace gwtest;
using namespace GatewayNotifications;
using kov::devsim::ConfigAccess;
using kovtest::eventually;

namespace {

bool intConfig(DispatchCenter& center, const CDevice* device, int code, bool write, int32_t& value)
{
    NetConfigParam block {};
    block.slot[0] = &value;
    return write ? center.setConfig(&block, code, device) : center.getConfig(&block, code, device);
}

// The "device_state" values of the online notices of one device, in order.
std::vector<bool> onlineStates(const NotificationLog& log, int deviceId)
{
    std::vector<bool> states;
    for (const auto& n : log.named(kDeviceOnlineStateDidChange)) {
        if (n.userInfo.value(kDeviceId).toInt() == deviceId)
            states.push_back(n.userInfo.value(kDeviceState).toBool());
    }
    return states;
}

} // namespace

TEST_F(GatewayOverSimulator, ASteeredCodeFailsAloneAndTheLoginStays)
{
    ASSERT_TRUE(beginAndWait(*center, wifiCamera.get()));
    device(kWifiCamera).failConfig(NET_CFG_P2P_PORT, ConfigAccess::Read, NET_RET_FAILED);
    int32_t value = 0;
    EXPECT_FALSE(intConfig(*center, wifiCamera.get(), NET_CFG_P2P_PORT, false, value));
    EXPECT_TRUE(intConfig(*center, wifiCamera.get(), NET_CFG_P2P_ENABLE, false, value));
    value = 32200;
    EXPECT_TRUE(intConfig(*center, wifiCamera.get(), NET_CFG_P2P_PORT, true, value));
    EXPECT_TRUE(center->findNode(12)->isOnline());
    // A password record through the gateway, sealed on the way.
    DDNSConfig ddns {};
    NetConfigParam block {};
    block.slot[0] = &ddns;
    ASSERT_TRUE(center->getConfig(&block, NET_CFG_DDNS, wifiCamera.get()));
    EXPECT_STREQ(ddns.factoryDDNS, "sn-cam-2.ddns.kov-devices.example");
    std::strcpy(ddns.password, "ddns-pass");
    ASSERT_TRUE(center->setConfig(&block, NET_CFG_DDNS, wifiCamera.get()));
    DDNSConfig back {};
    block.slot[0] = &back;
    ASSERT_TRUE(center->getConfig(&block, NET_CFG_DDNS, wifiCamera.get()));
    EXPECT_STREQ(back.password, "ddns-pass");
    center->endConfigDevice(wifiCamera.get());
}

TEST_F(GatewayOverSimulator, ACameraMovedByItsAddressWriteIsLoggedInAgainThere)
{
    ASSERT_TRUE(beginAndWait(*center, ptzCamera.get()));
    IpInfo ip {};
    NetConfigParam block {};
    block.slot[0] = &ip;
    ASSERT_TRUE(center->getConfig(&block, NET_CFG_IP_INFO, ptzCamera.get()));
    std::strcpy(ip.ip, "127.0.0.2");
    ASSERT_TRUE(center->setConfig(&block, NET_CFG_IP_INFO, ptzCamera.get()));
    ASSERT_TRUE(
        eventually([&] { return device(kPtzCamera).moveCount() == 1 && device(kPtzCamera).isOnline(); }));

    // What the settings sheet does after "ip change": log out, point the record there, reload.
    center->logoutDeviceNeedReset(ptzCamera.get(), false);
    drain(*center, 11);
    ptzCamera->ip = QStringLiteral("127.0.0.2");
    std::promise<bool> reloaded;
    center->reLoadDevice(ptzCamera.get(), [&](bool ok) { reloaded.set_value(ok); });
    EXPECT_TRUE(reloaded.get_future().get());
    EXPECT_TRUE(center->findNode(11)->isOnline());
    IpInfo back {};
    block.slot[0] = &back;
    ASSERT_TRUE(center->getConfig(&block, NET_CFG_IP_INFO, ptzCamera.get()));
    EXPECT_STREQ(back.ip, "127.0.0.2");
    center->endConfigDevice(ptzCamera.get());
}

TEST_F(GatewayOverSimulator, ARebootedCameraLeavesAndComesBackInTheOnlineNotices)
{
    device(kPtzCamera).setRestartTime(std::chrono::milliseconds(300));
    NotificationLog log;
    ASSERT_TRUE(beginAndWait(*center, ptzCamera.get()));
    NetConfigParam none {};
    EXPECT_TRUE(center->setConfig(&none, NET_CFG_REBOOT, ptzCamera.get()));
    EXPECT_TRUE(eventually([&] {
        return onlineStates(log, 11) == std::vector<bool> { true, false, true };
    })) << onlineStates(log, 11).size();
    int32_t value = 0;
    EXPECT_TRUE(intConfig(*center, ptzCamera.get(), NET_CFG_UPNP, false, value));
    center->endConfigDevice(ptzCamera.get());
}
