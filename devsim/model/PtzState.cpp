/*
 * Applies preset, cruise and motion commands to the state of one channel and builds the change
 * records that list its preset and map names. apply() checks a command against the stored names,
 * changes the state if it is accepted and returns the result code. When it reports changed
 * presets, presetChange() gives the new list for the event.
 */
#include "devsim/model/PtzState.h"

#include <algorithm>
#include <cstring>

namespace kov::devsim {

namespace {

    bool isMotionCode(int cmd) { return (cmd >= 2 && cmd <= 7) || (cmd >= 11 && cmd <= 19); }

    void copyName(char* out, size_t width, const std::string& name)
    {
        // Clearing the field first and copying at most `width - 1` bytes keeps the name
        // NUL-terminated and the rest of the field zero.
        std::memset(out, 0, width);
        std::memcpy(out, name.data(), std::min(width - 1, name.size()));
    }

} // namespace

PtzState::PtzState()
    : m_presets { "preset1", "preset2", "preset3", "preset4" }
    , m_cruiseMaps { CruiseMap { "cruise1", { "preset1", "preset2" }, {}, true },
        CruiseMap { "cruise2", { "preset3", "preset4" }, {}, true } }
{
}

CruiseMap* PtzState::cruiseMap(const std::string& name)
{
    const auto it = std::find_if(
        m_cruiseMaps.begin(), m_cruiseMaps.end(), [&](const CruiseMap& m) { return m.name == name; });
    return it == m_cruiseMaps.end() ? nullptr : &*it;
}

const CruiseMap* PtzState::cruiseMap(const std::string& name) const
{
    // The cast is harmless because the other overload searches without changing anything.
    return const_cast<PtzState*>(this)->cruiseMap(name);
}

bool PtzState::hasPreset(const std::string& name) const
{
    return std::find(m_presets.begin(), m_presets.end(), name) != m_presets.end();
}

int PtzState::apply(const PtzCommandRecord& command, bool& presetsChanged)
{
    presetsChanged = false;
    // Looked up once for the preset commands; push_back and erase invalidate it, so it is not used
    // after them.
    const auto found = std::find(m_presets.begin(), m_presets.end(), command.name);
    switch (command.cmd) {
    case PTZ_CMD_ADD_PRESET:
        // A name of exactly TVX_PTZ_NAME_LEN bytes is refused too, as its terminator would not fit
        // the change record.
        if (command.name.empty() || command.name.size() >= TVX_PTZ_NAME_LEN)
            return PTZ_PRESET_PARAM_ERROR;
        if (found != m_presets.end())
            return PTZ_PRESET_EXISTS;
        if (m_presets.size() >= kMaxPresets)
            return PTZ_PRESET_PARAM_ERROR;
        m_presets.push_back(command.name);
        presetsChanged = true;
        return PTZ_PRESET_OK;
    case PTZ_CMD_DEL_PRESET:
        if (found == m_presets.end())
            return PTZ_PRESET_NOT_EXIST;
        // The start-up preset must be replaced through setStartupPreset() before it can be
        // deleted.
        if (*found == m_startupPreset)
            return PTZ_PRESET_STARTUP;
        m_presets.erase(found);
        presetsChanged = true;
        return PTZ_PRESET_OK;
    case PTZ_CMD_GOTO_PRESET:
        if (found == m_presets.end())
            return PTZ_PRESET_NOT_EXIST;
        m_currentPreset = command.name;
        return PTZ_PRESET_OK;
    case PTZ_CMD_START_CRUISE: {
        const auto map = std::find_if(m_cruiseMaps.begin(), m_cruiseMaps.end(),
            [&](const CruiseMap& m) { return m.name == command.name; });
        if (map == m_cruiseMaps.end())
            return PTZ_PRESET_NOT_EXIST;
        m_runningCruise = command.name;
        return PTZ_PRESET_OK;
    }
    case PTZ_CMD_STOP_CRUISE:
        m_runningCruise.clear();
        return PTZ_PRESET_OK;
    default:
        // Motion codes are acknowledged without changing any state.
        return isMotionCode(command.cmd) ? PTZ_PRESET_OK : PTZ_PRESET_PARAM_ERROR;
    }
}

PresetPointChange PtzState::presetChange() const
{
    PresetPointChange change {};
    // Needs no cap, because apply() refuses to add beyond kMaxPresets.
    change.count = int32_t(m_presets.size());
    for (size_t i = 0; i < m_presets.size() && i < kMaxPresets; ++i)
        copyName(change.presetName[i], TVX_PTZ_NAME_LEN, m_presets[i]);
    return change;
}

CruiseMapChange PtzState::cruiseChange() const
{
    CruiseMapChange change {};
    // Capped here because callers can alter the map list through the mutable cruiseMaps().
    change.count = int32_t(std::min(m_cruiseMaps.size(), kMaxCruiseMaps));
    for (size_t i = 0; i < m_cruiseMaps.size() && i < kMaxCruiseMaps; ++i)
        copyName(change.mapName[i], TVX_PTZ_NAME_LEN, m_cruiseMaps[i].name);
    return change;
}

} // namespace kov::devsim
