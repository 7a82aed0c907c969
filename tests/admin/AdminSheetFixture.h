#pragma once

// The device administration sheets under test: simulated devices in this process on free loopback
// ports (answering the device search), the real device library with short time-outs, the shared
// database fresh in the test program's temporary home, the recording alert presenter (which also
// answers the credential dialog), English texts.

#include "admin/ModifyLoginInfoSheetController.h"
#include "core/db/KOVDatabase.h"
#include "core/settings/KOVPathManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "tests/support/FreshDatabase.h"
#include "tests/support/InProcessDevices.h"
#include "tests/support/RecordingAdminDialogs.h"
#include "tests/support/TestEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace admintest {

// Porch: a camera with its factory account; Yard: a camera with a password; Shed: an 8-channel
// recorder with its factory account; Attic: a camera whose MAC address the tests store first.
inline const char* kAdministrationDevices = R"({
    "devices": [
        { "kind": "camera", "name": "Porch", "address": "127.0.0.1", "mac": "0012AB0000A1", "serial": "UID-PORCH" },
        { "kind": "camera", "name": "Yard", "address": "127.0.0.1", "mac": "0012AB0000A2", "serial": "UID-YARD",
          "accounts": [ { "user": "admin", "password": "yard-pass-1" } ] },
        { "kind": "recorder", "name": "Shed", "address": "127.0.0.1", "mac": "0012AB0000B1", "serial": "UID-SHED",
          "channels": 8 },
        { "kind": "camera", "name": "Attic", "address": "127.0.0.1", "mac": "0012AB0000A3", "serial": "UID-ATTIC" }
    ]
})";

class AdminSheetTest : public ::testing::Test {
protected:
    static constexpr size_t kPorch = 0;
    static constexpr size_t kYard = 1;
    static constexpr size_t kShed = 2;
    static constexpr size_t kAttic = 3;

    void SetUp() override
    {
        Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
        dialogs = kovtest::RecordingAdminDialogs::install();
        std::string error;
        ASSERT_TRUE(m_devices.start(kAdministrationDevices, error)) << error;
        sim = &m_devices.simulator();

        ASSERT_TRUE(kovtest::openFreshDatabase());
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AdminDialogs::install(nullptr);
        db().disconnect();
        m_devices.stop();
        sim = nullptr;
    }

    static KOVDatabase& db() { return KOVDatabase::sharedKOVDatabase(); }
    kov::devsim::SimDevice& device(size_t index) { return sim->device(index); }
    QString port(size_t index) { return QString::number(device(index).port()); }

    // The credential dialog, the next time a sheet runs one: types the account and presses OK.
    void answerCredentialDialog(const QString& user, const QString& password)
    {
        dialogs->dialogAnswers.push_back([user, password](QDialog& dialog) {
            auto& change = dynamic_cast<ModifyLoginInfoSheetController&>(dialog);
            if (change.userTF()->isEnabled())
                change.userTF()->setText(user);
            change.pwdTF()->setText(password);
            change.pwdConfirmTF()->setText(password);
            widgettest::saveArtifact(
                change.grab().toImage(), QStringLiteral("admin-credential-dialog-filled"));
            change.okButton()->click();
        });
    }
    void cancelCredentialDialog()
    {
        dialogs->dialogAnswers.push_back([](QDialog& dialog) {
            dynamic_cast<ModifyLoginInfoSheetController&>(dialog).cancelButton()->click();
        });
    }

    // Whether `user` with `password` logs in to the device now.
    bool accepts(size_t index, const char* user, const char* password)
    {
        LoginParam p {};
        std::strcpy(p.ip, "127.0.0.1");
        p.port = device(index).port();
        std::strncpy(p.userName, user, sizeof p.userName - 1);
        std::strncpy(p.password, password, sizeof p.password - 1);
        p.uidEmpty = 1;
        const bool recorder = device(index).isRecorder();
        const TVX_HANDLE h = recorder ? TARVEX_NVR_Login(&p) : TARVEX_NET_Login(&p);
        if (h < 0)
            return false;
        if (recorder)
            TARVEX_NVR_Logout(h);
        else
            TARVEX_NET_Logout(h);
        return true;
    }

    // Stores a device the way the sheets find it stored.
    std::shared_ptr<CDevice> storeDevice(const QString& name, size_t index, const QString& user,
        const QString& password, const QString& serial = QString())
    {
        const DeviceType type = device(index).isRecorder() ? DeviceTypeNVR : DeviceTypeIPC;
        auto stored
            = std::make_shared<CDevice>(-1, name, type, QStringLiteral("127.0.0.1"), device(index).port(),
                user, password, device(index).port(), QString::fromStdString(device(index).profile().mac),
                serial, 0, type == DeviceTypeNVR ? 8 : 1, nullptr);
        EXPECT_GT(db().insertDeviceWithChannels(stored), 0);
        return stored;
    }

    kovtest::RecordingAdminDialogs* dialogs = nullptr;
    kovtest::InProcessDevices m_devices;
    kov::devsim::Simulator* sim = nullptr;
};

} // namespace admintest
