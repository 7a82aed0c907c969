// The simulated camera's records that the encoding and PTZ panes rely on: the encoder's
// StreamInfo from the device set (its own model or the capability model), and what a
// real camera refuses by model and by value.

#include "devsim/model/CameraConfigStore.h"
#include "devsim/model/DeviceSetReader.h"

#include "TarvexNetSDK.h"

#include <gtest/gtest.h>

#include <cstring>

using kov::devsim::CameraConfigStore;
using kov::devsim::DeviceSetReader;
using kov::devsim::PtzState;

namespace {

// Wraps the JSON of one camera in a device set and passes it through DeviceSetReader, so the store
// starts from a profile as the reader builds it. A function that returns a value cannot use
// ASSERT, so text the reader refuses is recorded as a failure and an empty profile is used to
// carry on.
CameraConfigStore storeOf(const std::string& camera)
{
    std::string error;
    const auto set = DeviceSetReader::readText(R"({"devices":[)" + camera + "]}", error);
    EXPECT_TRUE(set) << error;
    return CameraConfigStore(set ? set->devices.at(0) : kov::devsim::DeviceProfile {});
}

// Copies the object's memory byte for byte into a string, the form in which the store takes and
// returns its slots. This suits only plain records without pointers or owned memory.
template <typename T> std::string bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The request has two slots, a scratch buffer of 1520 bytes and 8 bytes for the record. The
// scratch buffer is filled with x so that a change to it would show.
StreamInfo readStreamInfo(CameraConfigStore& store)
{
    PtzState ptz;
    std::vector<std::string> answer;
    EXPECT_TRUE(
        store.read(NET_CFG_STREAM_INFO, { std::string(1520, 'x'), std::string(8, '\0') }, answer, ptz));
    StreamInfo info {};
    EXPECT_EQ(answer.size(), 2u);
    // EXPECT does not end the function, so the size is tested again before the answer is indexed.
    if (answer.size() == 2) {
        EXPECT_EQ(answer[0], std::string(1520, 'x')); // the scratch buffer comes back as it went
        // The copy takes no more than either side holds; a short answer leaves the rest of `info`
        // at zero.
        std::memcpy(&info, answer[1].data(), std::min(sizeof info, answer[1].size()));
    }
    return info;
}

TEST(CameraConfigStoreTest, TheStreamInfoComesFromTheDeviceSetAndFollowsItsRecord)
{
    // The two model numbers differ on purpose: 5120 in the result shows that streamInfoModel wins
    // over the capability model 5500.
    CameraConfigStore own = storeOf(
        R"({"kind":"camera","name":"a","model":5500,"streamInfoModel":5120,"capabilities":{"sensor":8}})");
    StreamInfo info = readStreamInfo(own);
    EXPECT_EQ(info.sensorType, 8);
    EXPECT_EQ(info.model, 5120);
    // Without streamInfoModel the capability model 1120 is used, and without a sensor entry the
    // type is 0.
    CameraConfigStore same = storeOf(R"({"kind":"camera","name":"b","model":1120})");
    info = readStreamInfo(same);
    EXPECT_EQ(info.sensorType, 0);
    EXPECT_EQ(info.model, 1120);
    // Steered like every other record.
    same.setRecord(NET_CFG_STREAM_INFO, { 11, 0, 0, 0, 0x20, 0x1c, 0, 0 });
    // The eight bytes are two 32-bit integers with the low byte first: 11 is the sensor type, and
    // 0x20, 0x1c make 0x1c20, which is 7200.
    info = readStreamInfo(same);
    EXPECT_EQ(info.sensorType, 11);
    EXPECT_EQ(info.model, 7200);
}

TEST(CameraConfigStoreTest, WhatARealCameraRefuses)
{
    // Only the index and the GOP vary. The other fields keep values that are accepted, so a
    // refusal comes from one of these two.
    const auto param = [](int index, int gop) {
        return bytes(VideoStreamParam { index, 0, 2097152, 25, gop, 1 });
    };
    // The values sit next to the limits: index 4 is refused and 3 accepted, a GOP or loop count of
    // 101 refused and 100 accepted, speed 5 refused and 4 accepted. Rules that depend on the model
    // are tried on both sides too, such as 6203 and 6204 for the sub stream.
    const struct {
        const char* what;
        int model;
        int code;
        // The direction matters: a speed is judged only when it is written, so a read whose slot
        // holds 9 goes through although writing 5 is refused.
        bool write;
        std::string record;
        bool refused;
    } cases[] = {
        { "sub stream of a one-stream model", 6201, NET_CFG_SUB_STREAM_PARAM, false, std::string(), true },
        { "sub index of a one-stream model", 6203, NET_CFG_SUB_STREAM_TYPE, true, bytes(int32_t(0)), true },
        { "main stream of a one-stream model", 6200, NET_CFG_MAIN_STREAM_PARAM, false, std::string(), false },
        { "sub stream of model 6204", 6204, NET_CFG_SUB_STREAM_TYPE, false, std::string(), false },
        { "night vision on 5001", 5001, NET_CFG_NIGHT_VISION, false, std::string(), true },
        { "night vision on 7999", 7999, NET_CFG_NIGHT_VISION, true, bytes(int32_t(1)), true },
        { "night vision on 6000", 6000, NET_CFG_NIGHT_VISION, false, std::string(), false },
        { "configuration index 4", 1120, NET_CFG_MAIN_STREAM_PARAM, true, param(4, 50), true },
        { "configuration index -1", 1120, NET_CFG_SUB_STREAM_PARAM, true, param(-1, 50), true },
        { "active index 4", 1120, NET_CFG_MAIN_STREAM_TYPE, true, bytes(int32_t(4)), true },
        { "active index 3", 1120, NET_CFG_SUB_STREAM_TYPE, true, bytes(int32_t(3)), false },
        { "GOP 9", 1120, NET_CFG_MAIN_STREAM_PARAM, true, param(0, 9), true },
        { "GOP 101", 1120, NET_CFG_MAIN_STREAM_PARAM, true, param(0, 101), true },
        { "GOP 10 and 100", 1120, NET_CFG_MAIN_STREAM_PARAM, true, param(3, 100), false },
        { "speed 5", 1120, NET_CFG_PTZ_SPEED, true, bytes(int32_t(5)), true },
        { "speed -1", 1120, NET_CFG_PTZ_SPEED, true, bytes(int32_t(-1)), true },
        { "speed 4", 1120, NET_CFG_PTZ_SPEED, true, bytes(int32_t(4)), false },
        { "speed read", 1120, NET_CFG_PTZ_SPEED, false, bytes(int32_t(9)), false },
        { "cruise mode 2", 1120, NET_CFG_CRUISE_CTRL_MODE, true, bytes(int32_t(2)), true },
        { "cruise mode 1", 1120, NET_CFG_CRUISE_CTRL_MODE, true, bytes(int32_t(1)), false },
        { "cruise time item 6", 1120, NET_CFG_CRUISE_TIME, true, bytes(int32_t(6)), true },
        { "cruise time item 5", 1120, NET_CFG_CRUISE_TIME, true, bytes(int32_t(5)), false },
        { "custom time 10081", 1120, NET_CFG_CRUISE_TIME_CUSTOMED, true,
            bytes(CruiseTimeCustomed { 10081, 1 }), true },
        { "custom time 10080", 1120, NET_CFG_CRUISE_TIME_CUSTOMED, true,
            bytes(CruiseTimeCustomed { 10080, 1 }), false },
        { "start-up mode 4", 1120, NET_CFG_PTZ_SELFTEST_MODE, true, bytes(int32_t(4)), true },
        { "start-up mode -1", 1120, NET_CFG_PTZ_SELFTEST_MODE, true, bytes(int32_t(-1)), true },
        { "start-up mode 3", 1120, NET_CFG_PTZ_SELFTEST_MODE, true, bytes(int32_t(3)), false },
        { "loops 0", 1120, NET_CFG_CRUISE_LOOP_COUNT, true, bytes(int32_t(0)), true },
        { "loops 101", 1120, NET_CFG_CRUISE_LOOP_COUNT, true, bytes(int32_t(101)), true },
        { "loops 100", 1120, NET_CFG_CRUISE_LOOP_COUNT, true, bytes(int32_t(100)), false },
    };
    for (const auto& c : cases) {
        // The rows share the lines below, so this puts the row's name into a failure message.
        SCOPED_TRACE(c.what);
        // The model comes from the JSON the store is built from, so each row needs its own store.
        const CameraConfigStore store
            = storeOf(R"({"kind":"camera","name":"c","model":)" + std::to_string(c.model) + "}");
        // An empty status means the request may go on. The store is const and write() is not
        // called, so accepted write rows are judged but not carried out.
        const auto status = store.refusal(c.code, c.write, { c.record });
        EXPECT_EQ(status.has_value(), c.refused);
    }
}

// Works for any record with a cruiseMapName array. The record starts as zeros and the last byte is
// never written, so the name stays terminated even when it is cut short.
template <typename Record> Record named(const char* name)
{
    Record r {};
    std::strncpy(r.cruiseMapName, name, sizeof r.cruiseMapName - 1);
    return r;
}

TEST(CameraConfigStoreTest, CruiseMapsKeepTheirOwnLingerTimesAndTheDefaultsStay)
{
    CameraConfigStore store = storeOf(R"({"kind":"camera","name":"p","model":1120})");
    PtzState ptz;
    std::vector<std::string> answer;
    std::vector<kov::devsim::DeviceEvent> events;
    // Returns the eight times of a map, or the single value -1 when the request is refused, which
    // cannot be mistaken for a real list.
    const auto times = [&](const char* map) -> std::vector<int32_t> {
        // The refusal is asked for first and is no test failure, because an unknown map is one of
        // the cases tried below. Only after it must read() succeed.
        if (CameraConfigStore::ptzRefusal(
                NET_CFG_CRUISE_LINGER_TIME, false, { bytes(named<TvxCruisePrePointLingerTime>(map)) }, ptz))
            return { -1 };
        EXPECT_TRUE(store.read(
            NET_CFG_CRUISE_LINGER_TIME, { bytes(named<TvxCruisePrePointLingerTime>(map)) }, answer, ptz));
        TvxCruisePrePointLingerTime t {};
        std::memcpy(&t, answer.at(0).data(), std::min(sizeof t, answer.at(0).size()));
        return std::vector<int32_t>(std::begin(t.time), std::end(t.time));
    };
    // Writes `first` and `first` + 1 as the first two times and 0 for the rest. It calls write()
    // without asking ptzRefusal, so the false for an unknown map comes from write() itself.
    const auto setTimes = [&](const char* map, int32_t first) {
        auto t = named<TvxCruisePrePointLingerTime>(map);
        t.time[0] = first;
        t.time[1] = first + 1;
        return store.write(NET_CFG_CRUISE_LINGER_TIME, { bytes(t) }, answer, ptz, events);
    };
    // Only two point names are filled in; the others stay empty from named() and do not become
    // points of the map.
    const auto saveMap = [&](const char* map) {
        auto info = named<TvxCruiseMapInfo>(map);
        std::strcpy(info.pointName[0], "preset1");
        std::strcpy(info.pointName[1], "preset3");
        return store.write(NET_CFG_CRUISE_MAP_SET, { bytes(info) }, answer, ptz, events);
    };
    const std::vector<int32_t> zero(8, 0);

    // This works without saving a map first, because a new PtzState already holds cruise1 and
    // cruise2.
    ASSERT_TRUE(setTimes("cruise1", 10));
    EXPECT_EQ(times("cruise1")[0], 10);
    // Times belong to one map, so setting those of cruise1 must not reach cruise2.
    EXPECT_EQ(times("cruise2"), zero);
    EXPECT_EQ(times("nowhere"), std::vector<int32_t> { -1 });
    EXPECT_FALSE(setTimes("nowhere", 5));
    // A new map starts at 0; saving it again keeps its times; removing it drops them.
    ASSERT_TRUE(saveMap("patrol"));
    EXPECT_EQ(times("patrol"), zero);
    ASSERT_TRUE(setTimes("patrol", 30));
    ASSERT_TRUE(saveMap("patrol"));
    // Index 1 holds 30 + 1, so the second save has not reset the times.
    EXPECT_EQ(times("patrol")[1], 31);
    const auto remove = [&](const char* map) {
        // The slot is the whole fixed-size field, zeros included, so the string is built with an
        // explicit length and does not end at the first zero.
        char name[NET_CFG_PRESET_NAME_LEN] = {};
        std::strncpy(name, map, sizeof name - 1);
        const std::vector<std::string> slots { std::string(name, sizeof name) };
        // write() runs only if ptzRefusal has no objection, the order the start-up preset test
        // follows too. A refused removal therefore leaves the state as it was for the next check.
        return !CameraConfigStore::ptzRefusal(NET_CFG_CRUISE_MAP_DELETE, true, slots, ptz)
            && store.write(NET_CFG_CRUISE_MAP_DELETE, slots, answer, ptz, events);
    };
    EXPECT_TRUE(remove("patrol"));
    ASSERT_TRUE(saveMap("patrol"));
    // The map was saved again under the same name, so zeros here show that 30 and 31 went with the
    // removed one.
    EXPECT_EQ(times("patrol"), zero);
    // The two default maps stay, saved again or not.
    ASSERT_TRUE(saveMap("cruise2"));
    EXPECT_FALSE(remove("cruise1"));
    EXPECT_FALSE(remove("cruise2"));
    EXPECT_FALSE(remove("nowhere"));
    // The three are the two defaults and the patrol map saved last. cruise2 keeps its place at
    // index 1 but has the points of its new save.
    ASSERT_EQ(ptz.cruiseMaps().size(), 3u);
    EXPECT_EQ(ptz.cruiseMaps()[1].points, (std::vector<std::string> { "preset1", "preset3" }));
}

TEST(CameraConfigStoreTest, TheStartUpPresetIsOneOfThePresets)
{
    CameraConfigStore store = storeOf(R"({"kind":"camera","name":"p","model":1120})");
    PtzState ptz;
    std::vector<std::string> answer;
    std::vector<kov::devsim::DeviceEvent> events;
    // The passes share one state and their order matters: preset3 is accepted first, so the two
    // refused names have something to leave unchanged.
    for (const auto& [name, taken] :
        { std::pair { "preset3", true }, { "elsewhere", false }, { "", false } }) {
        SCOPED_TRACE(name);
        char field[NET_CFG_PRESET_NAME_LEN] = {};
        std::strncpy(field, name, sizeof field - 1);
        const std::vector<std::string> slots { std::string(field, sizeof field) };
        // Either step may turn the name down, so the test fixes the outcome and not which of the
        // two refuses.
        const bool written = !CameraConfigStore::ptzRefusal(NET_CFG_PTZ_SELFTEST_PRESET, true, slots, ptz)
            && store.write(NET_CFG_PTZ_SELFTEST_PRESET, slots, answer, ptz, events);
        EXPECT_EQ(written, taken);
        // Checked after the refused names as well, since neither of them may replace or clear the
        // preset already chosen.
        EXPECT_EQ(ptz.startupPreset(), "preset3");
    }
}

} // namespace
