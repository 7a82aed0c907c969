#include "admin/DeviceSettingReconnect.h"

#include "admin/AdminDialogs.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"

#include <QPointer>

namespace {

int g_running = 0;

} // namespace

DeviceSettingReconnect::DeviceSettingReconnect(std::shared_ptr<CDevice> device, DispatchCenter& center)
    : m_device(std::move(device))
    , m_center(center)
    , m_timer(this)
{
    ++g_running;
    // A child, so that a test can find the countdown and end a tick of it at once.
    m_timer.setObjectName(QStringLiteral("countdown"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DeviceSettingReconnect::reloadWaitAction);
    // Queued on the device's queue before the logout, so it shares the login being configured (or
    // logs in, when the device is offline).
    QPointer<DeviceSettingReconnect> self(this);
    DispatchCenter* gateway = &m_center;
    std::shared_ptr<CDevice> held = m_device;
    m_center.beginConfigDevice(m_device.get(), DispatchQueue::main(), [self, gateway, held](bool ok) {
        if (!self) {
            if (ok)
                gateway->endConfigDevice(held.get());
            return;
        }
        self->m_referenceAnswered = true;
        self->m_holdsReference = ok;
        if (ok && self->m_released)
            gateway->endConfigDevice(held.get());
    });
}

DeviceSettingReconnect::~DeviceSettingReconnect() { release(); }

void DeviceSettingReconnect::release()
{
    if (m_released)
        return;
    m_released = true;
    --g_running;
    if (m_referenceAnswered && m_holdsReference)
        m_center.endConfigDevice(m_device.get());
}

int DeviceSettingReconnect::running() { return g_running; }

void DeviceSettingReconnect::restart(int waitSeconds, bool reset)
{
    if (m_done)
        return;
    ++m_generation;
    m_reloading = false;
    m_reLoadWaitTime = waitSeconds;
    m_center.logoutDeviceNeedReset(m_device.get(), reset);
    m_timer.stop();
    reloadWaitAction();
}

void DeviceSettingReconnect::reloadWaitAction()
{
    const int taken = m_reLoadWaitTime;
    m_reLoadWaitTime = taken - 1;
    if (taken >= 2) {
        emit tipsChanged(QStringLiteral("%1%2s")
                             .arg(KOVLocalizedString(QStringLiteral("DeviceSetting_Successful_Waitting")))
                             .arg(m_reLoadWaitTime));
        m_timer.start(AdminDialogs::shared().countdownTick());
        return;
    }
    emit tipsChanged(KOVLocalizedString(QStringLiteral("relogin.....")));
    reload();
}

void DeviceSettingReconnect::reload()
{
    m_reloading = true;
    const std::uint64_t generation = m_generation;
    QPointer<DeviceSettingReconnect> self(this);
    // The completion comes on the device's queue.
    m_center.reLoadDevice(m_device.get(), [self, generation](bool) {
        DispatchQueue::main().async([self, generation] {
            if (self)
                self->reloadDidEnd(generation);
        });
    });
}

void DeviceSettingReconnect::reloadDidEnd(std::uint64_t generation)
{
    // A notice during the reload counts down again; its own reload ends the wait.
    if (generation != m_generation || m_done)
        return;
    m_reloading = false;
    m_done = true;
    release();
    emit tipsChanged(QString());
    emit finished();
    deleteLater();
}
