#pragma once

// What the device tree's model asks its owner (the live view): the tree, built
// on first use, and the online states its row images follow. Main thread.

#include <memory>

class Group;

class DeviceTreeDataSource {
public:
    virtual ~DeviceTreeDataSource() = default;

    // The root of the tree (built when it does not exist).
    virtual std::shared_ptr<Group> treeRoot() = 0;
    // The device's state ("D<id>") is online.
    virtual bool isDeviceOnline(int deviceId) const = 0;
    // The channel's own state ("G-1_C<id>") is online.
    virtual bool isChannelOnline(int channelId) const = 0;
};
