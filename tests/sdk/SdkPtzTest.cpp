// PTZ through the library: preset results as the live view reads them, change
// events, and what the device received.

#include "tests/sdk/SimulatorFixture.h"

using namespace kovtest;

namespace {

// Sends PTZ commands through the library and checks them from several sides: the code that the
// caller gets, the list of commands that the simulated device received, and the change events and
// XML lists that follow. Presets and cruise maps live in the device, so the steps within a test
// build on each other and cannot be reordered freely. Event tests register an EventLog before the
// first change, then wait until the expected count is reached.
class SdkPtzTest : public SimulatorFixture { };

PTZCommand command(int cmd, int param1, const char* name)
{
    // The braces zero the fields that are not set here. The name is stored as a pointer only, so
    // the text must outlive the command; the string literals used below do.
    PTZCommand c {};
    c.cmd = cmd;
    c.param1 = param1;
    c.name = name;
    return c;
}

TEST_F(SdkPtzTest, PresetCommandsAnswerTheDocumentedResults)
{
    EventLog log;
    const TVX_HANDLE h = loginCamera(kPtzCamera);
    TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
    // The order matters: "door" must be added before it can be visited and deleted. Adding
    // "preset2" under number 5 is still refused, so the name decides what counts as a duplicate,
    // not the number.
    struct Step {
        const char* what;
        PTZCommand command;
        int result;
    } steps[] = {
        { "go to a default preset", command(PTZ_CMD_GOTO_PRESET, 1, "preset1"), PTZ_PRESET_OK },
        { "add an existing name", command(PTZ_CMD_ADD_PRESET, 5, "preset2"), PTZ_PRESET_EXISTS },
        { "add a new preset", command(PTZ_CMD_ADD_PRESET, 5, "door"), PTZ_PRESET_OK },
        { "go to the new preset", command(PTZ_CMD_GOTO_PRESET, 5, "door"), PTZ_PRESET_OK },
        { "add without a name", command(PTZ_CMD_ADD_PRESET, 6, nullptr), PTZ_PRESET_PARAM_ERROR },
        { "delete an unknown preset", command(PTZ_CMD_DEL_PRESET, 9, "nowhere"), PTZ_PRESET_NOT_EXIST },
        { "go to an unknown preset", command(PTZ_CMD_GOTO_PRESET, 9, "nowhere"), PTZ_PRESET_NOT_EXIST },
        { "delete the new preset", command(PTZ_CMD_DEL_PRESET, 5, "door"), PTZ_PRESET_OK },
        { "start a default cruise", command(PTZ_CMD_START_CRUISE, 0, "cruise1"), PTZ_PRESET_OK },
        { "stop the cruise", command(PTZ_CMD_STOP_CRUISE, 0, "cruise1"), PTZ_PRESET_OK },
        { "press a direction", command(11, 1, nullptr), PTZ_PRESET_OK },
        { "an unknown command", command(99, 0, nullptr), PTZ_PRESET_PARAM_ERROR },
    };
    // EXPECT keeps the loop going after a mismatch, so every step is sent and the count of
    // received commands below still holds.
    for (auto& s : steps)
        EXPECT_EQ(TARVEX_NET_PTZ(h, s.command), s.result) << s.what;

    // The start-up preset cannot be deleted.
    char name[128] = "preset3";
    NetConfigParam block {};
    block.slot[0] = name;
    ASSERT_TRUE(TARVEX_NET_SetConfig(h, NET_CFG_PTZ_SELFTEST_PRESET, &block));
    // "preset3" exists, so only its role as start-up preset, set just above, stands against the
    // deletion.
    EXPECT_EQ(TARVEX_NET_PTZ(h, command(PTZ_CMD_DEL_PRESET, 3, "preset3")), PTZ_PRESET_STARTUP);

    const auto received = device(kPtzCamera).ptzCommands();
    // Twelve steps and the refused deletion make 13: commands that end in an error reach the
    // device as well.
    ASSERT_EQ(received.size(), std::size(steps) + 1);
    // Index 2 is the third step, which adds "door".
    EXPECT_EQ(received[2].cmd, PTZ_CMD_ADD_PRESET);
    EXPECT_EQ(received[2].param1, 5);
    EXPECT_EQ(received[2].name, "door");
    // One change event for the add and one for the delete.
    ASSERT_TRUE(eventually([&] { return log.count(NET_EVENT_PRESET_POINT) == 2; }));
    PresetPointChange change;
    // The event arrives as plain bytes, so it is copied into a properly aligned record before its
    // fields are read.
    std::memcpy(&change, log.last(NET_EVENT_PRESET_POINT).data(), sizeof change);
    // The last event is that of the deletion: one preset was added and removed again, which leaves
    // four.
    EXPECT_EQ(change.count, 4);
    TARVEX_NET_Logout(h);
}

TEST_F(SdkPtzTest, RecorderChannelsHaveTheirOwnPresets)
{
    const TVX_HANDLE h = loginRecorder(false);
    EXPECT_EQ(TARVEX_NVR_PTZ(h, 0, command(PTZ_CMD_ADD_PRESET, 5, "hall-door")), PTZ_PRESET_OK);
    // The name was stored on channel 0 a line earlier, so channel 1 must not find it.
    EXPECT_EQ(TARVEX_NVR_PTZ(h, 1, command(PTZ_CMD_GOTO_PRESET, 5, "hall-door")), PTZ_PRESET_NOT_EXIST);
    EXPECT_EQ(TARVEX_NVR_PTZ(h, 0, command(PTZ_CMD_GOTO_PRESET, 5, "hall-door")), PTZ_PRESET_OK);
    // Valid channels run from 0 to 7, so 8 is the first number past the end.
    EXPECT_EQ(TARVEX_NVR_PTZ(h, 8, command(11, 1, nullptr)), NET_RET_PARAMETER_ERROR);
    EXPECT_EQ(TARVEX_NVR_PTZ(h, -1, command(11, 1, nullptr)), NET_RET_PARAMETER_ERROR);
    const auto received = device(kRecorder).ptzCommands();
    // Five calls were made, but the two with a bad channel were refused before reaching the
    // recorder.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[1].channel, 1);

    // The preset list of the channel follows.
    int32_t channel = 0;
    char reply[1024] = {};
    NvrConfigParam p { &channel, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_PRESET_POINT_LIST, &p));
    // The channel's presets before the test plus the one added above; this is the count for
    // channel 0 alone.
    EXPECT_NE(std::string(reply).find("<pointNum>5</pointNum>"), std::string::npos) << reply;
    EXPECT_NE(std::string(reply).find("hall-door"), std::string::npos);
    TARVEX_NVR_Logout(h);
}

TEST_F(SdkPtzTest, RecorderCruiseMapsChangeAndAreAnnounced)
{
    EventLog log;
    const TVX_HANDLE h = loginRecorder(true);
    // Registered before the map is written, so its change event cannot be missed.
    TARVEX_NVR_SetEventCB(h, EventLog::recorder, &log);
    // Zeroed, so the point names that are not filled in stay empty strings.
    NvrCruiseMapRequest request {};
    request.channel = 1;
    std::strcpy(request.map.cruiseMapName, "patrol");
    std::strcpy(request.map.pointName[0], "preset1");
    std::strcpy(request.map.pointName[1], "preset4");
    char reply[1024] = {};
    NvrConfigParam set { &request, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_SetConfig(h, NVR_CFG_CRUISE_MAP_INFO, &set));
    EXPECT_NE(std::string(reply).find("<result>0</result>"), std::string::npos);
    ASSERT_TRUE(eventually([&] { return log.count(NVR_EVENT_CRUISE) == 1; }));
    NvrCruiseChange change;
    std::memcpy(&change, log.last(NVR_EVENT_CRUISE).data(), sizeof change);
    EXPECT_EQ(change.channel, 1);
    EXPECT_EQ(change.count, 3);

    NvrConfigParam get { &request, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_CRUISE_MAP_INFO, &get));
    // Points are numbered from 0 in the reply, so point1 is the second name, pointName[1].
    EXPECT_NE(std::string(reply).find("<point1>preset4</point1>"), std::string::npos) << reply;
    NvrConfigParam remove { &request, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_SetConfig(h, NVR_CFG_CRUISE_MAP_DELETE, &remove));
    ASSERT_TRUE(TARVEX_NVR_SetConfig(h, NVR_CFG_CRUISE_MAP_DELETE, &remove));
    // A name already gone is no refusal: a save removes a new map before it writes it.
    EXPECT_NE(std::string(reply).find("<result>0</result>"), std::string::npos);
    // The list query takes just a channel number, not the request record that the map calls use.
    int32_t channel = 1;
    NvrConfigParam list { &channel, reply, sizeof reply };
    ASSERT_TRUE(TARVEX_NVR_GetConfig(h, NVR_CFG_CRUISE_MAP_LIST, &list));
    EXPECT_EQ(std::string(reply).find("patrol"), std::string::npos);
    TARVEX_NVR_Logout(h);
}

TEST_F(SdkPtzTest, SlowDeviceTimesOutWithTheRequestCode)
{
    // Set ahead of the login and the slow command; the last argument replaces any value already in
    // the environment.
    setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "200", 1);
    const TVX_HANDLE h = loginCamera(kPtzCamera, "", false);
    // 1500 ms is far beyond the 200 ms limit, so the library gives up long before the answer
    // comes.
    device(kPtzCamera).setDelay(kov::wire::Operation::Ptz, std::chrono::milliseconds(1500));
    EXPECT_EQ(TARVEX_NET_PTZ(h, command(11, 1, nullptr)), NET_RET_API_TIMEOUT);
    device(kPtzCamera).setDelay(kov::wire::Operation::Ptz, std::chrono::milliseconds(0));
    // The next command gets a code that the slow one cannot return. If the late answer were
    // matched to the wrong request, the result would not be this one.
    device(kPtzCamera).setFailure(kov::wire::Operation::Ptz, NET_RET_SYSTEM_BUSY);
    // The late answer of the slow request is dropped; the next one is its own.
    EXPECT_TRUE(
        eventually([&] { return TARVEX_NET_PTZ(h, command(11, 0, nullptr)) == NET_RET_SYSTEM_BUSY; }));
    TARVEX_NET_Logout(h);
}

} // namespace
