// A camera's system through the library: its firmware and patches sent as files
// (the device cannot read this computer's disk), then its restart; its clock, log,
// logins, state and device information as the simulated camera keeps them.

#include "tests/sdk/SimulatorFixture.h"

#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

using namespace kovtest;

namespace {

class SdkCameraSystemTest : public SimulatorFixture {
protected:
    kov::devsim::SimDevice& camera() { return device(kPtzCamera); }

    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    bool upgrade(TVX_HANDLE h, const std::string& path)
    {
        NetConfigParam block {};
        block.slot[0] = const_cast<char*>(path.c_str());
        return TARVEX_NET_SetConfig(h, NET_CFG_UPGRADE, &block);
    }
    template <typename T> bool get(TVX_HANDLE h, int code, T& record, void* second = nullptr)
    {
        NetConfigParam block {};
        block.slot[0] = &record;
        block.slot[1] = second;
        return TARVEX_NET_GetConfig(h, code, &block);
    }
    // Waits for the restart to end and logs in again.
    TVX_HANDLE afterRestart()
    {
        EXPECT_TRUE(eventually([&] { return !camera().isRestarting() && camera().isOnline(); }));
        return loginCamera(kPtzCamera, "", false);
    }

    QTemporaryDir dir;
};

TEST_F(SdkCameraSystemTest, FirmwareAndPatchFilesAreSentWholeThenTheCameraRestarts)
{
    camera().setRestartTime(std::chrono::milliseconds(100));
    camera().setUpgradeTime(std::chrono::milliseconds(0));
    TVX_HANDLE h = loginCamera(kPtzCamera, "", false);
    ASSERT_GE(h, 1);
    // Refused before the device is asked, or refused by the device: nothing changes.
    const struct {
        const char* what;
        std::string path;
    } refused[] = {
        { "missing", dir.filePath("none.bin").toStdString() },
        { "empty", file("empty.bin", "") },
        { "a folder", dir.path().toStdString() },
        { "not a firmware", file("other.bin", "MZ\x90\nrest") },
        { "a bad version", file("bad.bin", "KOV-FIRMWARE V 2\n") },
    };
    for (const auto& c : refused)
        EXPECT_FALSE(upgrade(h, c.path)) << c.what;
    EXPECT_EQ(camera().restartCount(), 0);
    EXPECT_TRUE(camera().upgrades().empty());

    // A firmware of several transfer pieces sets the version, then the camera restarts.
    std::string firmware = "KOV-FIRMWARE V2.1.0\n";
    firmware.resize(600 * 1024, 'f');
    ASSERT_TRUE(upgrade(h, file("fw.bin", firmware)));
    EXPECT_EQ(camera().restartCount(), 1);
    ASSERT_EQ(camera().upgrades().size(), 1u);
    EXPECT_EQ(camera().upgrades()[0].bytes, firmware.size());
    TARVEX_NET_Logout(h);
    h = afterRestart();
    DevInfo info {};
    int error = 0;
    ASSERT_TRUE(get(h, NET_CFG_DEV_INFO, info, &error));
    EXPECT_STREQ(info.firmwareVer, "V2.1.0");

    // A patch adds its lower-case mark; removing it takes the mark away; with none it is refused.
    ASSERT_TRUE(upgrade(h, file("patch.bin", "KOV-PATCH fix1\n")));
    TARVEX_NET_Logout(h);
    h = afterRestart();
    EXPECT_EQ(camera().firmwareVersion(), "V2.1.0-pfix1");
    NetConfigParam none {};
    ASSERT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_PATCH_UNINSTALL, &none));
    TARVEX_NET_Logout(h);
    h = afterRestart();
    EXPECT_EQ(camera().firmwareVersion(), "V2.1.0");
    const int restarts = camera().restartCount();
    EXPECT_FALSE(TARVEX_NET_SetConfig(h, NET_CFG_PATCH_UNINSTALL, &none));
    EXPECT_EQ(camera().restartCount(), restarts);
    TARVEX_NET_Logout(h);
}

TEST_F(SdkCameraSystemTest, TheClockFollowsTheLastWriteInTheCameraZone)
{
    const TVX_HANDLE h = loginCamera(kPtzCamera, "", false);
    ASSERT_GE(h, 1);
    // 02:00:05 GMT written for a camera at GMT+08:00 with 60 minutes of summer time: 11:00:05 there.
    DevSystemTime t {};
    t.timeZone = -28800;
    t.isDst = 1;
    t.dst = 60;
    t.year = 2017;
    t.mon = 3;
    t.day = 5;
    t.hour = 2;
    t.minute = 0;
    t.sec = 5;
    NetConfigParam block {};
    block.slot[0] = &t;
    ASSERT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_SYSTEM_TIME, &block));
    DevSystemTime back {};
    ASSERT_TRUE(get(h, NET_CFG_SYSTEM_TIME, back));
    EXPECT_EQ(back.timeZone, -28800);
    EXPECT_EQ(back.year, 2017);
    EXPECT_EQ(back.hour, 11);
    EXPECT_LE(back.sec - 5 + 60 * back.minute, 5); // read within seconds of the write

    // Steered: an invalid year once, then the clock again.
    camera().setInvalidClockYears(1);
    ASSERT_TRUE(get(h, NET_CFG_SYSTEM_TIME, back));
    EXPECT_EQ(back.year, -1);
    ASSERT_TRUE(get(h, NET_CFG_SYSTEM_TIME, back));
    EXPECT_EQ(back.year, 2017);

    // The summer-time rule written comes back in the rule's reply.
    ScheduleDstConfig rule { 3, 10, 5, 7, 2, 3, 2, 7, 0 };
    block.slot[0] = &rule;
    ASSERT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_DST, &block));
    char xml[NET_CFG_XML_LEN] = {};
    ASSERT_TRUE(get(h, NET_CFG_DST, xml));
    for (const char* part : { "<dstEndMonth>10</dstEndMonth>", "<dstEndWhichOne>5</dstEndWhichOne>",
             "<dstStartWhichWeek>7</dstStartWhichWeek>", "<dstStartHour>2</dstStartHour>" })
        EXPECT_NE(std::string(xml).find(part), std::string::npos) << part << " in " << xml;
    TARVEX_NET_Logout(h);
}

TEST_F(SdkCameraSystemTest, LogLoginsStateAndInformation)
{
    const TVX_HANDLE h = loginCamera(kPtzCamera, "", false);
    ASSERT_GE(h, 1);
    // The login is listed, with its address.
    SessionList list {};
    ASSERT_TRUE(get(h, NET_CFG_SESSION_LIST, list));
    ASSERT_EQ(list.usrCnt, 1u);
    EXPECT_STREQ(list.usrName[0], "admin");
    EXPECT_STREQ(list.sessionIp[0], "127.0.0.1");
    camera().setLoginCountOverride(9u);
    ASSERT_TRUE(get(h, NET_CFG_SESSION_LIST, list));
    EXPECT_EQ(list.usrCnt, 9u);

    // A name write is the device information's name; the log has the login, the write and a raw slot.
    char name[128] = "Front door";
    NetConfigParam block {};
    block.slot[0] = name;
    ASSERT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_DEVICE_NAME, &block));
    DevInfo info {};
    int error = -1;
    ASSERT_TRUE(get(h, NET_CFG_DEV_INFO, info, &error));
    EXPECT_STREQ(info.devName, "Front door");
    EXPECT_EQ(error, 0);
    camera().addRawLogSlot(std::string(200, 'r'));
    LogSearchParam query { 0, 10 };
    auto page = std::make_unique<LogResult>();
    void* pair[2] = { &query, page.get() };
    ASSERT_TRUE(get(h, NET_CFG_SYSTEM_LOG, pair));
    ASSERT_EQ(page->totalCnt, 3);
    ASSERT_EQ(page->curCnt, 3);
    const std::string login(page->log[0], strnlen(page->log[0], LOG_ENTRY_LEN));
    EXPECT_NE(login.find("%2Badmin%2B16777343%2B0"), std::string::npos) << login; // 127.0.0.1, a login
    EXPECT_NE(std::string(page->log[1]).find("%2B2"), std::string::npos); // a write
    EXPECT_EQ(std::string(page->log[2], LOG_ENTRY_LEN), std::string(LOG_ENTRY_LEN, 'r'));
    query = { 2, 10 };
    ASSERT_TRUE(get(h, NET_CFG_SYSTEM_LOG, pair));
    EXPECT_EQ(page->totalCnt, 3);
    EXPECT_EQ(page->curCnt, 1);

    // The state record follows the device set; a refused information read reports its code.
    DevState state {};
    ASSERT_TRUE(get(h, NET_CFG_DEV_STATE, state));
    EXPECT_EQ(state.sdState, 0);
    EXPECT_EQ(state.isWiiConnected, 0);
    camera().failConfig(NET_CFG_DEV_INFO, kov::devsim::ConfigAccess::Read, NET_RET_NO_PERMISSION);
    EXPECT_FALSE(get(h, NET_CFG_DEV_INFO, info, &error));
    EXPECT_EQ(error, NET_DEV_INFO_ERROR_NO_PERMISSION);
    TARVEX_NET_Logout(h);
}

} // namespace
