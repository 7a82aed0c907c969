/*
 * Holds one device's logins and capability cache under the node's lock, and turns a change of its
 * online flag into notifications. The login list is handed out as a copy, so callers can walk it
 * while logins are added or removed. setOnline drives the posting: first the device's own state,
 * then the channel states that follow from it.
 */
#include "gateway/DeviceNode.h"
#include "core/SLog/libSLog.h"

#include "gateway/GatewayNotifications.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDebug>

#include <algorithm>

using namespace GatewayNotifications;

DeviceNode::DeviceNode(int id, int type, std::vector<int> channelIds)
    : deviceId(id)
    , devType(type)
    , chns(std::move(channelIds))
    , m_queue(std::make_unique<DispatchQueue>(QStringLiteral("kov.gateway.device.%1").arg(id)))
{
}

// The queue goes first: its pending work still sees the whole node.
DeviceNode::~DeviceNode() { m_queue.reset(); }

std::vector<std::shared_ptr<DeviceUser>> DeviceNode::users() const
{
    std::lock_guard lock(m_mutex);
    return m_users;
}

bool DeviceNode::hasUsers() const
{
    std::lock_guard lock(m_mutex);
    return !m_users.empty();
}

void DeviceNode::appendUser(const std::shared_ptr<DeviceUser>& user)
{
    std::lock_guard lock(m_mutex);
    m_users.push_back(user);
}

void DeviceNode::removeUser(const DeviceUser* user)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_users, [user](const auto& entry) { return entry.get() == user; });
}

void DeviceNode::removeAllUsers()
{
    std::lock_guard lock(m_mutex);
    m_users.clear();
}

std::shared_ptr<DeviceUser> DeviceNode::firstLiveUser() const
{
    std::lock_guard lock(m_mutex);
    for (const auto& user : m_users) {
        // A login that was logged out but kept for a relogin stays in the list and is passed over
        // here. The returned pointer keeps the login alive after the lock is released.
        if (user->isLive())
            return user;
    }
    return nullptr;
}

int64_t DeviceNode::firstLiveHandle() const
{
    const auto user = firstLiveUser();
    // liveHandle tests the login again, so one logged out since firstLiveUser picked it gives -1.
    return user ? user->liveHandle() : -1;
}

bool DeviceNode::hasAbilities() const
{
    std::lock_guard lock(m_mutex);
    return !m_abilities.empty();
}

std::optional<TvxAbility> DeviceNode::ability(int channelIndex) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_abilities.find(channelIndex);
    if (it == m_abilities.end())
        return std::nullopt;
    return it->second;
}

void DeviceNode::setAbility(int channelIndex, const TvxAbility& ability)
{
    std::lock_guard lock(m_mutex);
    m_abilities[channelIndex] = ability;
}

void DeviceNode::setOnline(bool value)
{
    SLog_Log(0, __FILE__, __LINE__, "setOnline %d", value ? 1 : 0);
    // The exchange stores and compares in one step, so a repeated value posts nothing. A new node
    // starts offline, so a first failed test is silent too.
    if (online.exchange(value) == value)
        return;
    NotificationCenter::defaultCenter().post(
        kDeviceOnlineStateDidChange, this, { { kDeviceState, value }, { kDeviceId, deviceId } });
    if (devType == 0) {
        reportChannelOnlineState(value, deviceId, 0);
    } else if (devType == 1 && !value) {
        // Only the binding and connection masks are cleared; the two alarm masks keep their bits.
        chnEnable = 0;
        chState = 0;
        for (std::size_t i = 0; i < chns.size(); ++i)
            reportChannelOnlineState(false, deviceId, static_cast<int>(i));
    }
}

void DeviceNode::reportChannelOnlineState(bool state, int id, int channel)
{
    NotificationCenter::defaultCenter().post(kConnectionStateDidChange, this,
        { { kDeviceId, id }, { kChannelId, channel }, { kConnectionState, state ? 1 : 0 } });
}
