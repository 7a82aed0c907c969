#include "liveview/PTZListReaderPane.h"

#include "core/model/CDevice.h"
#include "core/model/Channel.h"

#include <algorithm>

void PTZListReaderPane::setChannelInfo(std::shared_ptr<Channel> channel)
{
    SettingViewController::setChannelInfo(std::move(channel));
}

void PTZListReaderPane::setDevice(std::shared_ptr<CDevice> device)
{
    SettingViewController::setDevice(std::move(device));
}

void PTZListReaderPane::setFetchPresetPtsCompleteHandle(Completion completion)
{
    m_completion = std::move(completion);
}

void PTZListReaderPane::fetchPresetPointAndCruiseMapList()
{
    const std::shared_ptr<Channel> channel = channelInfo();
    const int index = channel ? channel->logicId : 0;
    const auto deliver = [this](bool success, const Lists& lists) {
        // The completion may replace this reader (its owner lets it go): it runs from a copy.
        const Completion completion = m_completion;
        if (completion)
            completion(this, success, lists.presets, lists.cruiseMaps);
    };
    fetchWith<Lists>(
        [read = listRead(), index](const RequestContext& context) -> std::optional<Lists> {
            Lists lists;
            if (!read || !read(context.center, context.device, index, lists))
                return std::nullopt;
            return lists;
        },
        [deliver](Lists& lists) { deliver(true, lists); }, [deliver] { deliver(false, Lists {}); });
}

QStringList PTZListReaderPane::presetNames(const PresetPointList& list)
{
    QStringList names;
    const int count = std::clamp(int(list.pointCnt), 0, int(PTZ_PRESET_MAX));
    for (int i = 0; i < count; ++i)
        names.append(safetyText(list.pointName[i]));
    return names;
}

QStringList PTZListReaderPane::cruiseMapNames(const CruiseMapList& list)
{
    QStringList names;
    const int count = std::clamp(int(list.cruiseMapCnt), 0, int(PTZ_CRUISE_MAP_MAX));
    for (int i = 0; i < count; ++i)
        names.append(safetyText(list.cruiseMapName[i]));
    return names;
}
