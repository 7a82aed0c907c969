#pragma once

// What the recorder playback tests run in: a temporary folder with the database,
// the settings file and the user defaults; the media engine with the dummy audio
// driver; recording control and the grids' services over the test's gateway;
// the alert presenter that records its texts and answers the folder chooser.
// And the steps a test takes on the screen: ticking channels, searching a day,
// playing, and waiting for what comes back to the main queue.

#include "playback/NvrVideoPBViewController.h"
#include "playback/RecordFileDownloadWindowController.h"

#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/settings/KOVRecordSetting.h"
#include "core/widgets/CheckCellView.h"
#include "gateway/DispatchCenter.h"
#include "libplay/AVPlay.h"
#include "libplay/recording/DispatchCenterStreamSource.h"
#include "libplay/recording/RecordCenter.h"
#include "liveview/LiveViewEnvironment.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/RecordingAdminDialogs.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace pbtest {

class PlaybackEnvironment {
public:
    explicit PlaybackEnvironment(DispatchCenter& gateway)
    {
        EXPECT_TRUE(m_folder.isValid());
        EXPECT_TRUE(db().openAtPath(m_folder.path() + QStringLiteral("/kov.db")));
        KOVBasicSetting basic(settingsPath());
        basic.setCapturePathName(m_folder.path() + QStringLiteral("/Pictures"));
        EXPECT_TRUE(basic.archive());
        KOVRecordSetting recording(settingsPath());
        recording.setRecordingPathName(m_folder.path() + QStringLiteral("/rec"));
        EXPECT_TRUE(recording.archive());
        EXPECT_TRUE(AVPLAY_Init());
        m_streams = std::make_unique<DispatchCenterStreamSource>(gateway);
        RecordCenter::Environment recordingEnvironment;
        recordingEnvironment.streams = m_streams.get();
        recordingEnvironment.database = &db();
        recordingEnvironment.settingsPath = settingsPath();
        recordingEnvironment.diskUsage = [](const QString&) { return 10.0; };
        recordingEnvironment.notice = [](const QString&, const QString&) {};
        m_recordCenter = std::make_unique<RecordCenter>(recordingEnvironment);
        m_defaults = std::make_unique<UserDefaults>(m_folder.path() + QStringLiteral("/defaults.ini"));
        LiveViewEnvironment::Services services;
        services.gateway = &gateway;
        services.recording = m_recordCenter.get();
        services.defaults = m_defaults.get();
        services.settingsPath = settingsPath();
        services.alert = [](const QString&, std::function<void()> dismissed) {
            if (dismissed)
                dismissed();
        };
        services.alertSound = [] {};
        m_environment = std::make_unique<ScopedLiveViewEnvironment>(services);
        m_dialogs = kovtest::RecordingAdminDialogs::install();
    }

    ~PlaybackEnvironment()
    {
        m_environment.reset();
        m_recordCenter->shutdown();
        m_recordCenter.reset();
        m_streams.reset();
        AVPLAY_Cleanup();
        db().disconnect();
        AdminDialogs::install(nullptr);
    }

    static KOVDatabase& db() { return KOVDatabase::sharedKOVDatabase(); }
    QString folder() const { return m_folder.path(); }
    QString settingsPath() const { return m_folder.path() + QStringLiteral("/kov.ini"); }
    kovtest::RecordingAdminDialogs& dialogs() { return *m_dialogs; }

    // Stores a recorder with its channels (named "<name>_CH<n>").
    std::shared_ptr<CDevice> storeRecorder(const QString& name, const QString& ip, int port, int channels)
    {
        auto device = std::make_shared<CDevice>(-1, name, DeviceTypeNVR, ip, port, QStringLiteral("admin"),
            QString(), 554, QString(), QString(), 0, channels, nullptr);
        EXPECT_GE(db().insertDeviceWithChannels(device), 0);
        return device;
    }
    // The stored device as the screen's tree reads it: a record of its own with its channels.
    static std::shared_ptr<CDevice> readBack(int deviceId)
    {
        for (const auto& device : db().fetchDevicesWithType(DeviceTypeNVR)) {
            if (device->uniqueId == deviceId) {
                db().fetchChannelsWithDevice(device);
                return device;
            }
        }
        return nullptr;
    }
    static int channelId(const std::shared_ptr<CDevice>& device, int index)
    {
        return device->children.at(index)->uniqueId;
    }

    // The texts of the alerts shown so far; each shown one is answered, so the next can show.
    QStringList takeMessages()
    {
        const QStringList texts = m_dialogs->messages();
        m_dialogs->shown.clear();
        while (!m_dialogs->pendingAlerts.empty())
            m_dialogs->pressAlertButton(0);
        return texts;
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<DispatchCenterStreamSource> m_streams;
    std::unique_ptr<RecordCenter> m_recordCenter;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<ScopedLiveViewEnvironment> m_environment;
    kovtest::RecordingAdminDialogs* m_dialogs = nullptr;
};

inline QString text(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }

// A click on a channel's box in the tree.
inline void tick(NvrVideoPBViewController& screen, int channelId)
{
    CheckCellView* cell = screen.checkCellOfChannel(channelId);
    ASSERT_TRUE(cell) << channelId;
    cell->checkBtn()->click();
}

// Searches the day with the kinds ticked now and waits for the result on the main queue.
inline bool search(NvrVideoPBViewController& screen, const QDate& day)
{
    screen.datePicker()->setDate(day);
    screen.findVideos();
    return kovtest::waitUntil([&] { return !screen.isSearching(); }, std::chrono::seconds(20));
}

// Presses play and waits until the starts have come back; true when it plays.
inline bool play(NvrVideoPBViewController& screen)
{
    screen.performPlay();
    kovtest::waitUntil([&] { return !screen.isStarting(); }, std::chrono::seconds(20));
    return screen.isPlaying();
}

} // namespace pbtest
