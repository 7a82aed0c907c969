#pragma once

// The preferences under test: the window and its scenes as the program makes them
// (by class name), in the test program's temporary home with a fresh kov.ini, kov.db
// and user defaults, the recording alert presenter answering for the operator,
// English texts, and the offscreen platform. Helpers store devices, read the plan
// rows back, count notifications and save pictures of what is shown.

#include "admin/SystemSetting/PreferencePanel/YRPreferencePanelController.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferenceRootViewController.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewController.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/DeviceType.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/settings/KOVPathManager.h"
#include "core/settings/KOVRecordSetting.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FreshDatabase.h"
#include "tests/support/RecordingAdminDialogs.h"
#include "tests/support/TestEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace preftest {

// The notifications of one name, as they arrive.
class NotificationLog {
public:
    explicit NotificationLog(const char* name)
        : m_observer(QString::fromLatin1(name), nullptr, [this](const Notification& n) {
            std::lock_guard guard(m_lock);
            m_seen.push_back(n);
        })
    {
    }
    std::vector<Notification> seen()
    {
        std::lock_guard guard(m_lock);
        return m_seen;
    }
    size_t count() { return seen().size(); }
    void clear()
    {
        std::lock_guard guard(m_lock);
        m_seen.clear();
    }

private:
    std::mutex m_lock;
    std::vector<Notification> m_seen;
    NotificationObserver m_observer;
};

// On any fixture base: ::testing::Test, or one that brings the simulator.
template <typename Base = ::testing::Test> class PreferenceTestOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
        dialogs = kovtest::RecordingAdminDialogs::install();
        YRPreferencePanelController::registerClasses();
        ASSERT_TRUE(kovtest::openFreshDatabase());
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        const QString path = defaults.stringForKey(QStringLiteral("bookmarkDataPath"));
        if (!path.isEmpty())
            defaults.removeObjectForKey(path);
        defaults.removeObjectForKey(QStringLiteral("bookmarkDataPath"));
        defaults.synchronize();
    }

    void TearDown() override
    {
        panel.reset();
        flushDeletes();
        AdminDialogs::install(nullptr);
        db().disconnect();
        Base::TearDown();
    }

    static KOVDatabase& db() { return KOVDatabase::sharedKOVDatabase(); }
    static QString settingsPath() { return KOVPathManager::kovConfPath(); }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The window as the shell makes it: by its class name.
    YRPreferencePanelController& openPanel()
    {
        std::unique_ptr<QDialog> made = ClassRegistry<QDialog, QWidget*>::shared().make(
            QStringLiteral("YRPreferencePanelController"), nullptr);
        panel.reset(qobject_cast<YRPreferencePanelController*>(made.release()));
        EXPECT_NE(panel, nullptr);
        panel->show();
        return *panel;
    }

    // Goes from the home scene to the scene of `className` as a click on its item does.
    template <typename Scene> Scene* enter(const QString& className)
    {
        if (!panel)
            openPanel();
        panel->backToHome();
        panel->root()->segueToScene(className);
        return qobject_cast<Scene*>(panel->currentViewController());
    }

    // Presses the push button named `name` inside the current scene.
    void press(const char* name)
    {
        YRPreferenceViewController* scene = panel->currentViewController();
        ASSERT_NE(scene, nullptr);
        auto* button = scene->view()->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    // Saves a picture of the window as it is now.
    void picture(const QString& name)
    {
        ASSERT_NE(panel, nullptr);
        widgettest::saveArtifact(panel->grab().toImage(), name);
    }

    // A stored camera (one channel) or recorder (`channels` channels) with the default rows.
    std::shared_ptr<CDevice> addDevice(const QString& name, int channels)
    {
        auto device = std::make_shared<CDevice>(-1, name, channels > 1 ? DeviceTypeNVR : DeviceTypeIPC,
            QStringLiteral("127.0.0.1"), 9000, QStringLiteral("admin"), QStringLiteral("pw"), 554, name,
            QString(), 0, channels, nullptr);
        EXPECT_GT(db().insertDeviceWithChannels(device), 0);
        return device;
    }
    int channelId(const std::shared_ptr<CDevice>& device, int index)
    {
        return db().fetchChannelIdWithDeviceId(device->uniqueId, index);
    }

    // Fills the settings file to near its size limit (16 KiB), so that a longer value
    // takes it past and the writer refuses the key.
    static void fillSettingsFileNearItsLimit()
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("[FILLER]\n");
        while (file.size() < 16200)
            file.write("KEY=" + QByteArray(60, 'x') + "\n");
    }

    QString lastMessage() const
    {
        return dialogs->shown.empty() ? QString() : dialogs->shown.back().alert.message;
    }

    kovtest::RecordingAdminDialogs* dialogs = nullptr;
    std::unique_ptr<YRPreferencePanelController> panel;
};

using PreferenceTest = PreferenceTestOn<>;

} // namespace preftest
