/*
 * Fetches a camera's cruise maps and presets from the gateway for the pane it derives from, which
 * gets the readCameraLists function through listRead().
 */
#include "liveview/CameraPTZListReader.h"

#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"

namespace {

template <typename Record>
bool readRecord(DispatchCenter& center, const CDevice& device, int code, Record& record)
{
    // The record travels by address in slot 0, so it must outlive the call.
    NetConfigParam block {};
    block.slot[0] = &record;
    return center.getConfig(&block, code, &device);
}

bool readCameraLists(DispatchCenter& center, const CDevice& device, int, PTZListReaderPane::Lists& lists)
{
    // A failed cruise-map read skips the preset read and fails the whole.
    return readRecord(center, device, NET_CFG_CRUISE_MAP_LIST, lists.cruiseMaps)
        && readRecord(center, device, NET_CFG_PRESET_POINT_LIST, lists.presets);
}

} // namespace

CameraPTZListReader::CameraPTZListReader(const QString& nibName, QWidget* parent)
    : PTZListReaderPane(nibName, parent)
{
}

PTZListReaderPane::ListRead CameraPTZListReader::listRead() const { return &readCameraLists; }

QString CameraPTZListReader::description() const
{
    return KOVLocalizedString(QStringLiteral("PTZCruise_Title"));
}
