#pragma once

// What the gateway keeps of one device it has touched: its serial queue (every library call on the
// device's logins runs there), its logins, its online flag, the channel masks of a recorder and the
// capability cache. Made on first use and kept for the rest of the process.
//
// Threads: the logins and the capability cache are changed on the queue, always under the node's lock,
// and read under that lock from any thread. The masks and the list of configuration references belong
// to the queue alone. The online and testing flags are atomic.

#include "gateway/DeviceUser.h"
#include "gateway/TvxAbility.h"
#include "platform/dispatch/DispatchQueue.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class DeviceNode {
public:
    // Channel indexes the library and the masks use.
    static constexpr int kMaxChannels = 32;

    DeviceNode(int deviceId, int devType, std::vector<int> channelIds);
    ~DeviceNode();
    DeviceNode(const DeviceNode&) = delete;
    DeviceNode& operator=(const DeviceNode&) = delete;

    DispatchQueue& queue() { return *m_queue; }

    // A channel index this node has a slot for (0..31 and below the number of channels).
    bool isValidChannel(long channelIndex) const
    {
        return channelIndex >= 0 && channelIndex < kMaxChannels
            && channelIndex < static_cast<long>(chns.size());
    }
    static uint32_t bit(int channelIndex) { return uint32_t(1) << channelIndex; }

    // Logins, in order; entry 0 is the first login.
    std::vector<std::shared_ptr<DeviceUser>> users() const;
    bool hasUsers() const;
    void appendUser(const std::shared_ptr<DeviceUser>& user);
    void removeUser(const DeviceUser* user);
    void removeAllUsers();
    // The first login whose handle may be used, and its handle (-1 when there is none).
    std::shared_ptr<DeviceUser> firstLiveUser() const;
    int64_t firstLiveHandle() const;

    // Capability cache: a camera under 0, a recorder per channel index.
    bool hasAbilities() const;
    std::optional<TvxAbility> ability(int channelIndex) const;
    void setAbility(int channelIndex, const TvxAbility& ability);

    bool isOnline() const { return online.load(); }
    // Stores the flag; when it changed, posts "device online state did change notification" and the
    // channel states that follow from it (a camera's channel 0; every channel of a recorder going
    // offline, whose masks are cleared). On the queue.
    void setOnline(bool value);
    // Posts "connection state did change notification" for one channel index. On the queue.
    void reportChannelOnlineState(bool state, int deviceId, int channel);

    const int deviceId;
    const int devType;
    const std::vector<int> chns; // channel uniqueIds in channel-index order

    std::atomic<bool> online { false };
    std::atomic<bool> testing { false };

    // Queue only; bit i = channel index i.
    uint32_t chnEnable = 0; // recorder channel has a camera bound
    uint32_t chState = 0; // recorder channel connected
    uint32_t chnAlarmRejected = 0; // alarm debounce window running
    uint32_t chnAlarm = 0; // alarm hold running
    // The logins that beginConfigDevice took a reference on, oldest first; endConfigDevice releases
    // them in that order.
    std::deque<std::weak_ptr<DeviceUser>> configRefs;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<DeviceUser>> m_users;
    std::map<int, TvxAbility> m_abilities;
    std::unique_ptr<DispatchQueue> m_queue;
};
