/*
 * Builds a device record and clones it with its channels, so that the clone shares no node with
 * the source and only the group is common to both.
 */
#include "core/model/CDevice.h"

#include "core/model/Channel.h"
#include "core/model/Group.h"

CDevice::CDevice(int uniqueId, const QString& name, DeviceType type, const QString& ip, int port,
    const QString& userName, const QString& userPsw, int rtspPort, const QString& macAddress,
    const QString& serialNumber, int decoderType, int channelCount, const std::shared_ptr<Group>& group)
    : TreeNode(uniqueId, name)
    , type(type)
    , ip(ip)
    , port(port)
    , userName(userName)
    , userPsw(userPsw)
    , rtspPort(rtspPort)
    , macAddress(macAddress)
    , serialNumber(serialNumber)
    , decoderType(decoderType)
    , channelCount(channelCount)
    , group(group)
{
}

std::shared_ptr<CDevice> CDevice::copy() const
{
    // lock() gives null once the group is gone; the copy then has no group either.
    auto device = std::make_shared<CDevice>(uniqueId, name, type, ip, port, userName, userPsw, rtspPort,
        macAddress, serialNumber, decoderType, channelCount, group.lock());
    // The constructor takes neither of these, so they are carried over by hand.
    device->image = image;
    device->online = online;
    for (const std::shared_ptr<TreeNode>& child : children) {
        if (const auto channel = std::dynamic_pointer_cast<Channel>(child)) {
            std::shared_ptr<Channel> copied = channel->copy();
            // Channel::copy() still points at the source device; without this the clone's channels
            // would lead back to the original.
            copied->device = device;
            device->children.append(copied);
        }
    }
    return device;
}
