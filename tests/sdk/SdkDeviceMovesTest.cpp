// A camera's address and port writes move it within 127.0.0.0/8: it answers,
// leaves the network and listens at the new place with its identity; a place
// outside loopback, out of range or taken is refused and nothing changes.
// Reboot and factory reset answer, take the device off the network for its
// restart time and bring it back; the reset also puts its records and
// accounts back as the device set has them.

#include "tests/sdk/SimulatorFixture.h"

#include "sdk/src/protocol/WireSocket.h"

#include <atomic>

using namespace kovtest;
using kov::devsim::ConfigRequest;

namespace {

// Each test drives the simulated PTZ camera, one of them the recorder as well, through the
// library's public calls, then compares what those calls return with what the simulator itself
// reports, such as moveCount(), restartCount() or configRequests(). The helpers below log in at a
// chosen place and pass one record through slot 0 of a parameter block.
class SdkDeviceMovesTest : public SimulatorFixture {
protected:
    // Takes the fixture's login parameters and replaces the place, so the same account can be
    // tried wherever the camera should or should not be. A result below 1 is a failed login. The
    // address must fit p.ip with its terminator.
    TVX_HANDLE loginAt(const char* address, uint16_t port, const char* password = "")
    {
        LoginParam p = params(kPtzCamera, "admin", password, true);
        std::strcpy(p.ip, address);
        p.port = port;
        return TARVEX_NET_Login(&p);
    }
    // The library writes through the pointer in slot 0, so T has to be the record that belongs to
    // the code, for instance IpInfo with NET_CFG_IP_INFO; the template cannot check the pairing.
    template <typename T> bool get(TVX_HANDLE h, int code, T& record)
    {
        NetConfigParam block {};
        block.slot[0] = &record;
        return TARVEX_NET_GetConfig(h, code, &block);
    }
    // The whole record is sent, not one changed field. The tests therefore read a record first,
    // alter what they mean to alter and write it back; a fresh record would send zeros for the
    // rest.
    template <typename T> bool set(TVX_HANDLE h, int code, T& record)
    {
        NetConfigParam block {};
        block.slot[0] = &record;
        return TARVEX_NET_SetConfig(h, code, &block);
    }
    // Gives an empty string both when the login fails and when the read fails, so one comparison
    // with the expected serial covers finding the camera and recognising it. The session is ended
    // before the result is judged, on either outcome of the read.
    std::string serialAt(const char* address, uint16_t port)
    {
        const TVX_HANDLE h = loginAt(address, port);
        if (h < 1)
            return {};
        DevInfo info {};
        int32_t error = 0;
        NetConfigParam block {};
        block.slot[0] = &info;
        // This code uses two slots: the record in the first and an error number in the second.
        block.slot[1] = &error;
        const bool ok = TARVEX_NET_GetConfig(h, NET_CFG_DEV_INFO, &block);
        TARVEX_NET_Logout(h);
        return ok ? info.serialNo : std::string();
    }
    kov::devsim::SimDevice& camera() { return device(kPtzCamera); }
};

uint16_t freePort(const char* address)
{
    // Listening on port 0 lets the system choose an unused port. The number is read while the
    // listener holds it; the listener ends with this function, which leaves the port for the
    // camera to take.
    kov::wire::WireListener l;
    EXPECT_TRUE(l.listen(address, 0));
    return l.port();
}

TEST_F(SdkDeviceMovesTest, TheRecordsSayWhereTheCameraListens)
{
    const TVX_HANDLE h = loginAt("127.0.0.1", camera().port());
    ASSERT_GE(h, 1);
    IpInfo ip {};
    PortInfo ports {};
    ASSERT_TRUE(get(h, NET_CFG_IP_INFO, ip));
    ASSERT_TRUE(get(h, NET_CFG_PORT_INFO, ports));
    EXPECT_STREQ(ip.ip, "127.0.0.1");
    EXPECT_EQ(ports.webPort, camera().port()); // the free port it took, not the set's 0
    DDNSConfig ddns {};
    ASSERT_TRUE(get(h, NET_CFG_DDNS, ddns));
    // The expected name begins with the camera's serial, SN-CAM-1, in lower case. The factory
    // reset test expects the same name afterwards.
    EXPECT_STREQ(ddns.factoryDDNS, "sn-cam-1.ddns.kov-devices.example");
    TARVEX_NET_Logout(h);
}

TEST_F(SdkDeviceMovesTest, AnAddressOrPortWriteMovesTheCamera)
{
    const uint16_t port = camera().port();
    const uint16_t newPort = freePort("127.0.0.1");
    const struct {
        const char* what;
        const char* address;
        uint16_t port;
    } moves[] = {
        { "address", "127.0.0.2", port },
        { "port", "127.0.0.2", newPort },
    };
    const char* from = "127.0.0.1";
    uint16_t fromPort = port;
    // Moves expected so far. The camera's own count runs on across the rounds, so it must be 1
    // after the first and 2 after the second.
    int n = 0;
    for (const auto& m : moves) {
        EventLog log;
        const TVX_HANDLE h = loginAt(from, fromPort);
        ASSERT_GE(h, 1) << m.what;
        TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
        bool written = false;
        // An unchanged port marks an address write. In the first row both are the camera's
        // original port, so IpInfo is written; in the second newPort differs and PortInfo is
        // written.
        if (m.port == fromPort) {
            IpInfo ip {};
            ASSERT_TRUE(get(h, NET_CFG_IP_INFO, ip));
            std::strcpy(ip.ip, m.address);
            written = set(h, NET_CFG_IP_INFO, ip);
        } else {
            PortInfo ports {};
            ASSERT_TRUE(get(h, NET_CFG_PORT_INFO, ports));
            ports.webPort = m.port;
            written = set(h, NET_CFG_PORT_INFO, ports);
        }
        EXPECT_TRUE(written) << m.what; // it answers first
        ++n;
        // The move is carried out after the answer, so the test has to wait for it. Both
        // conditions are needed: the count shows that the move took place, isOnline() that the
        // camera can be reached again.
        ASSERT_TRUE(eventually([&] { return camera().moveCount() == n && camera().isOnline(); })) << m.what;
        EXPECT_EQ(camera().address(), m.address);
        EXPECT_EQ(camera().port(), m.port);
        // The connection dropped; the camera is found at its new place, with its identity.
        EXPECT_TRUE(eventually([&] { return log.count(NETSTATE_CONNECTERROR_EVENT_CHG) >= 1; })) << m.what;
        TARVEX_NET_Logout(h);
        EXPECT_EQ(serialAt(m.address, m.port), "SN-CAM-1") << m.what;
        // Nothing may answer at the old place. from and fromPort still name it here, which is why
        // they are updated only after this check.
        EXPECT_LT(loginAt(from, fromPort), 1) << m.what;
        from = m.address;
        fromPort = m.port;
    }
    // A last login reads both records together: the port write must not have undone the earlier
    // address write.
    const TVX_HANDLE h = loginAt("127.0.0.2", newPort);
    IpInfo ip {};
    PortInfo ports {};
    ASSERT_TRUE(get(h, NET_CFG_IP_INFO, ip));
    ASSERT_TRUE(get(h, NET_CFG_PORT_INFO, ports));
    EXPECT_STREQ(ip.ip, "127.0.0.2");
    EXPECT_EQ(ports.webPort, newPort);
    TARVEX_NET_Logout(h);
}

TEST_F(SdkDeviceMovesTest, APlaceOutsideLoopbackOutOfRangeOrTakenIsRefusedAndNothingChanges)
{
    const uint16_t port = camera().port();
    // Two places something else holds: the camera's port on another address, another port on its own.
    kov::wire::WireListener takenAddress;
    ASSERT_TRUE(takenAddress.listen("127.0.0.3", port));
    kov::wire::WireListener takenPort;
    ASSERT_TRUE(takenPort.listen("127.0.0.1", 0));
    // One login serves every case below. If a refused write dropped the connection, the reads
    // after it would fail.
    const TVX_HANDLE h = loginAt("127.0.0.1", port);
    ASSERT_GE(h, 1);
    IpInfo ipBefore {};
    PortInfo portsBefore {};
    ASSERT_TRUE(get(h, NET_CFG_IP_INFO, ipBefore));
    ASSERT_TRUE(get(h, NET_CFG_PORT_INFO, portsBefore));
    const struct {
        const char* what;
        const char* address; // nullptr: a port write
        uint32_t webPort;
    } cases[] = {
        { "outside loopback", "192.168.1.10", 0 },
        { "a fourth part above 255", "127.0.0.300", 0 },
        { "not an address", "camera.local", 0 },
        { "empty", "", 0 },
        { "an address whose port is taken", "127.0.0.3", 0 },
        { "port 0", nullptr, 0 },
        { "a port above 65535", nullptr, 70000 },
        { "a port that is taken", nullptr, takenPort.port() },
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that exactly one request afterwards shows that the write
        // reached the camera and was refused there, not held back by the library.
        camera().clearConfigRequests();
        bool written = true;
        if (c.address) {
            IpInfo ip = ipBefore;
            std::memset(ip.ip, 0, sizeof ip.ip);
            std::strcpy(ip.ip, c.address);
            written = set(h, NET_CFG_IP_INFO, ip);
        } else {
            PortInfo ports = portsBefore;
            // webPort is 32 bits wide and can carry 70000. Cut to 16 bits that would be 4464, a
            // valid port, so the range has to be checked on the full value.
            ports.webPort = c.webPort;
            written = set(h, NET_CFG_PORT_INFO, ports);
        }
        EXPECT_FALSE(written) << c.what;
        ASSERT_EQ(camera().configRequests().size(), 1u) << c.what;
        EXPECT_EQ(camera().configRequests()[0].status, NET_RET_PARAMETER_ERROR) << c.what;
        // Same place, same records, the same connection still answering.
        EXPECT_EQ(camera().address(), "127.0.0.1") << c.what;
        EXPECT_EQ(camera().port(), port) << c.what;
        IpInfo ip {};
        PortInfo ports {};
        ASSERT_TRUE(get(h, NET_CFG_IP_INFO, ip)) << c.what;
        ASSERT_TRUE(get(h, NET_CFG_PORT_INFO, ports)) << c.what;
        // Compares whole records, so a change in a field the case did not touch is noticed too.
        EXPECT_EQ(std::memcmp(&ip, &ipBefore, sizeof ip), 0) << c.what;
        EXPECT_EQ(std::memcmp(&ports, &portsBefore, sizeof ports), 0) << c.what;
    }
    EXPECT_EQ(camera().moveCount(), 0);
    EXPECT_TRUE(camera().writes().empty());
    TARVEX_NET_Logout(h);
}

TEST_F(SdkDeviceMovesTest, UnchangedPlacesAndDhcpKeepTheCameraWhereItIs)
{
    const TVX_HANDLE h = loginAt("127.0.0.1", camera().port());
    ASSERT_GE(h, 1);
    IpInfo ip {};
    ASSERT_TRUE(get(h, NET_CFG_IP_INFO, ip));
    std::strcpy(ip.mask, "255.255.0.0");
    EXPECT_TRUE(set(h, NET_CFG_IP_INFO, ip)); // same address, another mask
    PortInfo ports {};
    ASSERT_TRUE(get(h, NET_CFG_PORT_INFO, ports));
    ports.httpsPort = 8443;
    EXPECT_TRUE(set(h, NET_CFG_PORT_INFO, ports)); // same web port
    // Under DHCP the loopback network hands the camera the address it has.
    IpInfo dhcp = ip;
    dhcp.isDHCP = 1;
    std::strcpy(dhcp.ip, "127.0.0.9");
    EXPECT_TRUE(set(h, NET_CFG_IP_INFO, dhcp));
    IpInfo back {};
    PortInfo portsBack {};
    ASSERT_TRUE(get(h, NET_CFG_IP_INFO, back)); // the same connection answers
    ASSERT_TRUE(get(h, NET_CFG_PORT_INFO, portsBack));
    EXPECT_EQ(back.isDHCP, 1);
    EXPECT_STREQ(back.ip, "127.0.0.1");
    EXPECT_STREQ(back.mask, "255.255.0.0");
    EXPECT_EQ(portsBack.httpsPort, 8443u);
    EXPECT_EQ(camera().moveCount(), 0);
    EXPECT_EQ(camera().address(), "127.0.0.1");
    TARVEX_NET_Logout(h);
}

TEST_F(SdkDeviceMovesTest, RebootAnswersThenTheDeviceRestarts)
{
    // A short restart keeps the test quick. It is set before the reboot request that it applies
    // to.
    camera().setRestartTime(std::chrono::milliseconds(300));
    device(kRecorder).setRestartTime(std::chrono::milliseconds(300));
    const struct {
        const char* what;
        size_t device;
        int code;
    } cases[] = {
        { "camera", kPtzCamera, NET_CFG_REBOOT },
        { "recorder", kRecorder, NVR_CFG_REBOOT },
    };
    for (const auto& c : cases) {
        EventLog log;
        const bool recorder = device(c.device).isRecorder();
        LoginParam p = params(c.device);
        const TVX_HANDLE h = recorder ? TARVEX_NVR_Login(&p) : TARVEX_NET_Login(&p);
        ASSERT_GE(h, 1) << c.what;
        char reply[256] = {};
        NetConfigParam block {};
        // A reboot carries no record: the camera gets a block with empty slots, the recorder a
        // null pointer and a buffer with its size.
        NvrConfigParam nvr { nullptr, reply, sizeof reply };
        if (recorder) {
            TARVEX_NVR_SetEventCB(h, EventLog::recorder, &log);
            EXPECT_TRUE(TARVEX_NVR_SetConfig(h, c.code, &nvr)) << c.what;
        } else {
            TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
            EXPECT_TRUE(TARVEX_NET_SetConfig(h, c.code, &block)) << c.what;
        }
        // Checked without waiting: the restart is already counted when the request returns.
        EXPECT_EQ(device(c.device).restartCount(), 1) << c.what;
        // Off the network (the connection drops), then back: a camera login reports its
        // reconnection; a recorder's reports its channels at the login, at the loss and again
        // when it is back.
        EXPECT_TRUE(eventually([&] {
            return recorder ? log.count(NVR_EVENT_CHANNEL_STATE) >= 3
                            : log.count(NETSTATE_RECONNECTRESULT) >= 1;
        })) << c.what;
        EXPECT_FALSE(device(c.device).isRestarting()) << c.what;
        recorder ? TARVEX_NVR_Logout(h) : TARVEX_NET_Logout(h);
    }
}

TEST_F(SdkDeviceMovesTest, AFactoryResetPutsRecordsAndAccountsBackAndKeepsThePlace)
{
    camera().setRestartTime(std::chrono::milliseconds(300));
    // What keeps the accounts across restarts (kov-devsim's state file) hears of both changes.
    std::atomic<int> accountChanges { 0 };
    // The hook refers to a local counter, which is atomic because the hook may run on another
    // thread than the test's.
    camera().setAccountsChangedHook([&] { ++accountChanges; });
    TVX_HANDLE h = loginAt("127.0.0.1", camera().port());
    ASSERT_GE(h, 1);
    // Moved, renamed, a DDNS account and a new password.
    IpInfo ip {};
    ASSERT_TRUE(get(h, NET_CFG_IP_INFO, ip));
    std::strcpy(ip.ip, "127.0.0.4");
    ASSERT_TRUE(set(h, NET_CFG_IP_INFO, ip));
    ASSERT_TRUE(eventually([&] { return camera().moveCount() == 1 && camera().isOnline(); }));
    TARVEX_NET_Logout(h);
    const uint16_t port = camera().port();
    // The old session belonged to the old place, so the remaining changes are made through a new
    // login at 127.0.0.4.
    h = loginAt("127.0.0.4", port);
    ASSERT_GE(h, 1);
    DDNSConfig ddns {};
    ASSERT_TRUE(get(h, NET_CFG_DDNS, ddns));
    ddns.isEnable = 1;
    std::strcpy(ddns.hostName, "mine.example");
    ASSERT_TRUE(set(h, NET_CFG_DDNS, ddns));
    ASSERT_TRUE(TARVEX_NET_ModifyLoginInfo(h, "admin", "n3w"));
    NetConfigParam none {};
    // Sent through the login that has just changed its own password: that session must still be
    // accepted.
    EXPECT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_RESTORE_FACTORY, &none));
    TARVEX_NET_Logout(h);
    EXPECT_EQ(camera().restartCount(), 1);
    ASSERT_TRUE(eventually([&] { return !camera().isRestarting() && camera().isOnline(); }));

    // The device set's account and records, at the place it had.
    EXPECT_EQ(accountChanges.load(), 2);
    ASSERT_EQ(camera().accounts().size(), 1u);
    EXPECT_EQ(camera().accounts()[0].password, "");
    // The changed password must fail before the original empty one is tried; together they show
    // that the account was really put back.
    EXPECT_LT(loginAt("127.0.0.4", port, "n3w"), 1);
    h = loginAt("127.0.0.4", port, "");
    ASSERT_GE(h, 1);
    DDNSConfig reset {};
    ASSERT_TRUE(get(h, NET_CFG_DDNS, reset));
    EXPECT_EQ(reset.isEnable, 0);
    EXPECT_STREQ(reset.hostName, "");
    EXPECT_STREQ(reset.factoryDDNS, "sn-cam-1.ddns.kov-devices.example");
    IpInfo place {};
    ASSERT_TRUE(get(h, NET_CFG_IP_INFO, place));
    EXPECT_STREQ(place.ip, "127.0.0.4");
    TARVEX_NET_Logout(h);
}

} // namespace
