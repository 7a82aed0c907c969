/*
 * Keeps the books on a channel's stream starts: startRequested() counts one up, completeStart()
 * counts it down and says what became of it, and stop() marks the pending ones as cancelled. A
 * start is live while more are pending than cancelled. Out-of-range stream types are ignored or
 * answered with false, 0 or Failed.
 */
#include "liveview/ChannelState.h"

namespace {

int bit(int streamType) { return 1 << streamType; }

} // namespace

bool ChannelState::isConnected(int streamType) const
{
    return isStreamType(streamType) && (connected & bit(streamType)) != 0;
}

bool ChannelState::isConnecting(int streamType) const
{
    return isStreamType(streamType) && m_pending[size_t(streamType)] > cancelCtn.cnt[size_t(streamType)];
}

int ChannelState::connectings() const
{
    int bits = 0;
    for (int s = 0; s < kStreamTypes; ++s)
        if (isConnecting(s))
            bits |= bit(s);
    return bits;
}

int ChannelState::pendingStarts(int streamType) const
{
    return isStreamType(streamType) ? m_pending[size_t(streamType)] : 0;
}

void ChannelState::startRequested(int streamType)
{
    if (isStreamType(streamType))
        ++m_pending[size_t(streamType)];
}

// With one start pending, stop() and then a new start give 2 pending and 1 cancelled. The first
// completion is then Cancelled, the second Opened or Failed.
ChannelState::Completion ChannelState::completeStart(int streamType, bool ok)
{
    if (!isStreamType(streamType))
        return Completion::Failed;
    const auto s = size_t(streamType);
    if (m_pending[s] > 0)
        --m_pending[s];
    // Checked before ok, so a cancelled start neither sets the connected bit nor asks for a retry.
    if (cancelCtn.cnt[s] > 0) {
        --cancelCtn.cnt[s];
        return Completion::Cancelled;
    }
    if (ok) {
        connected |= bit(streamType);
        return Completion::Opened;
    }
    autoPlay = true;
    return Completion::Failed;
}

std::vector<int> ChannelState::stop()
{
    std::vector<int> held;
    for (int s = 0; s < kStreamTypes; ++s) {
        if (isConnecting(s))
            cancelCtn.cnt[size_t(s)] = m_pending[size_t(s)];
        if (isConnected(s))
            held.push_back(s);
    }
    // Cleared only after the loop, which reads these bits through isConnected().
    connected = 0;
    autoPlay = false;
    setNotOnShow();
    return held;
}
