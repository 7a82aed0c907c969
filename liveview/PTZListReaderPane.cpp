/*
 * Fetches a channel's preset and cruise-map records in one background read and hands the outcome
 * first to the list widgets, then to the completion. The subclass supplies the device-specific
 * read as a plain function pointer, captured by value with the channel index, so the read never
 * touches the pane. The widgets exist only once loadView() has run, and a completion takes part
 * only if it is set before the answer arrives.
 */
#include "liveview/PTZListReaderPane.h"

#include "core/model/CDevice.h"
#include "core/model/Channel.h"

#include "platform/foundation/Localization.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

void PTZListReaderPane::setChannelInfo(std::shared_ptr<Channel> channel)
{
    // The qualified call matters: an unqualified one would come straight back to this override and
    // recurse without end.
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
    // The live view names the channel; in the settings sheet it is the popup's.
    const std::shared_ptr<Channel> channel = channelInfo();
    // A channel that was set wins over the popup, so the pane can fetch without its layout. The
    // index is settled here, before the read leaves the calling thread.
    const int index = channel ? channel->logicId : curChn();
    const auto deliver = [this](bool success, const Lists& lists) {
        show(success, lists);
        // The completion may replace this reader (its owner lets it go): it runs from a copy.
        const Completion completion = m_completion;
        // The completion comes last because it may let the pane go; no member may be used after
        // it.
        if (completion)
            completion(this, success, lists.presets, lists.cruiseMaps);
    };
    fetchWith<Lists>(
        [read = listRead(), index](const RequestContext& context) -> std::optional<Lists> {
            Lists lists;
            // There is no half result: if the cruise maps fail after the presets were read, the
            // presets are discarded and the failure path delivers zeroed records.
            if (!read || !read(context.center, context.device, index, lists))
                return std::nullopt;
            return lists;
        },
        [deliver](Lists& lists) { deliver(true, lists); }, [deliver] { deliver(false, Lists {}); });
}

QStringList PTZListReaderPane::presetNames(const PresetPointList& list)
{
    QStringList names;
    // The device's count is clamped before it bounds the loop: -3 gives no names, and
    // PTZ_PRESET_MAX + 5 gives PTZ_PRESET_MAX of them.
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

void PTZListReaderPane::fetch() { fetchPresetPointAndCruiseMapList(); }

void PTZListReaderPane::loadView()
{
    auto* layout = new QGridLayout(this);
    auto* channelLabel = new QLabel(KOVLocalizedString(QStringLiteral("Channel")), this);
    auto* channelPopup = new QComboBox(this);
    setChnLabel(channelLabel);
    setChnBtn(channelPopup);
    layout->addWidget(channelLabel, 0, 0);
    layout->addWidget(channelPopup, 0, 1);
    m_presetList = new QListWidget(this);
    m_presetList->setObjectName(QStringLiteral("presetList"));
    m_cruiseMapList = new QListWidget(this);
    m_cruiseMapList->setObjectName(QStringLiteral("cruiseMapList"));
    layout->addWidget(
        new QLabel(KOVLocalizedString(QStringLiteral("VideoMonitoring_Preset_List")), this), 1, 0);
    layout->addWidget(
        new QLabel(KOVLocalizedString(QStringLiteral("VideoMonitoring_Cruise_List")), this), 1, 1);
    layout->addWidget(m_presetList, 2, 0);
    layout->addWidget(m_cruiseMapList, 2, 1);
}

void PTZListReaderPane::show(bool success, const Lists& lists)
{
    // Without a layout there is nothing to fill, and the completion still runs after this return.
    if (!m_presetList || !m_cruiseMapList)
        return;
    if (!success) {
        // In the sheet a failed read says so; the lists keep what they showed.
        if (!m_completion)
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        return;
    }
    // addItems() appends, so without the clear each refresh would list the names again.
    m_presetList->clear();
    m_presetList->addItems(presetNames(lists.presets));
    m_cruiseMapList->clear();
    m_cruiseMapList->addItems(cruiseMapNames(lists.cruiseMaps));
}
