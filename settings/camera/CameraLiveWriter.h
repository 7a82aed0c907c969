#pragma once

// The live writes of a camera pane whose controls send their value the moment they
// are used (image, IR-cut mode): one int32 per write, sent in the order of the actions
// on the pane's own serial queue, so the main thread never waits for the device. A
// write that fails calls the pane's restore (the controls go back to the pane's stored
// records) on the main thread; when the last write queued so far has answered and any
// of them failed, the pane's alert runs once. Answers of a pane that went are dropped.
// Main thread; the queued work holds copies of the device.

#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CDevice;
class DispatchCenter;
class DispatchQueue;
class SettingViewController;

class CameraLiveWriter {
public:
    // `label` names the serial queue; `pane` gives the device and the gateway at each write.
    CameraLiveWriter(const QString& label, SettingViewController* pane);
    // The queue goes on the global pool: writes already queued still run, the window never waits.
    ~CameraLiveWriter();
    CameraLiveWriter(const CameraLiveWriter&) = delete;
    CameraLiveWriter& operator=(const CameraLiveWriter&) = delete;

    // What a failure does on the main thread: `restore` after each failed write,
    // `alert` once the writes queued so far have all answered and one failed.
    void setFailureHandlers(std::function<void()> restore, std::function<void()> alert);

    // Queues the write of `code` with `value`.
    void write(int code, int32_t value);

    // Writes queued and not yet answered, of this writer and of every writer.
    int pending() const { return m_pending; }
    static int inFlight() { return s_inFlight.load(); }

private:
    void finished(bool ok);

    std::shared_ptr<DispatchQueue> m_queue;
    QPointer<SettingViewController> m_pane;
    std::shared_ptr<bool> m_alive;
    std::function<void()> m_restore;
    std::function<void()> m_alert;
    int m_pending = 0;
    bool m_failed = false;

    static std::atomic<int> s_inFlight;
};
