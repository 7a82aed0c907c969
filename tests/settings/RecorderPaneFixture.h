#pragma once

// The fixture of every recorder pane suite, beside the camera pane fixture and on the
// same base (offscreen widgets, a temporary home, the in-process simulator on free
// loopback ports, a DispatchCenter of the test's own over the real device library, the
// recording alert presenter and pane host): the recorder panes registered by class name,
// recorders opened as the sheet's opener does (beginConfigDevice before the first fetch),
// and readings of what a simulated recorder was asked. "Nothing sent" is read from the
// simulator's logs: requests() and sent<Record>(code).
//
//     TEST_F(RecorderPaneFixture, SavesTheSwitch)
//     {
//         auto* pane = openPane<NVRRecordSwitchViewController>("NVRRecordSwitchViewController");
//         ASSERT_TRUE(fetched(pane));
//         ...
//         ASSERT_TRUE(saved(pane));
//         EXPECT_EQ(sent<NvrRecordSwitch>(NVR_CFG_RECORD_SWITCH).back().isEnable, 1);
//     }
//
// A suite may give its own device set (deviceSet()); the default one has the three
// recorders below, 8 channels each.

#include "tests/settings/PaneFixtureBase.h"

#include "devsim/model/ConfigSteering.h"
#include "settings/recorder/RecorderSettingPanes.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace settingstest {

// The default recorders, by simulator index.
enum RecorderIndex : size_t {
    kRecorder, // "Back office", model "QR4420XB" (no Wi-Fi channel pane in the sheet)
    kSecondRecorder, // "Warehouse", model "QR2260XC", with a password
    kWifiRecorder, // "Shop", no model name: the sheet offers the Wi-Fi channel pane
};

inline const char* kRecorderPaneSet = R"({ "devices": [
    { "kind": "recorder", "name": "Back office", "modelName": "QR4420XB", "address": "127.0.0.1",
      "mac": "0012CC100001", "serial": "SN-NVR-1", "channels": 8,
      "cameras": [ { "channel": 0, "name": "Door", "address": "127.0.0.1" } ] },
    { "kind": "recorder", "name": "Warehouse", "modelName": "QR2260XC", "address": "127.0.0.1",
      "mac": "0012CC100002", "serial": "SN-NVR-2", "channels": 8,
      "accounts": [ { "user": "admin", "password": "store-pw" } ] },
    { "kind": "recorder", "name": "Shop", "modelName": "", "address": "127.0.0.1",
      "mac": "0012CC100003", "serial": "SN-NVR-3", "channels": 8 }
] })";

class RecorderPaneFixture : public PaneFixtureBase {
protected:
    using ConfigAccess = kov::devsim::ConfigAccess;
    using ConfigReplyEdit = kov::devsim::ConfigReplyEdit;

    std::string deviceSet() const override { return kRecorderPaneSet; }

    void SetUp() override
    {
        PaneFixtureBase::SetUp();
        RecorderSettingPanes::registerClasses();
    }

    // The stored record of recorder `index`, opened as the sheet's opener does.
    std::shared_ptr<CDevice> openRecorder(size_t index = kRecorder) { return openDevice(index); }

    // A pane of class Pane on recorder `index` (opened for it), made by class name as the
    // sheet makes it, hosted by the recording host.
    template <typename Pane> Pane* openPane(const QString& className, size_t index = kRecorder)
    {
        return openPaneOn<Pane>(className, openRecorder(index));
    }

    // A value of the simulated recorder's record of `code` (per channel or alarm type).
    std::string value(int code, const std::string& key, int channel = 0, size_t index = kRecorder)
    {
        return simulated(index).recorderValue(code, channel, key);
    }
    void setValue(
        int code, const std::string& key, const std::string& text, int channel = 0, size_t index = kRecorder)
    {
        simulated(index).setRecorderValue(code, channel, key, text);
    }

    // The inputs of the requests of `code` the recorder answered, as records (zero-filled
    // past a shorter input), in order: reads or writes.
    template <typename Record> std::vector<Record> inputsOf(int code, bool write, size_t index = kRecorder)
    {
        std::vector<Record> records;
        for (const auto& r : simulated(index).configRequests()) {
            if (r.code != code || r.write != write)
                continue;
            Record record {};
            std::memcpy(&record, r.input.data(), std::min(sizeof record, r.input.size()));
            records.push_back(record);
        }
        return records;
    }
    // What the recorder was asked to write with `code`, and the channels (alarm types) it
    // was asked to read.
    template <typename Record> std::vector<Record> sent(int code, size_t index = kRecorder)
    {
        return inputsOf<Record>(code, true, index);
    }
    std::vector<int32_t> readInputs(int code, size_t index = kRecorder)
    {
        return inputsOf<int32_t>(code, false, index);
    }
    // The number of requests of `code` in one direction.
    int countOf(int code, bool write, size_t index = kRecorder)
    {
        int n = 0;
        for (const auto& r : simulated(index).configRequests())
            n += r.code == code && r.write == write ? 1 : 0;
        return n;
    }

    // Steering of one code (`channel`: of one channel or alarm type only).
    void replyResult(int code, ConfigAccess access, const std::string& result,
        std::optional<int> channel = std::nullopt, size_t index = kRecorder)
    {
        ConfigReplyEdit edit;
        edit.result = result;
        simulated(index).editConfigReply(code, access, edit, channel);
    }
    void replyRaw(int code, ConfigAccess access, const std::string& text, size_t index = kRecorder)
    {
        ConfigReplyEdit edit;
        edit.raw = text;
        simulated(index).editConfigReply(code, access, edit);
    }
    void replyValues(int code, ConfigAccess access, kov::devsim::XmlMap values, size_t index = kRecorder)
    {
        ConfigReplyEdit edit;
        edit.values = std::move(values);
        simulated(index).editConfigReply(code, access, edit);
    }
};

} // namespace settingstest
