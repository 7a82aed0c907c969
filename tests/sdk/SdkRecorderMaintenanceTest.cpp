// The recorder's camera list, camera upgrade and configuration import through
// the library, with the restarts that follow them and the rediscovery of the
// recorder once it is back.

#include "tests/sdk/RecorderFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <arpa/inet.h>

#include <filesystem>
#include <fstream>

using namespace kovtest;
namespace fs = std::filesystem;

namespace {

// Unlike the record tests, each test logs in for itself, since some attach an event log first and
// others need none. The fixture makes files to send and reads from events and discovery whether
// the recorder and its cameras are back.
class SdkRecorderMaintenanceTest : public SimulatorFixture {
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_folder.isValid());
        // Restarts and upgrades are kept short so that the waits for them end quickly, yet long
        // enough for the offline state to be seen.
        device(kRecorder).setRestartTime(std::chrono::milliseconds(400));
        device(kRecorder).setUpgradeTime(std::chrono::milliseconds(100));
    }
    void TearDown() override { SimulatorFixture::TearDown(); }

    // Makes a file of exactly the given size, empty for 0. The bytes rise by seven and wrap round,
    // so number 37 holds 259 - 256 = 3. The stream is closed on return, so the file is complete
    // when the library opens it.
    std::string file(const std::string& name, size_t bytes)
    {
        const std::string path = m_folder.path() + "/" + name;
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < bytes; ++i)
            out.put(char(i * 7));
        return path;
    }

    // Channel state (connected) of one channel in the last channel-state event.
    static int channelState(EventLog& log, int channel)
    {
        const auto payload = log.last(NVR_EVENT_CHANNEL_STATE);
        // Before the first such event there is nothing to read. The -1 equals neither 0 nor 1, so
        // a wait for either state goes on.
        if (payload.size() < sizeof(ConnectConfigList))
            return -1;
        ConnectConfigList list;
        std::memcpy(&list, payload.data(), sizeof list);
        return list.config[channel].state;
    }

    // Whether a discovery lists the simulated recorder, recognised by its MAC address because
    // other devices may answer too.
    bool findsItself(TVX_HANDLE h)
    {
        SearchNode nodes[16];
        std::memset(nodes, 0, sizeof nodes);
        const int n = TARVEX_NVR_Discovery(h, nodes, 16);
        // The bound keeps the loop inside the array even if the library gives a larger number, and
        // a negative one reads nothing.
        for (int i = 0; i < std::min(n, 16); ++i) {
            if (std::string(nodes[i].mac) == device(kRecorder).profile().mac)
                return true;
        }
        return false;
    }

    kovtest::TemporaryFolder m_folder { "kov-maintenance" };
};

TEST_F(SdkRecorderMaintenanceTest, CameraListAtAndAboveCapacity)
{
    const TVX_HANDLE h = loginRecorder(false);
    IpcListNode list[128];
    // Four bound cameras and two that no channel has yet.
    for (int capacity : { 6, 128 }) {
        int size = capacity;
        ASSERT_TRUE(TARVEX_NVR_GetIPCList(h, list, &size)) << capacity;
        EXPECT_EQ(size, 6) << capacity;
    }
    EXPECT_STREQ(list[0].name, "Hall");
    EXPECT_STREQ(list[5].name, "Garage");
    EXPECT_EQ(list[5].webPort, 80);
    EXPECT_EQ(list[5].mediaPort, 554);
    EXPECT_EQ(list[5].ip, htonl(0x7f0000ca));
    EXPECT_EQ(std::string(list[5].serviceAddr).find("http://127.0.0.202"), 0u);
    // With six cameras and room for three, the call succeeds and the list is cut; it is not an
    // error.
    int size = 3;
    ASSERT_TRUE(TARVEX_NVR_GetIPCList(h, list, &size));
    EXPECT_EQ(size, 3);

    // More cameras than the caller has room for: the list is cut at the capacity.
    std::vector<IpcListNode> many(300, kov::devsim::networkCamera("Cam", "0012AA000000", "127.0.0.9"));
    device(kRecorder).setNetworkCameras(many);
    size = 128;
    ASSERT_TRUE(TARVEX_NVR_GetIPCList(h, list, &size));
    EXPECT_EQ(size, 128);
    std::vector<IpcListNode> big(1000);
    // There is room for 1000 and the recorder has 300 cameras, so neither of these sets the
    // result.
    size = 1000;
    ASSERT_TRUE(TARVEX_NVR_GetIPCList(h, big.data(), &size));
    EXPECT_EQ(size, 256); // the most one answer carries

    // A capacity below 1 is refused, and the size is still set to 0.
    for (int bad : { 0, -4 }) {
        size = bad;
        EXPECT_FALSE(TARVEX_NVR_GetIPCList(h, list, &size)) << bad;
        EXPECT_EQ(size, 0);
    }
    size = 4;
    EXPECT_FALSE(TARVEX_NVR_GetIPCList(h, nullptr, &size));
    EXPECT_FALSE(TARVEX_NVR_GetIPCList(h, list, nullptr));
    TARVEX_NVR_Logout(h);
}

TEST_F(SdkRecorderMaintenanceTest, CameraUpgradeBlocksThenTheCameraRestarts)
{
    EventLog log;
    const TVX_HANDLE h = loginRecorder();
    TARVEX_NVR_SetEventCB(h, EventLog::recorder, &log);
    // The camera has to be connected first: the table below shows that an upgrade for one that is
    // not is refused.
    ASSERT_TRUE(eventually([&] { return channelState(log, 1) == 1; }));
    // Several pieces on the wire.
    const std::string firmware = file("ipc.bin", 600 * 1024 + 5);
    ASSERT_TRUE(TARVEX_NVR_UpgradeIPC(h, firmware.c_str(), 1 << 1));
    // Read without waiting, since UpgradeIPC returns only after the recorder has the whole file.
    const auto upgrades = device(kRecorder).upgrades();
    ASSERT_EQ(upgrades.size(), 1u);
    EXPECT_EQ(upgrades[0].channelMask, 1u << 1);
    // That is 614405 bytes. The odd five at the end show that the last piece is neither lost nor
    // filled up.
    EXPECT_EQ(upgrades[0].bytes, 600u * 1024 + 5);
    // Off after the upgrade, then back.
    ASSERT_TRUE(eventually([&] { return channelState(log, 1) == 0; }));
    ASSERT_TRUE(eventually([&] { return channelState(log, 1) == 1; }));

    // The first four rows have a good file and a bad mask, the others a good channel and a bad
    // path.
    const struct {
        const char* what;
        std::string path;
        int mask;
    } refused[] = {
        { "no channel", firmware, 0 },
        { "a camera that is not connected", firmware, 1 << 3 },
        { "a channel without a camera", firmware, 1 << 5 },
        { "a channel the recorder does not have", firmware, 1 << 9 },
        { "a missing file", m_folder.path() + "/none.bin", 1 },
        { "a folder", m_folder.path(), 1 },
        { "an empty file", file("empty.bin", 0), 1 },
    };
    for (const auto& c : refused)
        EXPECT_FALSE(TARVEX_NVR_UpgradeIPC(h, c.path.c_str(), c.mask)) << c.what;
    EXPECT_FALSE(TARVEX_NVR_UpgradeIPC(h, nullptr, 1));
    // Still the one upgrade from above, so none of the refused calls was carried out.
    EXPECT_EQ(device(kRecorder).upgrades().size(), 1u);
    TARVEX_NVR_Logout(h);
}

TEST_F(SdkRecorderMaintenanceTest, ImportRestartsTheRecorderAndDiscoveryFindsItAgain)
{
    EventLog log;
    const TVX_HANDLE h = loginRecorder();
    TARVEX_NVR_SetEventCB(h, EventLog::recorder, &log);
    // Shows that discovery works before the restart, so the later success means the recorder has
    // returned.
    ASSERT_TRUE(findsItself(h));
    const std::string config = file("config.bin", 3000);
    ASSERT_TRUE(TARVEX_NVR_ImportConfig(h, config.c_str()));
    ASSERT_EQ(device(kRecorder).imports().size(), 1u);
    EXPECT_EQ(device(kRecorder).imports()[0].size(), 3000u);
    EXPECT_EQ(device(kRecorder).restartCount(), 1);
    // Offline while it restarts: every channel reported disconnected, no discovery answer.
    ASSERT_TRUE(eventually([&] { return channelState(log, 0) == 0; }));
    // Back with the same MAC address: the login comes back by itself.
    ASSERT_TRUE(eventually([&] { return findsItself(h); }));
    EXPECT_FALSE(device(kRecorder).isRestarting());
    tagNvrDevInfo info;
    // Asked with the handle from before the restart; the program does not have to log in again.
    EXPECT_TRUE(TARVEX_NVR_GetDevInfo(h, &info));
    ASSERT_TRUE(eventually([&] { return channelState(log, 0) == 1; }));

    // One byte above the largest configuration file that is accepted.
    const std::string tooLarge = file("large.bin", kov::wire::kMaxConfigFile + 1);
    for (const std::string& bad :
        { m_folder.path() + "/none.bin", file("empty.bin", 0), tooLarge, m_folder.path() })
        EXPECT_FALSE(TARVEX_NVR_ImportConfig(h, bad.c_str())) << bad;
    EXPECT_FALSE(TARVEX_NVR_ImportConfig(h, nullptr));
    // The refused imports caused no further restart.
    EXPECT_EQ(device(kRecorder).restartCount(), 1);
    TARVEX_NVR_Logout(h);
}

TEST_F(SdkRecorderMaintenanceTest, DiscoveryIsEmptyWhileTheRecorderRestarts)
{
    const TVX_HANDLE h = loginRecorder(false);
    // Longer than the 400 milliseconds of SetUp, so that the second discovery below still falls
    // within the restart.
    device(kRecorder).setRestartTime(std::chrono::milliseconds(1500));
    device(kRecorder).restart();
    ASSERT_TRUE(eventually([&] { return !findsItself(h); }));
    SearchNode nodes[16];
    // findsItself would also be false if other devices answered, so the number itself is checked
    // here.
    EXPECT_EQ(TARVEX_NVR_Discovery(h, nodes, 16), 0);
    ASSERT_TRUE(eventually([&] { return findsItself(h); }));
    TARVEX_NVR_Logout(h);
}

} // namespace

namespace {

// Adds what firmware and patch files need: a first line that says what the file is, sending by
// path through SetConfig, and the recorder's own record of the requests that reached it.
class SdkRecorderFirmwareTest : public SdkRecorderMaintenanceTest {
protected:
    std::string named(const std::string& name, const std::string& firstLine, size_t bytes)
    {
        const std::string path = m_folder.path() + "/" + name;
        std::ofstream out(path, std::ios::binary);
        std::string body = firstLine + "\n";
        // Filled up with 'x' to the wanted size; a size below the first line's length does not cut
        // the line. "KOV-PATCH fix7" and its line end are 15 bytes, so a file of 1000 gets 985
        // more.
        body.resize(std::max(bytes, body.size()), 'x');
        out << body;
        return path;
    }
    static bool send(TVX_HANDLE h, int code, const std::string& path)
    {
        // The path travels in a buffer of fixed size. It starts zeroed and the copy leaves the
        // last byte alone, so the text is terminated even when a long path is cut.
        char buffer[NVR_CFG_PATH_LEN] = {};
        std::memcpy(buffer, path.data(), std::min(path.size(), sizeof buffer - 1));
        NvrConfigParam p { buffer, nullptr, 0 };
        return TARVEX_NVR_SetConfig(h, code, &p);
    }
    // Counts the requests with this code since they were last cleared, which tells a refusal by
    // the recorder from one made before it was asked.
    int requestsOf(int code)
    {
        int n = 0;
        for (const auto& r : device(kRecorder).configRequests())
            n += r.code == code ? 1 : 0;
        return n;
    }
    // Logged in again after the recorder's restart.
    tagNvrDevInfo infoAfterRestart(TVX_HANDLE h)
    {
        tagNvrDevInfo info {};
        // The device information is asked for only once the restart is over, and again until the
        // login has come back.
        EXPECT_TRUE(
            eventually([&] { return !device(kRecorder).isRestarting() && TARVEX_NVR_GetDevInfo(h, &info); }));
        return info;
    }
};

} // namespace

TEST_F(SdkRecorderFirmwareTest, FirmwareAndPatchFilesGoInPiecesAndTheRecorderRestarts)
{
    const TVX_HANDLE h = loginRecorder(false);
    // Two full pieces and five bytes, so the transfer takes three pieces with a short last one.
    const std::string firmware = named("fw.bin", "KOV-FIRMWARE V9.1.0", kov::wire::kTransferChunk * 2 + 5);
    const std::string patch = named("patch.bin", "KOV-PATCH fix7", 1000);

    // Files that fail before the recorder hears of them, and files of the other kind.
    struct Refused {
        const char* what;
        int code;
        std::string path;
        // Missing and empty files and folders are refused before a request goes out. What a file
        // contains is judged by the recorder, so those requests do arrive.
        bool reachesRecorder;
    } refused[] = {
        { "a missing file", NVR_CFG_UPGRADE, m_folder.path() + "/none.bin", false },
        { "an empty file", NVR_CFG_PATCH_INSTALL, file("empty.bin", 0), false },
        { "a folder", NVR_CFG_UPGRADE, m_folder.path(), false },
        { "a patch as firmware", NVR_CFG_UPGRADE, patch, true },
        { "a firmware as patch", NVR_CFG_PATCH_INSTALL, firmware, true },
        { "no known first line", NVR_CFG_UPGRADE, file("noise.bin", 4000), true },
    };
    for (const auto& c : refused) {
        // Starts the count afresh, because several rows use the same code.
        device(kRecorder).clearConfigRequests();
        EXPECT_FALSE(send(h, c.code, c.path)) << c.what;
        EXPECT_EQ(requestsOf(c.code), c.reachesRecorder ? 1 : 0) << c.what;
    }
    // None of the refused files may restart the recorder; the count of 3 at the end relies on it.
    EXPECT_EQ(device(kRecorder).restartCount(), 0);
    // Without a patch there is nothing to remove.
    NvrConfigParam none { nullptr, nullptr, 0 };
    EXPECT_FALSE(TARVEX_NVR_SetConfig(h, NVR_CFG_PATCH_UNINSTALL, &none));

    ASSERT_TRUE(send(h, NVR_CFG_UPGRADE, firmware));
    EXPECT_EQ(device(kRecorder).restartCount(), 1);
    tagNvrDevInfo info = infoAfterRestart(h);
    // The version comes from the first line of the file that was sent.
    EXPECT_STREQ(info.firmware, "V9.1.0");
    EXPECT_STREQ(info.patch, "");
    EXPECT_EQ(device(kRecorder).recorderValue(NVR_CFG_DEVICE_INFO, 0, "firmwareVersion"), "V9.1.0");
    ASSERT_EQ(device(kRecorder).upgrades().back().bytes, kov::wire::kTransferChunk * 2 + 5);

    ASSERT_TRUE(send(h, NVR_CFG_PATCH_INSTALL, patch));
    info = infoAfterRestart(h);
    EXPECT_STREQ(info.patch, "patch-fix7");
    // A patch leaves the firmware version as it was.
    EXPECT_STREQ(info.firmware, "V9.1.0");
    ASSERT_TRUE(TARVEX_NVR_SetConfig(h, NVR_CFG_PATCH_UNINSTALL, &none));
    info = infoAfterRestart(h);
    EXPECT_STREQ(info.patch, "");
    // One restart each for the upgrade, the installed patch and its removal.
    EXPECT_EQ(device(kRecorder).restartCount(), 3);
    TARVEX_NVR_Logout(h);
}
