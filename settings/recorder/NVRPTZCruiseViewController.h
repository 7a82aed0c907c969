#pragma once

// The recorder's PTZ cruise pane for the camera on one recorder channel, and the live
// view's preset and cruise-map list reader for recorder channels. It keeps the camera
// cruise pane's map editor and replaces its requests with the recorder's XML codes: the
// preset list (NVR_CFG_PRESET_POINT_LIST), the cruise-map list (NVR_CFG_CRUISE_MAP_LIST),
// a map's points (NVR_CFG_CRUISE_MAP_INFO) and its removal (NVR_CFG_CRUISE_MAP_DELETE). A
// recorder channel has no cruise mode and no linger times: only the map area shows.
//
// The list read addresses the channel of the Channel it was given (the number after the
// last "_CH" of its name, 1..channel count; another name fails the read without a
// request), or in the settings sheet the channel chosen in the pane's pop-up. A save
// removes the map and writes it anew (a second write when the first fails after the
// removal), a removal removes it; after either the lists are read again, since the
// recorder announces no change. A channel without maps reads no details. Main thread.

#include "settings/camera/PTZCruiseViewController.h"
#include "settings/recorder/RecorderChannel.h"
#include "settings/recorder/RecorderReply.h"

#include <optional>

class NVRPTZCruiseViewController : public PTZCruiseViewController {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "巡航轨迹设置";
    static constexpr const char* kDetailsFailed = "获取巡航轨迹设置失败!";
    static constexpr const char* kSaveFailed = "保存巡航路径失败!";
    static constexpr const char* kRemoveFailed = "移除巡航路径失败!";

    explicit NVRPTZCruiseViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // kTitle, not looked up
    void push() override { }
    bool enableCruiseModeOption() const override { return false; }
    bool enableCruiseMapPrepointLingerTime() const override { return false; }
    void fetchCruiseMode() override { }
    void fetchPresetPointAndCruiseMapList() override;
    void fetchCruiseInfo(const QString& name) override;
    void performSaveCruiseMap(const QString& name) override;
    void performRemoveCruiseMap(const QString& name) override;

    // The 0-based channel a recorder channel's name gives: the number after its last
    // "_CH", minus one; nothing when there is none or it lies outside 1..channelCount.
    static std::optional<int> getChannelFromObjectChannel(const Channel& channel, int channelCount);
    // Fills the record of `code` (NVR_CFG_CRUISE_MAP_LIST: CruiseMapList,
    // NVR_CFG_PRESET_POINT_LIST: PresetPointList, NVR_CFG_CRUISE_MAP_INFO:
    // NvrCruiseMapRequest) from a reply; false when its "result" is not 0. Counts are
    // clamped to the record's slots; a name that is not ASCII or does not fit stays empty.
    static bool getConfig(void* record, int code, const RecorderReply& reply);

protected:
    void loadView() override;

private:
    struct Lists;
    // The two lists of `channel`: presets (34), then maps (31).
    static std::optional<Lists> readLists(const RequestContext& context, int channel);
    // The sheet's list read of the channel chosen: shown, or back to the channel shown.
    void readListsOfChosenChannel();
    NvrCruiseMapRequest requestFor(const QString& name) const;

    RecorderChannel m_channel;
};
