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

CameraConfigStore storeOf(const std::string& camera)
{
    std::string error;
    const auto set = DeviceSetReader::readText(R"({"devices":[)" + camera + "]}", error);
    EXPECT_TRUE(set) << error;
    return CameraConfigStore(set ? set->devices.at(0) : kov::devsim::DeviceProfile {});
}

template <typename T> std::string bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

StreamInfo readStreamInfo(CameraConfigStore& store)
{
    PtzState ptz;
    std::vector<std::string> answer;
    EXPECT_TRUE(
        store.read(NET_CFG_STREAM_INFO, { std::string(1520, 'x'), std::string(8, '\0') }, answer, ptz));
    StreamInfo info {};
    EXPECT_EQ(answer.size(), 2u);
    if (answer.size() == 2) {
        EXPECT_EQ(answer[0], std::string(1520, 'x')); // the scratch buffer comes back as it went
        std::memcpy(&info, answer[1].data(), std::min(sizeof info, answer[1].size()));
    }
    return info;
}

TEST(CameraConfigStoreTest, TheStreamInfoComesFromTheDeviceSetAndFollowsItsRecord)
{
    CameraConfigStore own = storeOf(
        R"({"kind":"camera","name":"a","model":5500,"streamInfoModel":5120,"capabilities":{"sensor":8}})");
    StreamInfo info = readStreamInfo(own);
    EXPECT_EQ(info.sensorType, 8);
    EXPECT_EQ(info.model, 5120);
    CameraConfigStore same = storeOf(R"({"kind":"camera","name":"b","model":1120})");
    info = readStreamInfo(same);
    EXPECT_EQ(info.sensorType, 0);
    EXPECT_EQ(info.model, 1120);
    // Steered like every other record.
    same.setRecord(NET_CFG_STREAM_INFO, { 11, 0, 0, 0, 0x20, 0x1c, 0, 0 });
    info = readStreamInfo(same);
    EXPECT_EQ(info.sensorType, 11);
    EXPECT_EQ(info.model, 7200);
}

TEST(CameraConfigStoreTest, WhatARealCameraRefuses)
{
    const auto param = [](int index, int gop) {
        return bytes(VideoStreamParam { index, 0, 2097152, 25, gop, 1 });
    };
    const struct {
        const char* what;
        int model;
        int code;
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CameraConfigStore store
            = storeOf(R"({"kind":"camera","name":"c","model":)" + std::to_string(c.model) + "}");
        const auto status = store.refusal(c.code, c.write, { c.record });
        EXPECT_EQ(status.has_value(), c.refused);
    }
}

} // namespace
