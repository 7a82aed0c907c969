#pragma once

// The video grid and cell tests: a temporary folder with the database, the
// settings file (snapshot and recording folders inside it) and the user
// defaults; a gateway over the real device library; recording control over that
// gateway; the media engine with the dummy audio driver; and the live view's
// services pointed at all of them, with an alert that records its texts, a
// counted alert sound and a clock the test sets. LiveViewSimulatorFixture adds
// simulated cameras and a recorder in this process.

#include "liveview/LiveViewEnvironment.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/TalkBackChannels.h"
#include "liveview/VideoSurface.h"
#include "liveview/VideoViewController.h"
#include "liveview/VideoViewType.h"
#include "liveview/YRSplitView.h"

#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/model/Poll.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/settings/KOVRecordSetting.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayClock.h"
#include "libplay/AVPlay.h"
#include "libplay/recording/DispatchCenterStreamSource.h"
#include "libplay/recording/RecordCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QDateTime>
#include <QLabel>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace lvtest {

// The owner screen of a grid, recording what the grid tells it.
class RecordingDelegate : public MVVMDelegate {
public:
    bool shouldEnterSingleWnd() override
    {
        ++singleAsked;
        return allowSingle;
    }
    void selectionDidChange(const Notification& n) override
    {
        ++selectionChanges;
        lastSelectionName = n.name;
    }
    void wndStreamTypeDidChange(const Notification& n) override
    {
        streamChanges.push_back({ n.userInfo.value(QStringLiteral("port")).toInt(),
            n.userInfo.value(QStringLiteral("WND_STREAM_TYPE")).toInt() });
        lastStreamName = n.name;
    }
    void didExitFullScreenMode(QObject*) override { ++fullScreenExits; }

    struct StreamChange {
        int viewId;
        int type;
        bool operator==(const StreamChange&) const = default;
    };
    bool allowSingle = true;
    int singleAsked = 0;
    int selectionChanges = 0;
    QString lastSelectionName = QStringLiteral("unset");
    std::vector<StreamChange> streamChanges;
    QString lastStreamName;
    int fullScreenExits = 0;
};

// A camera record with one channel (uniqueId id * 100, logic id 0) as its child.
inline std::shared_ptr<CDevice> camera(int id, const QString& serial = {}, int port = 8000)
{
    auto device = std::make_shared<CDevice>(id, QStringLiteral("cam %1").arg(id), DeviceTypeIPC,
        QStringLiteral("127.0.0.1"), port, QStringLiteral("admin"), QString(), 554, QString(), serial, 0, 1,
        nullptr);
    device->addChildren({ std::make_shared<Channel>(
        id * 100, QStringLiteral("cam %1").arg(id), 0, 0, 0, 0, QString(), QString(), -1, device) });
    return device;
}

// A recorder record with `channels` channels (uniqueIds id * 100 + index).
inline std::shared_ptr<CDevice> recorder(int id, int channels, int port = 8000)
{
    auto device = std::make_shared<CDevice>(id, QStringLiteral("nvr %1").arg(id), DeviceTypeNVR,
        QStringLiteral("127.0.0.1"), port, QStringLiteral("admin"), QString(), 554, QString(), QString(), 0,
        channels, nullptr);
    for (int i = 0; i < channels; ++i)
        device->addChildren({ std::make_shared<Channel>(id * 100 + i,
            QStringLiteral("nvr %1 ch %2").arg(id).arg(i), 0, i, 0, 0, QString(), QString(), -1, device) });
    return device;
}

inline std::shared_ptr<Channel> channelOf(const std::shared_ptr<CDevice>& device, int index = 0)
{
    return std::static_pointer_cast<Channel>(device->children.at(index));
}

// A polling group whose entries show the given channels.
inline std::shared_ptr<Group> pollingGroup(int id, const std::vector<int>& channelIds)
{
    auto group = std::make_shared<Group>(id, QStringLiteral("poll %1").arg(id), GroupTypePolling, QString());
    int sequence = 0;
    for (int channelId : channelIds)
        group->addChildren({ std::make_shared<Poll>(-1, group, channelId, 5, sequence++) });
    return group;
}

// Counts the toolbar notices a cell posts.
class ToolbarNotices {
public:
    ToolbarNotices()
        : m_observer(QStringLiteral("videoViewToolbarButtonStateChangeNotification"), nullptr,
            [this](const Notification& n) {
                notices.push_back(
                    { n.object, n.userInfo.value(QStringLiteral("videoViewToolbarButtonState")).toInt(),
                        n.userInfo.value(QStringLiteral("videoViewToolbarCommand")).toInt() });
            })
    {
    }
    struct Notice {
        const void* sender;
        int state;
        int command;
    };
    std::vector<Notice> notices;

private:
    NotificationObserver m_observer;
};

class LiveViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(db().openAtPath(m_folder.path() + QStringLiteral("/kov.db")));
        KOVBasicSetting basic(settingsPath());
        basic.setCapturePathName(m_folder.path() + QStringLiteral("/Pictures"));
        ASSERT_TRUE(basic.archive());
        KOVRecordSetting recording(settingsPath());
        recording.setRecordingPathName(m_folder.path() + QStringLiteral("/rec"));
        ASSERT_TRUE(recording.archive());
        ASSERT_TRUE(AVPLAY_Init());
        gateway = std::make_unique<DispatchCenter>(TarvexApi::real(), GatewayClock::system());
        streams = std::make_unique<DispatchCenterStreamSource>(*gateway);
        RecordCenter::Environment recordingEnvironment;
        recordingEnvironment.streams = streams.get();
        recordingEnvironment.database = &db();
        recordingEnvironment.settingsPath = settingsPath();
        recordingEnvironment.diskUsage = [](const QString&) { return 10.0; };
        recordingEnvironment.notice = [](const QString&, const QString&) {};
        recordCenter = std::make_unique<RecordCenter>(recordingEnvironment);
        defaults = std::make_unique<UserDefaults>(m_folder.path() + QStringLiteral("/defaults.ini"));
        LiveViewEnvironment::Services services;
        services.gateway = gateway.get();
        services.recording = recordCenter.get();
        services.defaults = defaults.get();
        services.settingsPath = settingsPath();
        services.alert = [this](const QString& message, std::function<void()> dismissed) {
            alerts.push_back(message);
            if (holdAlerts)
                heldDismissals.push_back(std::move(dismissed));
            else if (dismissed)
                dismissed();
        };
        services.alertSound = [this] { ++beeps; };
        services.alertSoundGap = std::chrono::milliseconds(20);
        services.now = [this] { return now; };
        environment = std::make_unique<ScopedLiveViewEnvironment>(services);
    }

    void TearDown() override
    {
        for (auto& grid : m_grids) {
            gateway->removeObserver(grid.get());
            gateway->removePBObserver(grid.get());
        }
        m_grids.clear();
        environment.reset();
        recordCenter->shutdown();
        recordCenter.reset();
        streams.reset();
        gateway.reset();
        AVPLAY_Cleanup();
        db().disconnect();
    }

    static KOVDatabase& db() { return KOVDatabase::sharedKOVDatabase(); }
    QString settingsPath() const { return m_folder.path() + QStringLiteral("/kov.ini"); }
    QString folder() const { return m_folder.path(); }
    QString captureFolder() const { return VideoViewController::capturePath(); }

    // A grid of `cells` cells of `type`, its view 802 x 602, the page size set and
    // the recording delegate its owner. The fixture keeps it.
    MultyVideoViewsManager& makeGrid(
        int cells, VideoViewType type, int pageSize, QSize size = QSize(802, 602))
    {
        auto grid = std::make_unique<MultyVideoViewsManager>();
        for (int i = 0; i < cells; ++i)
            grid->addVideoViewController(std::make_unique<VideoViewController>(i, type));
        grid->view()->resize(size);
        grid->setPageSize(pageSize);
        grid->setDelegate(&delegate);
        m_grids.push_back(std::move(grid));
        return *m_grids.back();
    }
    MultyVideoViewsManager& liveGrid(int pageSize = 4) { return makeGrid(64, VideoViewTypeLive, pageSize); }

    // Shows the grid view in a window of its own and waits until it is on screen.
    void show(MultyVideoViewsManager& grid)
    {
        grid.view()->show();
        ASSERT_TRUE(kovtest::waitUntil(
            [&] { return grid.view()->windowHandle() && grid.view()->windowHandle()->isExposed(); }));
    }

    // The picture of the grid's surface as drawn now.
    static QImage surfaceImage(MultyVideoViewsManager& grid)
    {
        return grid.view()->surface()->grabFramebuffer();
    }

    static void post(const QString& name, const QVariantMap& info = {}, const void* object = nullptr)
    {
        NotificationCenter::defaultCenter().post(name, object, info);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<DispatchCenter> gateway;
    std::unique_ptr<DispatchCenterStreamSource> streams;
    std::unique_ptr<RecordCenter> recordCenter;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<ScopedLiveViewEnvironment> environment;
    RecordingDelegate delegate;
    std::vector<QString> alerts;
    bool holdAlerts = false;
    std::vector<std::function<void()>> heldDismissals;
    std::atomic<int> beeps { 0 };
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));

private:
    std::vector<std::unique_ptr<MultyVideoViewsManager>> m_grids;
};

} // namespace lvtest
