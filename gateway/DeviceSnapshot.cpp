/*
 * Copies a device record into plain values and builds from them the login record the library
 * takes. The constructor also turns the device's channel children into a list indexed by logic id,
 * which later sizes the node's channels and the login's slots. fillLoginParam then checks the port
 * and each text before the record may be used.
 */
#include "gateway/DeviceSnapshot.h"

#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "gateway/DeviceNode.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies `text` as UTF-8 into a zeroed field of `width` bytes; false when it does not fit with its
// terminator.
bool copyField(char* field, std::size_t width, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The length is counted in UTF-8 bytes, not characters, and equality fails because the
    // terminator needs a byte: a 16-byte field takes at most 15.
    if (static_cast<std::size_t>(bytes.size()) >= width)
        return false;
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    field[bytes.size()] = '\0';
    return true;
}

} // namespace

DeviceSnapshot::DeviceSnapshot(const CDevice& device)
    : uniqueId(device.uniqueId)
    , type(device.type)
    , ip(device.ip)
    , port(device.port)
    , userName(device.userName)
    , userPsw(device.userPsw)
    , macAddress(device.macAddress)
    , serialNumber(device.serialNumber)
    , channelCount(device.channelCount)
{
    for (const auto& child : device.children) {
        const auto* channel = dynamic_cast<const Channel*>(child.get());
        if (!channel || channel->logicId < 0 || channel->logicId >= DeviceNode::kMaxChannels)
            continue;
        const auto index = static_cast<std::size_t>(channel->logicId);
        // Gaps are filled with -1: logic ids 0 and 3 alone give four slots, with -1 in 1 and 2.
        if (channelIds.size() <= index)
            channelIds.resize(index + 1, -1);
        // When two records share a logic id, the first with a non-negative uniqueId keeps the
        // slot.
        if (channelIds[index] < 0)
            channelIds[index] = channel->uniqueId;
    }
    // A slot for every channel the device counts, also those whose records were not read.
    const auto counted = static_cast<std::size_t>(std::clamp(channelCount, 0, DeviceNode::kMaxChannels));
    if (channelIds.size() < counted)
        channelIds.resize(counted, -1);
}

bool DeviceSnapshot::fillLoginParam(LoginParam& param, bool eventThread) const
{
    std::memset(&param, 0, sizeof(param));
    // Tested before the cast to 16 bits, which would turn 65616 into port 80.
    if (port < 0 || port > 0xffff)
        return false;
    if (!copyField(param.ip, sizeof(param.ip), ip) || !copyField(param.uid, sizeof(param.uid), serialNumber)
        || !copyField(param.userName, sizeof(param.userName), userName)
        || !copyField(param.password, sizeof(param.password), userPsw)
        || !copyField(param.mac, sizeof(param.mac), macAddress))
        return false;
    param.port = static_cast<uint16_t>(port);
    param.uidEmpty = serialNumber.isEmpty() ? 1 : 0;
    param.eventThread = eventThread ? 1 : 0;
    return true;
}
