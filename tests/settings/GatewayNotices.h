#pragma once

// The gateway's notifications of one name while it lives, from any thread (the gateway
// posts on its device queues): their user info in order.

#include "gateway/GatewayNotifications.h"
#include "platform/foundation/NotificationCenter.h"

#include <QVariantMap>

#include <mutex>
#include <vector>

namespace settingstest {

class GatewayNotices {
public:
    explicit GatewayNotices(const QString& name)
        : m_observer(name, nullptr, [this](const Notification& n) {
            std::lock_guard lock(m_mutex);
            m_notes.push_back(n.userInfo);
        })
    {
    }
    std::vector<QVariantMap> all() const
    {
        std::lock_guard lock(m_mutex);
        return m_notes;
    }
    // The "device_state" values of online notices, in order.
    std::vector<bool> states() const
    {
        std::vector<bool> values;
        for (const auto& n : all())
            values.push_back(n.value(GatewayNotifications::kDeviceState).toBool());
        return values;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<QVariantMap> m_notes;
    NotificationObserver m_observer;
};

} // namespace settingstest
