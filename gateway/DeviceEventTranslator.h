#pragma once

// Turns the device library's events into the gateway's notifications: online and connection changes,
// channel alarms with their debounce window and hold time, recorder channel states and capabilities,
// picture, IR, mirror, power-frequency, WDR, preset and cruise changes, PC-audio alarms and download
// progress.
//
// Threads: the event entry points run on the library's threads; they copy what they need of the event
// record before returning and queue the rest on the device's queue, where the masks change and the
// notifications are posted (download progress alone is posted on the library's thread). Timings go
// through the gateway's clock. Channel indexes and counts in events are outside input: indexes outside
// 0..31 or past the device's channels are ignored, counts are clamped, texts read within their fields.

#include "sdk/include/TarvexNetSDK.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

class DeviceNode;
class DispatchCenter;

class DeviceEventTranslator {
public:
    static constexpr std::chrono::milliseconds kAlarmDebounce { 1000 };
    static constexpr std::chrono::milliseconds kAlarmHold { 120000 };

    explicit DeviceEventTranslator(DispatchCenter& center);

    void ipcReceivedEvent(const NetEvent* event, int deviceId);
    void nvrReceivedEvent(const NvrEvent* event, int deviceId);

    // The posting family: copies the payload now, posts on the device's queue.
    void onDeviceImageParamChangeWithId(long deviceId, const ImageParam* imgParam);
    void onDeviceMirrorFlipChangeWithId(long deviceId, const MirrorFlipConfig* mirrorFlip);
    void onDevicePowerFrequencyChangeWithId(long deviceId, const PowerFrequency* powerFrequency);
    void onDeviceIRCutStateChangeWithId(long deviceId, const IRCutState* ircurState);
    void onDeviceCruiseMapChangeWithId(long deviceId, const CruiseMapChange* cruiseMap);
    void onDevicePresetPtChangeWithId(long deviceId, const PresetPointChange* presetPoint);
    void onWdrChange(long deviceId, const tagWdrValue* wdrState);
    void onDevicePCAudioAlarmWithId(long deviceId, const PCAudioAlarmParam* param);
    void onNvrImageSettingChangeWithDevId(long deviceId, const NvrImageSetting* image);
    void onNvrIRChangeWithDevId(long deviceId, const NvrIRState* infradState);

    // Queues setOnline on the device's queue.
    void onConnectionChangeWithDevId(long deviceId, int state);
    // Camera alarm: the alarm path for channel 0.
    void onDeviceAlarmAppearWithId(long deviceId);
    // Recorder alarm: the alarm path for every channel set in either mask, in ascending order.
    void onChannelAlarmAppearWithDevId(long deviceId, const NvrChannelAlarm* alarmState);
    // The alarm path and its debounce test; on the device's queue.
    void onDevice(long deviceId, int channel, const std::shared_ptr<DeviceNode>& node);
    bool verifyChannel(int channel, const std::shared_ptr<DeviceNode>& node);
    // Recorder channel states.
    void onChannelEnableChangeWithDevId(long deviceId, const ConnectConfigList* videoCompatible);
    // The first of the first `count` entries (at most 32) whose channel index is `channel`, or nullptr.
    static const ConnectConfig* getConnectConfigByChannel(
        const ConnectConfig* configs, int count, int channel);
    // Recorder channel capabilities, cached on the node.
    void onChannelAbilityChangeWithDevId(long deviceId, const NvrChannelAbility* nvrAbility);
    // Diagnostic lines only.
    void onNvrCruiseChange(int deviceId, const NvrCruiseChange* curise);
    void onNvrPresetChange(int deviceId, const NvrPresetChange* preset);
    // Posts download progress on the calling thread.
    void onDownloadProgress(int deviceId, const NvrDownloadProgress* progress);

private:
    void postPayload(long deviceId, const void* payload, int length, const QString& name, const QString& key,
        bool withChannelZero = false);
    void applyChannelStates(DeviceNode& node, const ConnectConfigList& list);
    void announceChannel(DeviceNode& node, int channel, int state);

    DispatchCenter& m_center;
};
