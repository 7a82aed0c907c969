/*
 * Builds and clones channels, bases their identity on the row id alone and names the channels of a
 * new device.
 */
#include "core/model/Channel.h"

#include "core/model/CDevice.h"

#include <functional>

Channel::Channel(int uniqueId, const QString& name, int type, int logicId, int unused1, int unused2,
    const QString& mapX, const QString& mapY, int patrolGroupId, const std::shared_ptr<CDevice>& device)
    : TreeNode(uniqueId, name)
    , type(type)
    , logicId(logicId)
    , unused1(unused1)
    , unused2(unused2)
    , mapX(mapX)
    , mapY(mapY)
    , patrolGroupId(patrolGroupId)
    , device(device)
{
}

std::shared_ptr<Channel> Channel::copy() const
{
    auto channel = std::make_shared<Channel>(
        uniqueId, name, type, logicId, unused1, unused2, mapX, mapY, patrolGroupId, nullptr);
    // Copies the weak reference as it stands, so a device that is already gone needs no special
    // case.
    channel->device = device;
    return channel;
}

bool Channel::isEqual(const TreeNode& other) const
{
    // A node of another kind with the same number fails the cast and is unequal.
    return dynamic_cast<const Channel*>(&other) != nullptr && other.uniqueId == uniqueId;
}

// Must use only what isEqual() compares, or equal channels would miss each other in a hashed
// container.
std::size_t Channel::hash() const { return std::hash<int>()(uniqueId); }

QString Channel::defaultName(const CDevice& device, int index)
{
    // Both values go into one arg() call, so a "%2" inside the device name is not expanded.
    if (device.type == DeviceTypeNVR)
        return QStringLiteral("%1_CH%2").arg(device.name, QString::number(index + 1));
    return device.name;
}
