#pragma once

// The wait for a recorder that restarts after a configuration import, a firmware
// upgrade or a patch: a count-down of whole ticks (one second each) that, from a
// given tick on, probes the recorder's local network once per tick for the recorder's
// MAC address. A probe that finds it ends the wait early; otherwise the wait runs
// all its ticks. Either way the pane's result field shows the row's final text and the
// pane's controls come back. Each pane owns one wait; it holds the pane weakly and the
// device by shared pointer. When the wait object goes (with its pane) the count-down
// ends at once: nothing more reaches the pane and no probe follows. The count runs on
// the global queue; texts and the end run on the main thread.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class CDevice;
class DispatchCenter;
class SettingViewController;

class NVRRestartWait {
public:
    // One kind of wait: its ticks, the first tick that probes (1-based), the label of the
    // count-down texts ("<label> <n>s") and the final text, both string keys.
    struct Row {
        int ticks;
        int firstProbingTick;
        const char* labelKey;
        const char* finalKey;
    };
    static const Row kImport; // 70 ticks, probing from the 16th (54 then): "countdown", "importComplete"
    static const Row kUpgrade; // 300, from the 21st (279): "Counter", "UpgradeSuccess"
    static const Row kPatch; // 100, from the 21st (79): "NVR_PATCH_COUNTER", "NVR_PATCH_RESTART_COMPLETE"

    // The length of one tick; tests shorten it.
    static constexpr std::chrono::milliseconds kTick { 1000 };
    static void setTick(std::chrono::milliseconds tick);
    static std::chrono::milliseconds tick();

    // One probe: whether the recorder is back. Tests put their own in place (empty: findNVR).
    using Probe = std::function<bool(DispatchCenter& center, const CDevice& device)>;
    static void setProbe(Probe probe);

    // The discovery over the recorder's login (16 nodes, zeroed first): true when a node's
    // MAC text, read within its 16 bytes, is not empty and equals the device's MAC text
    // byte for byte. Blocks; not on the main thread.
    static bool findNVR(DispatchCenter& center, const CDevice& device);

    // The close button of the pane's sheet (none without a host), which a pane disables
    // while its recorder restarts.
    static void enableSheetClose(SettingViewController* pane, bool enabled);

    explicit NVRRestartWait(QWidget* pane);
    ~NVRRestartWait();
    NVRRestartWait(const NVRRestartWait&) = delete;
    NVRRestartWait& operator=(const NVRRestartWait&) = delete;

    // Starts the wait of `row` (none while one runs). `show` gets each text, `done` runs
    // after the final text; both on the main thread and only while the pane and this
    // object live. `center` must outlive the wait.
    void start(const Row& row, DispatchCenter& center, std::shared_ptr<CDevice> device,
        std::function<void(const QString&)> show, std::function<void()> done);
    bool isRunning() const;

    // Waits of every pane whose count has not ended (tests wait for none).
    static int running() { return s_running.load(); }

private:
    struct State;
    static void run(std::shared_ptr<State> state);

    QPointer<QWidget> m_pane;
    std::shared_ptr<State> m_state;
    static std::atomic<int> s_running;
};
