#pragma once

// The recorder playback screen over the gateway, the real device library and
// simulated recorders in this process: the eight-channel recorder of the gateway
// tests with three days of recordings (cameras on channels 0 to 3), stored as
// "NVR", and, when a test asks for them, recorders of this suite's own set: one of
// four channels with cameras on 0 and 1, and one of 32 channels with cameras on 0
// and 31. Each stored recorder is logged in through the gateway with its channels
// read, as the program's first online test does.

#include "tests/gateway/SimulatorGatewayFixture.h"
#include "tests/playback/DecodedPicture.h"
#include "tests/playback/PlaybackEnvironment.h"

#include "playback/TimeTableView.h"

#include "gateway/DeviceNode.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/VideoViewController.h"
#include "liveview/YRSplitView.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QWindow>

namespace pbtest {

inline const char* kOwnRecorders = R"({
    "devices": [
        { "kind": "recorder", "name": "Quiet", "address": "127.0.0.1", "mac": "001202000201", "channels": 4,
          "cameras": [ { "channel": 0, "name": "Lobby" }, { "channel": 1, "name": "Yard" } ] },
        { "kind": "recorder", "name": "Wide", "address": "127.0.0.1", "mac": "001202000202", "channels": 32,
          "cameras": [ { "channel": 0, "name": "First" }, { "channel": 31, "name": "Last" } ] }
    ]
})";

class ScreenOverSimulator : public GatewayOverSimulator {
protected:
    static constexpr size_t kQuiet = 0;
    static constexpr size_t kWide = 1;

    void SetUp() override
    {
        GatewayOverSimulator::SetUp();
        if (HasFatalFailure())
            return;
        env = std::make_unique<PlaybackEnvironment>(*center);
    }
    void TearDown() override
    {
        screen.reset();
        // What the screen left on its way is finished before the gateway goes.
        EXPECT_TRUE(kovtest::waitUntil([] { return NvrVideoPBViewController::pendingWork() == 0; }));
        env.reset();
        center.reset();
        GatewayOverSimulator::TearDown();
        m_own.reset();
    }

    // The simulator of this suite's own recorders, started on first use.
    kov::devsim::SimDevice& own(size_t index)
    {
        if (!m_own) {
            std::string error;
            auto set = kov::devsim::DeviceSetReader::readText(kOwnRecorders, error);
            EXPECT_TRUE(set) << error;
            m_own = std::make_unique<kov::devsim::Simulator>(*set);
            EXPECT_TRUE(m_own->start(false, error)) << error;
        }
        return m_own->device(index);
    }

    // Stores a recorder of a simulator and logs the gateway in to it; waits until its cameras' channels
    // (the mask) are reported.
    std::shared_ptr<CDevice> storeOnline(
        const QString& name, kov::devsim::SimDevice& sim, int channels, uint32_t cameras)
    {
        auto stored = env->storeRecorder(name, QStringLiteral("127.0.0.1"), sim.port(), channels);
        auto login = PlaybackEnvironment::readBack(stored->uniqueId);
        EXPECT_TRUE(login);
        if (!login)
            return stored;
        m_logins.push_back(login);
        center->testOnlineUseDevice(login.get());
        EXPECT_TRUE(kovtest::eventually(
            [&] {
                const auto node = center->findNode(stored->uniqueId);
                if (!node)
                    return false;
                bool ready = false;
                node->queue().sync(
                    [&] { ready = node->isOnline() && (node->chnEnable & cameras) == cameras; });
                return ready;
            },
            std::chrono::seconds(15)))
            << name.toStdString();
        return stored;
    }
    std::shared_ptr<CDevice> storeNvr()
    {
        return storeOnline(QStringLiteral("NVR"), device(kRecorder), 8, 0xfu);
    }

    NvrVideoPBViewController& makeScreen()
    {
        screen = std::make_unique<NvrVideoPBViewController>(center.get());
        screen->setFillingTimeout(std::chrono::milliseconds(300));
        QWidget* view = screen->view();
        view->resize(1360, 820);
        view->show();
        EXPECT_TRUE(
            kovtest::waitUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
        return *screen;
    }

    static int channel(const std::shared_ptr<CDevice>& device, int index)
    {
        return PlaybackEnvironment::channelId(device, index);
    }
    static QDate yesterday() { return QDate::currentDate().addDays(-1); }

    // The size of the last picture of a port (empty: none yet).
    static QSize pictureOfPort(int port) { return pbtest::pictureOfPort(port); }
    // Waits until the recorder has logged `count` playback commands; returns them.
    static std::vector<kov::devsim::PlaybackCommandRecord> commandsOf(
        kov::devsim::SimDevice& sim, size_t count)
    {
        kovtest::eventually([&] { return sim.playbackCommands().size() >= count; });
        return sim.playbackCommands();
    }

    std::unique_ptr<PlaybackEnvironment> env;
    std::unique_ptr<NvrVideoPBViewController> screen;

private:
    std::unique_ptr<kov::devsim::Simulator> m_own;
    std::vector<std::shared_ptr<CDevice>> m_logins;
};

} // namespace pbtest
