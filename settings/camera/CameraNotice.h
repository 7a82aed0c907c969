#pragma once

// The observation of one of the gateway's change notices of a camera record: only the
// notices whose "device_id" is the given device's, and only a payload that holds the
// whole record (a shorter one is ignored). The record is copied on the posting thread
// (the gateway's device queue) and handed to `apply` on the main queue, unless `owner`
// went meanwhile. The observer stops when the returned object is destroyed.

#include "gateway/GatewayNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <cstring>
#include <functional>
#include <type_traits>

class CameraNotice {
public:
    template <typename Record>
    static NotificationObserver observe(const QString& name, const QString& payloadKey, int deviceId,
        QObject* owner, std::function<void(const Record&)> apply)
    {
        static_assert(std::is_trivially_copyable_v<Record>);
        QPointer<QObject> guard(owner);
        return NotificationObserver(name, nullptr, [=](const Notification& notice) {
            const QVariant id = notice.userInfo.value(GatewayNotifications::kDeviceId);
            bool isNumber = false;
            if (id.toInt(&isNumber) != deviceId || !isNumber)
                return;
            const QByteArray bytes = notice.userInfo.value(payloadKey).toByteArray();
            if (bytes.size() < qsizetype(sizeof(Record)))
                return;
            Record record {};
            std::memcpy(&record, bytes.constData(), sizeof record);
            DispatchQueue::main().async([guard, apply, record] {
                if (guard && apply)
                    apply(record);
            });
        });
    }
};
