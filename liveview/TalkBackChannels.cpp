/*
 * Switches talk-back channels and sends microphone blocks through the gateway, with one serial
 * queue for each job. A switch then hops to the main thread, where the open set changes and the
 * caller is answered. Sending makes no such hop and counts its waiting blocks in m_pending.
 */
#include "liveview/TalkBackChannels.h"

#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QPointer>

TalkBackChannels::TalkBackChannels(DispatchCenter& gateway)
    : m_gateway(gateway)
    , m_switchQueue(std::make_unique<DispatchQueue>(QStringLiteral("kov.liveview.talk-switch")))
    , m_sendQueue(std::make_unique<DispatchQueue>(QStringLiteral("kov.liveview.talk-send")))
{
}

TalkBackChannels::~TalkBackChannels()
{
    // Queued work uses this, so both queues finish before the members it touches go away.
    m_sendQueue.reset();
    m_switchQueue.reset();
}

void TalkBackChannels::switchTalking(bool on, const std::shared_ptr<const CDevice>& device, int channel,
    QObject* context, std::function<void(bool)> done)
{
    if (!device) {
        if (done)
            done(false);
        return;
    }
    const int deviceId = device->uniqueId;
    if (!on)
        m_open->remove(deviceId);
    QPointer<QObject> guard(context);
    m_switchQueue->async([this, on, device, channel, deviceId, guard, done = std::move(done)] {
        const bool ok = m_gateway.switchTalking(on, device.get(), channel);
        // The answer holds the open set by its own pointer and does not touch this, as it may run
        // after the destructor.
        DispatchQueue::main().async([open = m_open, on, ok, deviceId, guard, done] {
            if (on && ok)
                open->insert(deviceId);
            if (guard && done)
                done(ok);
        });
    });
}

void TalkBackChannels::close(const std::shared_ptr<const CDevice>& device, int channel)
{
    if (device && isOpen(device->uniqueId))
        switchTalking(false, device, channel, nullptr, {});
}

bool TalkBackChannels::send(
    const std::shared_ptr<const CDevice>& device, int channel, const void* pcm, int length)
{
    if (!device || !pcm || length <= 0)
        return false;
    // fetch_add gives the count before this block: with 16 waiting it returns 16, so the block is
    // refused and its count taken back.
    if (m_pending.fetch_add(1) >= kMaxPendingBlocks) {
        m_pending.fetch_sub(1);
        return false;
    }
    // A deep copy, so the caller may reuse its buffer once send() returns.
    QByteArray block(static_cast<const char*>(pcm), length);
    m_sendQueue->async([this, device, channel, block = std::move(block)] {
        m_gateway.sendTalkingData(block.constData(), int(block.size()), device.get(), channel);
        m_pending.fetch_sub(1);
    });
    return true;
}
