#pragma once

// Process-wide notifications with literal names and a user-info map.
// Delivery is synchronous, on the posting thread, to every observer registered
// for the name (and, when the observer gave one, for the same sender).
// Thread-safe: observers may be added, removed and posted to from any thread.
// Once removeObserver() has returned, that observer is never called again
// (removal waits for a delivery in progress on another thread; removal from
// inside the observer's own handler returns at once).

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

struct Notification {
    QString name;
    const void* object = nullptr; // the sender, compared by address only
    QVariantMap userInfo; // byte payloads travel as QByteArray values
};

class NotificationCenter {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();

    // `object` nullptr: notifications of this name from any sender.
    // An empty `name`: every notification (of `object`, when given).
    Token addObserver(const QString& name, const void* object, Handler handler);
    void removeObserver(Token token);

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// Removes its observer when destroyed: the usual way for an object to observe.
class NotificationObserver {
public:
    NotificationObserver() = default;
    NotificationObserver(const QString& name, const void* object, NotificationCenter::Handler handler,
        NotificationCenter& center = NotificationCenter::defaultCenter());
    ~NotificationObserver();
    NotificationObserver(NotificationObserver&& other) noexcept;
    NotificationObserver& operator=(NotificationObserver&& other) noexcept;
    NotificationObserver(const NotificationObserver&) = delete;
    NotificationObserver& operator=(const NotificationObserver&) = delete;

    void reset();

private:
    NotificationCenter* m_center = nullptr;
    NotificationCenter::Token m_token = 0;
};
