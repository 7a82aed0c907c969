#pragma once

// One library login of a device, with one live-stream slot per channel of the device. Owned by its
// DeviceNode's list of logins; the library's callbacks get it (or one of its slots) as user pointer,
// so a login is logged out (which ends every callback) before it is dropped. State changes on the
// device's queue only; the handle and the logged-out mark are atomic because other threads read them.

#include "gateway/RealInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class DeviceNode;
class DispatchCenter;

class DeviceUser {
public:
    DeviceUser(DispatchCenter* center, const std::shared_ptr<DeviceNode>& node);
    DeviceUser(const DeviceUser&) = delete;
    DeviceUser& operator=(const DeviceUser&) = delete;

    DispatchCenter* center() const { return m_center; }

    // The slot of a channel index, or nullptr outside the device's channels.
    RealInfo* slot(int channelIndex) const;
    int slotCount() const { return static_cast<int>(realInfos.size()); }
    // Any slot with references (the login holds one reference for all of them together).
    bool isActive() const;
    // Any slot with an open stream.
    bool hasOpenStream() const;

    // A handle that may be given to the library: stored and not logged out.
    bool isLive() const { return userId.load() >= 0 && !loggedOut.load(); }
    int64_t liveHandle() const { return isLive() ? userId.load() : -1; }

    std::weak_ptr<DeviceNode> deviceNode;
    const int deviceId; // the node's device id, -1 without a node
    std::atomic<int64_t> userId { -1 }; // library login handle, -1 when none
    // Set when the handle was logged out for a relogin (logoutDeviceNeedReset with reset NO): the
    // handle stays stored for reLoadDevice, but nothing is sent on it any more.
    std::atomic<bool> loggedOut { false };
    int64_t hPlayback = -1; // recorder playback handle, -1 when none
    int refCnt = 1; // references that keep the login open
    std::vector<std::unique_ptr<RealInfo>> realInfos; // one per channel, never replaced

private:
    DispatchCenter* const m_center;
};
