#pragma once

// A one-shot timer of the live view (online tests, polling steps, page
// polling): it runs its action once on the main thread after its interval,
// unless it was invalidated first. fire() runs it at once (the test pass the
// connection settings ask for, and tests). The timer may be released from
// inside its own action. Main thread.

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class TreeNode;

class LiveViewTimer : public std::enable_shared_from_this<LiveViewTimer> {
public:
    using Action = std::function<void(LiveViewTimer&)>;

    // A timer that runs `action` after `interval`, carrying `userInfo`.
    static std::shared_ptr<LiveViewTimer> scheduledTimer(
        std::chrono::milliseconds interval, Action action, std::shared_ptr<TreeNode> userInfo = nullptr);
    ~LiveViewTimer();
    LiveViewTimer(const LiveViewTimer&) = delete;
    LiveViewTimer& operator=(const LiveViewTimer&) = delete;

    // An interval of whole seconds as the timers take it: below one second it
    // counts as one second, and it stays within what a timer can wait.
    static std::chrono::milliseconds intervalOfSeconds(long long seconds);

    // Runs the action now, once; nothing after invalidate() or an earlier firing.
    void fire();
    void invalidate();
    bool isValid() const { return static_cast<bool>(m_action); }
    std::chrono::milliseconds interval() const { return m_interval; }
    const std::shared_ptr<TreeNode>& userInfo() const { return m_userInfo; }

private:
    LiveViewTimer(std::chrono::milliseconds interval, Action action, std::shared_ptr<TreeNode> userInfo);

    std::chrono::milliseconds m_interval;
    Action m_action;
    std::shared_ptr<TreeNode> m_userInfo;
    QTimer m_timer;
};
