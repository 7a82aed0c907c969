#pragma once

// The base of the settings tests (the sheet's frame, camera panes, recorder panes):
// offscreen widgets in the test program's temporary home (tests/support/TestMain),
// English texts, a fresh database, the simulated devices of the derived fixture's
// device set in this process, a DispatchCenter of the test's own over the real device
// library, the recording alert presenter with one-millisecond countdown ticks, and a
// recording pane host. Derived fixtures give deviceSet(); TearDown waits until no
// pane, sheet filter or reconnect has work on its way before the gateway goes.
// A suite that uses it names FIXTURES tests/settings tests/widgets, links kov_devsim,
// and compiles tests/widgets/WidgetTestSupport.cpp (see tests/CMakeLists.txt).

#include "admin/AddDeviceSheetController.h"
#include "admin/DeviceSettingReconnect.h"
#include "admin/DeviceSettingSheetController.h"
#include "admin/SettingViewController.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "devsim/device/Simulator.h"
#include "devsim/model/DeviceSetReader.h"
#include "gateway/DeviceNode.h"
#include "gateway/DeviceUser.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayClock.h"
#include "gateway/GatewayNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "sdk/include/TarvexNetSDK.h"
#include "tests/settings/RecordingSVCDelegate.h"
#include "tests/support/RecordingAdminDialogs.h"
#include "tests/support/TestEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace settingstest {

// Answers of the alert presenter's confirmations, by button (Cancel first, OK second).
constexpr int kAnswerCancel = 0;
constexpr int kAnswerOk = 1;

// Delayed gateway work at real time; the pause before each relogin attempt returns at
// once, so a reload over the simulator takes no seconds.
class NoPauseClock final : public GatewayClock {
public:
    void after(DispatchQueue& queue, std::chrono::milliseconds delay, DispatchQueue::Task task) override
    {
        m_system->after(queue, delay, std::move(task));
    }
    void pause(std::chrono::milliseconds) override { }

private:
    std::shared_ptr<GatewayClock> m_system = GatewayClock::system();
};

class PaneFixtureBase : public ::testing::Test {
protected:
    // The simulated devices (a device set in the simulator's JSON form).
    virtual std::string deviceSet() const = 0;

    void SetUp() override
    {
        Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
        dialogs = kovtest::RecordingAdminDialogs::install();
        setenv("KOV_SDK_CONNECT_TIMEOUT_MS", "2000", 1);
        setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "4000", 1);
        setenv("KOV_SDK_RECONNECT_INTERVAL_MS", "50", 1);
        std::string error;
        auto set = kov::devsim::DeviceSetReader::readText(deviceSet(), error);
        ASSERT_TRUE(set) << error;
        simulator = std::make_unique<kov::devsim::Simulator>(*set);
        ASSERT_TRUE(simulator->start(false, error)) << error;
        ASSERT_TRUE(TARVEX_NET_Init());
        ASSERT_TRUE(TARVEX_NVR_Init());
        center = std::make_unique<DispatchCenter>(TarvexApi::real(), std::make_shared<NoPauseClock>());
        ASSERT_TRUE(m_databaseFolder.isValid());
        KOVDatabase::sharedKOVDatabase().disconnect();
        ASSERT_TRUE(KOVDatabase::sharedKOVDatabase().openAtPath(m_databaseFolder.filePath("kov.db")));
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitIdle()) << "pane work still under way at the end of the test";
        panes.clear();
        flushDeletes();
        EXPECT_TRUE(waitIdle());
        // The configuration references the openers took go with the gateway.
        m_opened.clear();
        center.reset();
        TARVEX_NET_Cleanup();
        TARVEX_NVR_Cleanup();
        simulator.reset();
        KOVDatabase::sharedKOVDatabase().disconnect();
        AdminDialogs::install(nullptr);
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // True once no pane request, sheet filter or reconnect has work on its way.
    static bool waitIdle(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return kovtest::waitUntil(
            [] {
                flushDeletes();
                return SettingViewController::requestsInFlight() == 0
                    && DeviceSettingSheetController::filtersInFlight() == 0
                    && DeviceSettingReconnect::running() == 0;
            },
            limit);
    }

    // Runs the main queue up to what was queued on it so far (a notice's hand-over included).
    static void flushMainQueue()
    {
        auto done = std::make_shared<bool>(false);
        DispatchQueue::main().async([done] { *done = true; });
        kovtest::waitUntil([done] { return *done; });
    }

    kov::devsim::SimDevice& simulated(size_t index) { return simulator->device(index); }

    // The stored record of simulated device `index` (its first account), with its channels.
    std::shared_ptr<CDevice> addDevice(size_t index)
    {
        const kov::devsim::DeviceProfile& profile = simulated(index).profile();
        const bool recorder = profile.kind == kov::devsim::DeviceKind::Recorder;
        auto device = std::make_shared<CDevice>(-1, QString::fromStdString(profile.name),
            recorder ? DeviceTypeNVR : DeviceTypeIPC, QString::fromStdString(profile.address),
            simulated(index).port(), QString::fromStdString(profile.accounts.front().user),
            QString::fromStdString(profile.accounts.front().password), 554,
            QString::fromStdString(profile.mac), QString(), 0, recorder ? profile.channelCount : 1, nullptr);
        EXPECT_TRUE(AddDeviceSheetController::insertDevice(device));
        return device;
    }

    // The gateway's configuration reference, as the opener of a sheet takes it.
    bool beginConfig(const CDevice& device)
    {
        auto done = std::make_shared<std::promise<bool>>();
        auto result = done->get_future();
        center->beginConfigDevice(&device, DispatchQueue::global(), [done](bool ok) { done->set_value(ok); });
        return result.get();
    }
    // Waits until what is queued on the device's queue so far has run.
    void drain(const CDevice& device)
    {
        if (const auto node = center->findNode(device.uniqueId))
            node->queue().sync([] {});
    }
    bool isOnline(const CDevice& device)
    {
        const auto node = center->findNode(device.uniqueId);
        return node && node->isOnline();
    }

    // A pane of class Pane (made with `args`) on `device`, hosted by the recording delegate;
    // the fixture owns it.
    template <typename Pane, typename... Args>
    Pane* makePane(const std::shared_ptr<CDevice>& device, Args&&... args)
    {
        auto pane = std::make_unique<Pane>(std::forward<Args>(args)...);
        Pane* raw = pane.get();
        raw->setDevice(device);
        raw->setDelegate(&host);
        raw->setDispatchCenter(center.get());
        raw->view();
        panes.push_back(std::move(pane));
        return raw;
    }

    // The stored record of device `index`, with the configuration reference the sheet's
    // opener takes before the first fetch.
    std::shared_ptr<CDevice> openDevice(size_t index)
    {
        std::shared_ptr<CDevice> device = addDevice(index);
        EXPECT_TRUE(beginConfig(*device));
        m_opened.push_back(device);
        return device;
    }

    // A pane of class Pane on `device`, made by class name as the sheet makes it, hosted
    // by the recording host; the fixture owns it.
    template <typename Pane>
    Pane* openPaneOn(const QString& className, const std::shared_ptr<CDevice>& device)
    {
        std::unique_ptr<SettingViewController> made
            = SettingPaneRegistry::shared().make(className, className);
        auto* pane = dynamic_cast<Pane*>(made.get());
        EXPECT_NE(pane, nullptr) << className.toStdString();
        if (!pane)
            return nullptr;
        made.release();
        pane->setDevice(device);
        pane->setDelegate(&host);
        pane->setDispatchCenter(center.get());
        pane->view();
        pane->resize(640, 420);
        panes.emplace_back(pane);
        return pane;
    }

    // The pane's read (tab selected, Refresh), Save and their answers.
    static bool fetched(SettingViewController* pane)
    {
        pane->fetch();
        return waitIdle();
    }
    static bool saved(SettingViewController* pane)
    {
        pane->requestPush();
        return waitIdle();
    }

    // The texts of the alerts shown so far: "message / informative".
    QStringList alerts() const
    {
        QStringList texts;
        for (const auto& shown : dialogs->shown)
            texts.append(shown.alert.message + QStringLiteral(" / ") + shown.alert.informative);
        return texts;
    }
    static QString text(const char* key) { return KOVLocalizedString(QLatin1String(key)); }
    // "message / informative" of two keys.
    static QString alertText(const char* message, const char* informative)
    {
        return text(message) + QStringLiteral(" / ") + (informative ? text(informative) : QString());
    }

    // The codes device `index` (the first by default) was asked to write, in order.
    std::vector<int> writtenCodes(size_t index = 0)
    {
        std::vector<int> codes;
        for (const auto& w : simulated(index).writes())
            codes.push_back(w.code);
        return codes;
    }
    // The codes device `index` was asked for ("read 12", "write 9"), with failures marked.
    QStringList requests(size_t index = 0)
    {
        QStringList lines;
        for (const auto& r : simulated(index).configRequests())
            lines.append(QStringLiteral("%1 %2%3")
                             .arg(r.write ? QStringLiteral("write") : QStringLiteral("read"))
                             .arg(r.code)
                             .arg(r.status == 0 ? QString() : QStringLiteral(" failed")));
        return lines;
    }

    // The reference count of every login the gateway keeps for the device, in order.
    std::vector<int> loginCounts(const CDevice& device)
    {
        std::vector<int> counts;
        if (const auto node = center->findNode(device.uniqueId)) {
            node->queue().sync([&] {
                for (const auto& user : node->users())
                    counts.push_back(user->refCnt);
            });
        }
        return counts;
    }

    // The gateway's online notice of a device, posted from another thread as the gateway does.
    static void postOnlineState(int deviceId, bool online)
    {
        std::thread([=] {
            NotificationCenter::defaultCenter().post(GatewayNotifications::kDeviceOnlineStateDidChange,
                nullptr,
                { { GatewayNotifications::kDeviceState, online },
                    { GatewayNotifications::kDeviceId, deviceId } });
        }).join();
    }

    // Saves a picture of `widget` under $KOV_TEST_ARTIFACTS (when set), named after the state.
    static void savePicture(QWidget* widget, const QString& name)
    {
        widgettest::saveArtifact(widget->grab().toImage(), name);
    }

    kovtest::RecordingAdminDialogs* dialogs = nullptr;
    std::unique_ptr<kov::devsim::Simulator> simulator;
    std::unique_ptr<DispatchCenter> center;
    RecordingSVCDelegate host;
    std::vector<std::unique_ptr<SettingViewController>> panes;

private:
    QTemporaryDir m_databaseFolder;
    std::vector<std::shared_ptr<CDevice>> m_opened;
};

} // namespace settingstest
