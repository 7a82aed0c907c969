/*
 * Wraps a single-shot QTimer whose timeout calls fire(), the same path a caller takes to run the
 * action early. The stored action doubles as the valid flag, so emptying it ends the timer.
 */
#include "liveview/LiveViewTimer.h"

#include "core/model/TreeNode.h"

#include <algorithm>
#include <limits>

std::shared_ptr<LiveViewTimer> LiveViewTimer::scheduledTimer(
    std::chrono::milliseconds interval, Action action, std::shared_ptr<TreeNode> userInfo)
{
    std::shared_ptr<LiveViewTimer> timer(new LiveViewTimer(interval, std::move(action), std::move(userInfo)));
    std::weak_ptr<LiveViewTimer> weak = timer;
    // A strong capture would sit in the timer's own connection and keep the object alive for good.
    QObject::connect(&timer->m_timer, &QTimer::timeout, [weak] {
        // Kept alive until its action has returned, whoever lets it go meanwhile.
        if (const auto self = weak.lock())
            self->fire();
    });
    timer->m_timer.start();
    return timer;
}

LiveViewTimer::LiveViewTimer(
    std::chrono::milliseconds interval, Action action, std::shared_ptr<TreeNode> userInfo)
    : m_interval(interval)
    , m_action(std::move(action))
    , m_userInfo(std::move(userInfo))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(m_interval);
}

LiveViewTimer::~LiveViewTimer() = default;

std::chrono::milliseconds LiveViewTimer::intervalOfSeconds(long long seconds)
{
    constexpr long long kMaxMs = std::numeric_limits<int>::max(); // what QTimer can wait
    // Clamped before multiplying so the product cannot overflow: 0 gives 1000 ms, a huge value
    // 2147483000 ms.
    const long long s = std::clamp(seconds, 1LL, kMaxMs / 1000);
    return std::chrono::milliseconds(std::min(s * 1000, kMaxMs));
}

void LiveViewTimer::fire()
{
    if (!m_action)
        return;
    const auto keep = shared_from_this();
    m_timer.stop();
    // Moved out first, so a nested fire() finds nothing and invalidate() cannot destroy the
    // running action.
    const Action action = std::move(m_action);
    m_action = nullptr;
    action(*this);
}

void LiveViewTimer::invalidate()
{
    m_timer.stop();
    m_action = nullptr;
}
