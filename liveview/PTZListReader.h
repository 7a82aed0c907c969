#pragma once

// The reader of a PTZ channel's preset list and cruise-map list that the live view's
// PTZ panel uses without a settings sheet. Readers are settings panes made by class
// name from SettingPaneRegistry: "PTZCruiseViewController" for a camera,
// "NVRPTZCruiseViewController" for a recorder channel (registerLiveViewClasses gives
// both names a reader with only the list read; the full panes replace them).
//
// The target is set first (the channel and its device), then the completion, then
// fetchPresetPointAndCruiseMapList(): the device is read off the main thread, both
// records cleared first, stopping at the first failed read; the completion then runs
// once on the main thread with the reader, success, and the two records (counts are
// the device's: a user of the names caps them). A reader that goes before its read
// came back calls nothing. Main thread.

#include "sdk/include/TarvexNetSDK.h"

#include <functional>
#include <memory>

class CDevice;
class Channel;
class DispatchCenter;

class PTZListReader {
public:
    using Completion = std::function<void(PTZListReader* reader, bool success, const PresetPointList& presets,
        const CruiseMapList& cruiseMaps)>;

    virtual ~PTZListReader() = default;

    virtual void setChannelInfo(std::shared_ptr<Channel> channel) = 0;
    virtual void setDevice(std::shared_ptr<CDevice> device) = 0;
    virtual void setFetchPresetPtsCompleteHandle(Completion completion) = 0;
    virtual void fetchPresetPointAndCruiseMapList() = 0;
};
