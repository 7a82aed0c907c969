#pragma once

// The wait and new login after a setting that drops a device's connection: logs the
// device out, counts the wait down once per tick of the alert presenter's countdown
// (one second in the program), then logs the device in again. It outlives the settings
// sheet that started it: a sheet closed during the wait leaves the device reloaded all
// the same, and the sheet only follows it through its signals. For the whole time it
// holds a configuration reference of its own on the device's login, so that the
// opener releasing the sheet's reference cannot take away the login to reload.
// Made on the heap without a parent; it deletes itself after the reload. Main thread.

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class CDevice;
class DispatchCenter;

class DeviceSettingReconnect : public QObject {
    Q_OBJECT
public:
    DeviceSettingReconnect(std::shared_ptr<CDevice> device, DispatchCenter& center);
    ~DeviceSettingReconnect() override;

    // Logs the device out (forgetting its logins when `reset`) and counts `waitSeconds`
    // down from the start: the tips show the remaining seconds at once and at every
    // tick, and the new login starts waitSeconds - 1 ticks from now (at once for 1 or
    // less). A call during a countdown starts it again: one timer, one reload.
    void restart(int waitSeconds, bool reset);

    int reLoadWaitTime() const { return m_reLoadWaitTime; }
    bool isCounting() const { return m_timer.isActive(); }
    bool isReloading() const { return m_reloading; }

    // Reconnects whose reload has not completed yet, of every device.
    static int running();

signals:
    // The text of the sheet's tips line.
    void tipsChanged(const QString& text);
    // The new login completed, whatever its result; the object goes right after.
    void finished();

private:
    void reloadWaitAction();
    void reload();
    void reloadDidEnd(std::uint64_t generation);
    // Gives back the configuration reference and leaves running(); once.
    void release();

    std::shared_ptr<CDevice> m_device;
    DispatchCenter& m_center;
    QTimer m_timer;
    int m_reLoadWaitTime = 0;
    std::uint64_t m_generation = 0; // of restart(): only the latest reload ends the wait
    bool m_reloading = false;
    bool m_holdsReference = false; // its own beginConfigDevice took a reference
    bool m_referenceAnswered = false;
    bool m_done = false;
    bool m_released = false;
};
