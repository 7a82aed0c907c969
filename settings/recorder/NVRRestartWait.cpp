#include "settings/recorder/NVRRestartWait.h"

#include "admin/SVCDelegate.h"
#include "admin/SettingViewController.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QPushButton>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

const NVRRestartWait::Row NVRRestartWait::kImport { 70, 16, KOV_KEY("countdown"), KOV_KEY("importComplete") };
const NVRRestartWait::Row NVRRestartWait::kUpgrade { 300, 21, KOV_KEY("Counter"), KOV_KEY("UpgradeSuccess") };
const NVRRestartWait::Row NVRRestartWait::kPatch { 100, 21, KOV_KEY("NVR_PATCH_COUNTER"),
    KOV_KEY("NVR_PATCH_RESTART_COMPLETE") };

std::atomic<int> NVRRestartWait::s_running { 0 };

namespace {
constexpr int kProbeNodes = 16;

std::mutex& hooksMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::chrono::milliseconds& tickLength()
{
    static std::chrono::milliseconds tick = NVRRestartWait::kTick;
    return tick;
}
NVRRestartWait::Probe& probeHook()
{
    static NVRRestartWait::Probe probe;
    return probe;
}
} // namespace

struct NVRRestartWait::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    bool running = false;
    Row row {};
    DispatchCenter* center = nullptr;
    std::shared_ptr<CDevice> device;
    QPointer<QWidget> pane;
    std::function<void(const QString&)> show;
    std::function<void()> done;

    bool isCancelled()
    {
        std::lock_guard lock(mutex);
        return cancelled;
    }
    // Waits one tick; false when the wait was ended meanwhile.
    bool sleep(std::chrono::milliseconds duration)
    {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, duration, [this] { return cancelled; });
    }
};

void NVRRestartWait::setTick(std::chrono::milliseconds tick)
{
    std::lock_guard lock(hooksMutex());
    tickLength() = tick;
}

std::chrono::milliseconds NVRRestartWait::tick()
{
    std::lock_guard lock(hooksMutex());
    return tickLength();
}

void NVRRestartWait::setProbe(Probe probe)
{
    std::lock_guard lock(hooksMutex());
    probeHook() = std::move(probe);
}

bool NVRRestartWait::findNVR(DispatchCenter& center, const CDevice& device)
{
    SearchNode nodes[kProbeNodes];
    std::memset(nodes, 0, sizeof nodes);
    const int found = center.discovery(nodes, kProbeNodes, &device);
    const QByteArray mac = device.macAddress.toUtf8();
    for (int i = 0; i < std::min(found, kProbeNodes); ++i) {
        const size_t length = strnlen(nodes[i].mac, sizeof nodes[i].mac);
        if (length > 0 && mac.size() == qsizetype(length)
            && std::memcmp(nodes[i].mac, mac.constData(), length) == 0)
            return true;
    }
    return false;
}

void NVRRestartWait::enableSheetClose(SettingViewController* pane, bool enabled)
{
    SVCDelegate* host = pane ? pane->delegate() : nullptr;
    if (QPushButton* close = host ? host->btnClose() : nullptr)
        close->setEnabled(enabled);
}

NVRRestartWait::NVRRestartWait(QWidget* pane)
    : m_pane(pane)
{
}

NVRRestartWait::~NVRRestartWait()
{
    if (!m_state)
        return;
    std::lock_guard lock(m_state->mutex);
    m_state->cancelled = true;
    m_state->wake.notify_all();
}

bool NVRRestartWait::isRunning() const
{
    if (!m_state)
        return false;
    std::lock_guard lock(m_state->mutex);
    return m_state->running;
}

void NVRRestartWait::start(const Row& row, DispatchCenter& center, std::shared_ptr<CDevice> device,
    std::function<void(const QString&)> show, std::function<void()> done)
{
    if (isRunning())
        return;
    if (m_state) {
        // The previous wait ended: its state goes with it.
        std::lock_guard lock(m_state->mutex);
        m_state->cancelled = true;
    }
    auto state = std::make_shared<State>();
    state->row = row;
    state->center = &center;
    // The probe reads the record on another thread: it gets a copy of its own, since the
    // pane's record changes on the main thread.
    state->device = device ? device->copy() : nullptr;
    state->pane = m_pane;
    state->show = std::move(show);
    state->done = std::move(done);
    state->running = true;
    m_state = state;
    ++s_running;
    DispatchQueue::global().async([state] { run(state); });
}

void NVRRestartWait::run(std::shared_ptr<State> state)
{
    const Row row = state->row;
    const QString label = KOVLocalizedString(QString::fromLatin1(row.labelKey));
    // Hands a step to the main thread; it runs only while the wait and its pane live.
    const auto post = [state](std::function<void()> step) {
        DispatchQueue::main().async([state, step = std::move(step)] {
            if (!state->isCancelled() && state->pane)
                step();
        });
    };
    const std::chrono::milliseconds tick = NVRRestartWait::tick();
    Probe probe;
    {
        std::lock_guard lock(hooksMutex());
        probe = probeHook();
    }
    const int probingFrom = row.ticks - row.firstProbingTick; // the counter value of the first probe
    bool found = false;
    for (int n = row.ticks - 1; n >= 0 && !state->isCancelled(); --n) {
        const QString text = QStringLiteral("%1 %2s").arg(label).arg(n);
        post([state, text] { state->show(text); });
        if (n > probingFrom) {
            if (!state->sleep(tick))
                break;
            continue;
        }
        const CDevice& device = *state->device;
        found = probe ? probe(*state->center, device) : findNVR(*state->center, device);
        if (found) {
            std::fprintf(stderr, "restart wait: the recorder is back at %d\n", n);
            break;
        }
        if (n > 0 && !state->sleep(tick))
            break;
    }
    const bool ended = !state->isCancelled();
    if (ended) {
        const QString finalText = KOVLocalizedString(QString::fromLatin1(row.finalKey));
        post([state, finalText] {
            state->show(finalText);
            state->done();
        });
    } else {
        std::fprintf(stderr, "restart wait: ended with its pane\n");
    }
    DispatchQueue::main().async([state] {
        {
            std::lock_guard lock(state->mutex);
            state->running = false;
        }
        --s_running;
    });
}
