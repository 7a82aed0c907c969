#pragma once

// The cameras' talk-back channels that the live view has open, and the road of
// microphone blocks to them. Opening and closing wait for the device, so they
// run on a serial queue of their own and answer on the main thread; blocks are
// queued for sending on another serial queue, at most kMaxPendingBlocks at a
// time (older ones still waiting make a new one be dropped), so a slow device
// never holds up the microphone. The open set is kept on the main thread;
// send() may be called on any thread.

#include <QByteArray>
#include <QObject>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>

class CDevice;
class DispatchCenter;
class DispatchQueue;

class TalkBackChannels {
public:
    // Blocks of 60 ms: about one second of audio may wait for the device.
    static constexpr int kMaxPendingBlocks = 16;

    explicit TalkBackChannels(DispatchCenter& gateway);
    // Runs what is queued, then joins the queues.
    ~TalkBackChannels();
    TalkBackChannels(const TalkBackChannels&) = delete;
    TalkBackChannels& operator=(const TalkBackChannels&) = delete;

    // Main thread. Opens (on YES) or closes the device's talk-back channel off the
    // main thread; `done` gets the gateway's answer on the main thread, unless
    // `context` went away first. A successful open marks the device open; a close
    // marks it closed at once.
    void switchTalking(bool on, const std::shared_ptr<const CDevice>& device, int channel, QObject* context,
        std::function<void(bool)> done);
    // Closes the device's channel when it is open; no answer.
    void close(const std::shared_ptr<const CDevice>& device, int channel);
    bool isOpen(int deviceId) const { return m_open->contains(deviceId); }

    // Any thread: queues one block for the device; false when it was dropped.
    bool send(const std::shared_ptr<const CDevice>& device, int channel, const void* pcm, int length);
    // Blocks queued and not yet sent.
    int pendingBlocks() const { return m_pending.load(); }

private:
    DispatchCenter& m_gateway;
    std::unique_ptr<DispatchQueue> m_switchQueue;
    std::unique_ptr<DispatchQueue> m_sendQueue;
    std::atomic<int> m_pending { 0 };
    // Device uniqueIds; main thread. Shared with answers still queued for the main thread.
    std::shared_ptr<QSet<int>> m_open = std::make_shared<QSet<int>>();
};
