#pragma once

// The pan-tilt-zoom state of one simulated camera or recorder channel: presets
// (four defaults), cruise maps (two defaults, which cannot be removed) with the
// linger time of each point, the start-up preset and the commands received. Answers the preset commands with
// the documented results. Not thread-safe: its owner locks.

#include "TarvexNetSDK.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kov::devsim {

struct PtzCommandRecord {
    int channel = 0;
    int cmd = 0;
    int param1 = 0;
    int param2 = 0;
    int param3 = 0;
    int param4 = 0;
    std::string name;
};

struct CruiseMap {
    std::string name;
    std::vector<std::string> points;
    // Seconds at each point; a new map starts at 0.
    std::array<int32_t, TVX_CRUISE_MAP_MAX> lingerTimes {};
    bool builtIn = false; // one of the two default maps
};

class PtzState {
public:
    static constexpr size_t kMaxPresets = TVX_PRESET_POINT_MAX;
    static constexpr size_t kMaxCruiseMaps = TVX_CRUISE_MAP_MAX;
    static constexpr size_t kDefaultPresets = 4;

    PtzState();

    // Applies a command and returns the result code the device answers.
    // `presetsChanged` tells the caller to send a preset change event.
    int apply(const PtzCommandRecord& command, bool& presetsChanged);

    const std::vector<std::string>& presets() const { return m_presets; }
    const std::vector<CruiseMap>& cruiseMaps() const { return m_cruiseMaps; }
    std::vector<CruiseMap>& cruiseMaps() { return m_cruiseMaps; }
    // The map of that name; null without one.
    CruiseMap* cruiseMap(const std::string& name);
    const CruiseMap* cruiseMap(const std::string& name) const;
    bool hasPreset(const std::string& name) const;
    void setStartupPreset(const std::string& name) { m_startupPreset = name; }
    const std::string& startupPreset() const { return m_startupPreset; }
    const std::string& currentPreset() const { return m_currentPreset; }
    const std::string& runningCruise() const { return m_runningCruise; }

    PresetPointChange presetChange() const;
    CruiseMapChange cruiseChange() const;

private:
    std::vector<std::string> m_presets;
    std::vector<CruiseMap> m_cruiseMaps;
    std::string m_startupPreset;
    std::string m_currentPreset;
    std::string m_runningCruise;
};

} // namespace kov::devsim
