/*
 * Builds a login's stream slots from its node's channel list and answers questions about them by
 * scanning the slots.
 */
#include "gateway/DeviceUser.h"

#include "gateway/DeviceNode.h"

DeviceUser::DeviceUser(DispatchCenter* center, const std::shared_ptr<DeviceNode>& node)
    : deviceNode(node)
    , deviceId(node ? node->deviceId : -1)
    , m_center(center)
{
    // Without a node there are no slots, so slot() gives nullptr for every index.
    if (!node)
        return;
    realInfos.reserve(node->chns.size());
    // Each slot is allocated on its own, because its address goes to the library as a callback's
    // user pointer.
    for (std::size_t i = 0; i < node->chns.size(); ++i)
        realInfos.push_back(std::make_unique<RealInfo>(center, node->chns[i], static_cast<int>(i)));
}

RealInfo* DeviceUser::slot(int channelIndex) const
{
    if (channelIndex < 0 || channelIndex >= slotCount())
        return nullptr;
    return realInfos[static_cast<std::size_t>(channelIndex)].get();
}

bool DeviceUser::isActive() const
{
    for (const auto& info : realInfos) {
        if (info->refCnt > 0)
            return true;
    }
    return false;
}

bool DeviceUser::hasOpenStream() const
{
    for (const auto& info : realInfos) {
        if (info->hReal >= 0)
            return true;
    }
    return false;
}
