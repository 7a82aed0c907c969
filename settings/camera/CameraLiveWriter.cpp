/*
 * Carries single int32 settings to the device in three hops: write() counts and queues on the main
 * thread, the serial queue calls setConfig, and finished() takes the result back on the main
 * queue. m_pending belongs to one writer, while s_inFlight spans them all and falls even when the
 * writer is gone.
 */
#include "settings/camera/CameraLiveWriter.h"

#include "admin/SettingViewController.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "sdk/include/TarvexNetSDK.h"

std::atomic<int> CameraLiveWriter::s_inFlight { 0 };

CameraLiveWriter::CameraLiveWriter(const QString& label, SettingViewController* pane)
    : m_queue(std::make_shared<DispatchQueue>(label))
    , m_pane(pane)
    , m_alive(std::make_shared<bool>(true))
{
}

CameraLiveWriter::~CameraLiveWriter()
{
    *m_alive = false;
    // Destroying a serial queue waits for what it holds: let a pool thread do that.
    DispatchQueue::global().async([queue = std::move(m_queue)]() mutable { queue.reset(); });
}

void CameraLiveWriter::setFailureHandlers(std::function<void()> restore, std::function<void()> alert)
{
    m_restore = std::move(restore);
    m_alert = std::move(alert);
}

void CameraLiveWriter::write(int code, int32_t value)
{
    if (!m_pane || !m_pane->device())
        return;
    std::shared_ptr<const CDevice> device = m_pane->device()->copy();
    // A bare pointer: the gateway must outlive queued writes, which can still run after this
    // writer is destroyed.
    DispatchCenter* center = &m_pane->dispatchCenter();
    ++m_pending;
    ++s_inFlight;
    std::weak_ptr<bool> alive = m_alive;
    m_queue->async([this, alive, device, center, code, value] {
        int32_t sent = value;
        NetConfigParam block {};
        block.slot[0] = &sent;
        const bool ok = center->setConfig(&block, code, device.get());
        DispatchQueue::main().async([this, alive, ok] {
            // The writer lives as long as its pane; `alive` tells whether both still do.
            if (const auto flag = alive.lock(); flag && *flag)
                finished(ok);
            --s_inFlight;
        });
    });
}

void CameraLiveWriter::finished(bool ok)
{
    --m_pending;
    if (!ok) {
        m_failed = true;
        if (m_restore)
            m_restore();
    }
    // With three writes queued and the second failing, restore runs at once and alert only after
    // the third answers. Clearing m_failed first lets the next run of writes start fresh.
    if (m_pending == 0 && m_failed) {
        m_failed = false;
        if (m_alert)
            m_alert();
    }
}
