#pragma once

// The fixture of the recorder's channel panes (motion, OSD, PTZ, scheduled recording):
// the recorder pane fixture over one recorder whose channels hold cameras of the models
// the panes tell apart, and the channel pop-up chosen as the operator chooses it.
//
//   channel 0: "Porch", model 6201 (grid record, no camera buzzer)
//   channel 1: "Gate",  model 1030 (grid record)
//   channel 2: "Dock",  model 4500 (rectangle record)
//   channel 3: no camera (model 0)
//   channel 5: "Lane",  model 1030

#include "tests/settings/RecorderPaneFixture.h"

#include <QComboBox>

namespace settingstest {

inline const char* kChannelPaneSet = R"({ "devices": [
    { "kind": "recorder", "name": "Yard_CH", "modelName": "QR4420XB", "address": "127.0.0.1",
      "mac": "0012CC100201", "serial": "SN-NVR-21", "channels": 8,
      "cameras": [
        { "channel": 0, "name": "Porch", "address": "127.0.0.1", "model": 6201 },
        { "channel": 1, "name": "Gate", "address": "127.0.0.1", "model": 1030 },
        { "channel": 2, "name": "Dock", "address": "127.0.0.1", "model": 4500 },
        { "channel": 5, "name": "Lane", "address": "127.0.0.1", "model": 1030 } ] }
] })";

class RecorderChannelPaneFixture : public RecorderPaneFixture {
protected:
    static constexpr int kPorch = 0, kGate = 1, kDock = 2, kEmpty = 3, kLane = 5;

    std::string deviceSet() const override { return kChannelPaneSet; }

    // The recorder, opened once its channels' camera models reached the gateway.
    std::shared_ptr<CDevice> openChannelRecorder()
    {
        auto device = openRecorder();
        EXPECT_TRUE(kovtest::waitUntil([&] {
            for (int channel : { kPorch, kGate, kDock, kLane }) {
                if (!center->abilityOfDevice(device.get(), channel))
                    return false;
            }
            return true;
        }));
        return device;
    }
    template <typename Pane> Pane* openChannelPane(const QString& className)
    {
        return openPaneOn<Pane>(className, openChannelRecorder());
    }

    // The operator chooses `channel` in the pane's channel pop-up; its answers are in.
    static bool choose(SettingViewController* pane, int channel)
    {
        QComboBox* popup = pane->chnBtn();
        if (!popup)
            return false;
        popup->setCurrentIndex(channel);
        emit popup->activated(channel);
        return waitIdle();
    }
    // The channel the pop-up, chn and curChn name (-1 when they differ).
    static int channelShown(const SettingViewController* pane)
    {
        const int index = pane->chnBtn() ? pane->chnBtn()->currentIndex() : -2;
        return index == pane->chn() && index == pane->curChn() ? index : -1;
    }
};

} // namespace settingstest
