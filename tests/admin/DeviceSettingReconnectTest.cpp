// The reconnect after a setting that drops the device's connection (countdown, logout with
// or without reset, the new login, Done held back), a failed store, a second notice, a sheet
// closed during the wait, and the gateway's online notices in the tips line.

#include "tests/admin/SheetFixture.h"
#include "tests/settings/GatewayNotices.h"

#include "gateway/GatewayNotifications.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <mutex>

namespace admintest {
namespace {

    // What the tips line showed, with Done's state at that moment.
    struct TipsLog {
        struct Entry {
            QString text;
            bool doneEnabled = true;
        };
        std::vector<Entry> entries;

        // The counts of the countdown lines, in order.
        std::vector<int> countdown() const
        {
            static const QRegularExpression count(
                QStringLiteral("^Saved\\. The device reconnects in (\\d+)s$"));
            std::vector<int> counts;
            for (const Entry& e : entries) {
                const auto match = count.match(e.text);
                if (match.hasMatch())
                    counts.push_back(match.captured(1).toInt());
            }
            return counts;
        }
        int countOf(const QString& text) const
        {
            return int(std::count_if(
                entries.begin(), entries.end(), [&](const Entry& e) { return e.text == text; }));
        }
        // The index of the first entry showing `text`, -1 for none.
        int indexOf(const QString& text) const
        {
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].text == text)
                    return int(i);
            }
            return -1;
        }
    };

    const QString kRelogin = QStringLiteral("Logging in again.....");

    using Notices = settingstest::GatewayNotices;

    class ReconnectTest : public SheetTest {
    protected:
        void follow(TipsLog& tips)
        {
            QObject::connect(sheet.get(), &DeviceSettingSheetController::tipsDidChange, sheet.get(),
                [this, &tips](const QString& text) {
                    tips.entries.push_back({ text, sheet->doneBtn()->isEnabled() });
                });
        }
        static bool reconnectsEnded() { return waitIdle(); }

        // A tick that does not come within any test: the countdown stays where it is
        // until endCountdown().
        static constexpr std::chrono::milliseconds kNeverTicks = std::chrono::hours(1);

        // Lets the countdown of `run` go on at the shortest tick, from now.
        void endCountdown(DeviceSettingReconnect* run)
        {
            dialogs->tick = std::chrono::milliseconds(1);
            auto* countdown = run->findChild<QTimer*>(QStringLiteral("countdown"));
            ASSERT_NE(countdown, nullptr);
            ASSERT_TRUE(countdown->isActive());
            countdown->start(0);
        }
    };

    TEST_F(ReconnectTest, ANoticeCountsDownLogsOutAndLogsInAgainWithDoneHeldBack)
    {
        const auto device = openedDevice(kCam3500);
        const struct {
            QString notice;
            int wait;
            bool reset;
            std::vector<int> countdown;
        } cases[] = {
            { SVCNotice::kIpChange, 30, false,
                { 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                    5, 4, 3, 2, 1 } },
            { SVCNotice::kWebPortChange, 3, false, { 2, 1 } },
            { SVCNotice::kReboot, 2, false, { 1 } },
            { SVCNotice::kP2PChange, 1, false, {} },
            { SVCNotice::kNetInfoChange, 0, false, {} },
            { SVCNotice::kRestoreToFactory, 2, true, { 1 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.notice.toStdString());
            openSheet(device);
            ASSERT_TRUE(panesIdle());
            TipsLog tips;
            follow(tips);
            Notices reloads(GatewayNotifications::kDeviceReload);
            Notices online(GatewayNotifications::kDeviceOnlineStateDidChange);
            pane(0)->notify(c.notice, c.wait);
            EXPECT_TRUE(sheet->reconnect());
            EXPECT_TRUE(sheet->reconnectIndicator()->isVisible());
            EXPECT_FALSE(sheet->doneBtn()->isEnabled());
            if (!c.countdown.empty()) {
                // The first count shows at once.
                ASSERT_FALSE(tips.entries.empty());
                EXPECT_EQ(tips.countdown().front(), c.countdown.front());
                savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_reconnect_countdown"));
            }
            ASSERT_TRUE(
                kovtest::waitUntil([&] { return !sheet->reconnect() && sheet->doneBtn()->isEnabled(); },
                    std::chrono::seconds(20)));
            EXPECT_EQ(tips.countdown(), c.countdown);
            // "relogin" after the last count, the login after it; Done came back only at its end.
            const int relogin = tips.indexOf(kRelogin);
            ASSERT_GE(relogin, 0);
            EXPECT_EQ(tips.countOf(kRelogin), 1);
            for (int i = 0; i <= relogin; ++i)
                EXPECT_FALSE(tips.entries[size_t(i)].doneEnabled)
                    << tips.entries[size_t(i)].text.toStdString();
            EXPECT_TRUE(sheet->tips()->text().isEmpty()
                || sheet->tips()->text() == QStringLiteral("The device is connected again."));
            EXPECT_FALSE(sheet->reconnectIndicator()->isVisible());
            const auto logouts = reloads.all();
            ASSERT_EQ(logouts.size(), 1u);
            EXPECT_EQ(logouts[0].value(GatewayNotifications::kReset).toBool(), c.reset);
            if (!c.reset) {
                // Logged in again: offline with the logout, online with the new login.
                ASSERT_TRUE(kovtest::waitUntil([&] { return isOnline(*device); }));
                const auto states = online.all();
                ASSERT_GE(states.size(), 2u);
                EXPECT_FALSE(states.front().value(GatewayNotifications::kDeviceState).toBool());
                EXPECT_TRUE(states.back().value(GatewayNotifications::kDeviceState).toBool());
                // The sheet's panes read through the login again.
                sheet->refresh();
                ASSERT_TRUE(panesIdle());
                EXPECT_TRUE(dialogs->shown.empty()) << dialogs->messages().join(", ").toStdString();
            }
            ASSERT_TRUE(reconnectsEnded());
            closeSheet();
            if (c.reset) {
                // The reset forgot the logins: the opener's reference went with them.
                center->endConfigDevice(device.get());
                ASSERT_TRUE(beginConfig(*device));
            }
        }
        center->endConfigDevice(device.get());
    }

    TEST_F(ReconnectTest, AStoredChangeIsWhatTheNewLoginUsesAndAFailedStoreIsReported)
    {
        const auto device = openedDevice(kCam5000);
        openSheet(device);
        ASSERT_TRUE(panesIdle());
        // The pane changed the record the sheet holds; the sheet stores that very record.
        device->name = QStringLiteral("Lobby");
        pane(0)->notify(SVCNotice::kIpChange, 2);
        ASSERT_TRUE(reconnectsEnded());
        const auto stored = KOVDatabase::sharedKOVDatabase().fetchDevices();
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0]->name, QStringLiteral("Lobby"));
        EXPECT_TRUE(dialogs->shown.empty());

        // The record cannot be stored: the operator is told, and the reconnect runs all the same.
        ASSERT_TRUE(KOVDatabase::sharedKOVDatabase().deleteDevice(*device));
        TipsLog tips;
        follow(tips);
        pane(0)->notify(SVCNotice::kWebPortChange, 2);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].alert.message, QStringLiteral("The changed device could not be stored."));
        EXPECT_EQ(dialogs->shown[0].window.data(), sheet.get());
        EXPECT_FALSE(dialogs->shown[0].question); // the countdown goes on meanwhile
        EXPECT_TRUE(sheet->reconnect());
        ASSERT_TRUE(reconnectsEnded());
        EXPECT_EQ(tips.countOf(kRelogin), 1);
        ASSERT_TRUE(kovtest::waitUntil([&] { return isOnline(*device); }));
        closeSheet();
        center->endConfigDevice(device.get());
    }

    TEST_F(ReconnectTest, AStoredChangeLeavesTheDeviceInItsGroup)
    {
        KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
        const auto device = openedDevice(kCam5000);
        auto group = std::make_shared<Group>(-1, QStringLiteral("Hall"), GroupTypeDevice, QString());
        group->uniqueId = database.insertGroup(*group);
        ASSERT_GE(group->uniqueId, 0);
        device->group = group;
        ASSERT_TRUE(database.updateDevice(*device));
        // The opener's record knows no group, as a record of the device list does (read without it).
        device->group.reset();
        openSheet(device);
        ASSERT_TRUE(panesIdle());
        device->name = QStringLiteral("Lobby");
        pane(0)->notify(SVCNotice::kIpChange, 2);
        ASSERT_TRUE(reconnectsEnded());
        const auto stored
            = database.fetchDeviceWithEntity(QStringLiteral("id"), QString::number(device->uniqueId));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->name, QStringLiteral("Lobby"));
        const auto storedGroup = stored->group.lock();
        ASSERT_TRUE(storedGroup);
        EXPECT_EQ(storedGroup->uniqueId, group->uniqueId);
        EXPECT_TRUE(dialogs->shown.empty());
        closeSheet();
        center->endConfigDevice(device.get());
    }

    TEST_F(ReconnectTest, ASecondNoticeRestartsTheCountdownWithOneTimerAndOneReload)
    {
        const auto device = openedDevice(kCam3500);
        openSheet(device);
        ASSERT_TRUE(panesIdle());
        TipsLog tips;
        follow(tips);
        // Slow ticks until the second notice, so that it surely comes during the countdown.
        dialogs->tick = std::chrono::milliseconds(50);
        pane(0)->notify(SVCNotice::kIpChange, 30);
        ASSERT_TRUE(kovtest::waitUntil([&] { return tips.countdown().size() >= 3; }));
        dialogs->tick = std::chrono::milliseconds(1);
        const size_t before = tips.countdown().size();
        pane(0)->notify(SVCNotice::kReboot, 5);
        ASSERT_TRUE(reconnectsEnded());
        const std::vector<int> counts = tips.countdown();
        ASSERT_GT(counts.size(), before);
        // After the second notice: 4 down to 1, once each, and a single new login.
        EXPECT_EQ(
            std::vector<int>(counts.begin() + long(before), counts.end()), (std::vector<int> { 4, 3, 2, 1 }));
        EXPECT_EQ(tips.countOf(kRelogin), 1);
        EXPECT_TRUE(sheet->doneBtn()->isEnabled());
        EXPECT_FALSE(sheet->reconnect());
        closeSheet();
        center->endConfigDevice(device.get());
    }

    TEST_F(ReconnectTest, ASheetClosedDuringTheWaitStillGetsItsDeviceBackOnline)
    {
        const auto device = openedDevice(kCam3500);
        for (const char* how : { "close button", "pane" }) {
            SCOPED_TRACE(how);
            openSheet(device);
            ASSERT_TRUE(panesIdle());
            Notices online(GatewayNotifications::kDeviceOnlineStateDidChange);
            // Ticks that never end on their own: the wait is under way when the sheet goes.
            dialogs->tick = kNeverTicks;
            pane(0)->notify(SVCNotice::kIpChange, 30);
            const QPointer<DeviceSettingReconnect> run = sheet->reconnectRun();
            ASSERT_TRUE(run);
            ASSERT_TRUE(kovtest::waitUntil([&] { return !isOnline(*device); }));
            // Closed during the wait; the opener then gives back its reference and drops the sheet.
            if (QLatin1String(how) == QLatin1String("pane"))
                pane(0)->closeView();
            else
                sheet->btnClose()->click();
            EXPECT_TRUE(sheet->hasEnded());
            center->endConfigDevice(device.get());
            sheet.reset();
            flushDeletes();
            EXPECT_EQ(DeviceSettingReconnect::running(), 1);
            EXPECT_FALSE(isOnline(*device));
            ASSERT_TRUE(run);
            EXPECT_EQ(run->reLoadWaitTime(), 29);
            // The rest of the wait at once.
            endCountdown(run);
            ASSERT_TRUE(reconnectsEnded());
            // Logged in again after the wait (and then released, nobody holding it).
            EXPECT_TRUE(isOnline(*device));
            const auto states = online.all();
            ASSERT_FALSE(states.empty());
            EXPECT_TRUE(states.back().value(GatewayNotifications::kDeviceState).toBool());
            drain(*device);
            EXPECT_TRUE(loginCounts(*device).empty()) << "a configuration reference was left behind";
            ASSERT_TRUE(beginConfig(*device));
        }
        center->endConfigDevice(device.get());
    }

    TEST_F(ReconnectTest, AnOnlineNoticeDuringTheWaitKeepsThePanesShutUntilTheNewLogin)
    {
        // The device answers again before the wait is over (a login test of the device list,
        // say): the reconnect still logs it out and in again, so the panes and Save stay shut.
        const auto device = openedDevice(kCam3500);
        openSheet(device);
        ASSERT_TRUE(panesIdle());
        dialogs->tick = kNeverTicks;
        pane(0)->notify(SVCNotice::kIpChange, 30);
        const QPointer<DeviceSettingReconnect> run = sheet->reconnectRun();
        ASSERT_TRUE(run);
        // The logout's offline notice first, then the early online one.
        ASSERT_TRUE(kovtest::waitUntil([&] { return !isOnline(*device); }));
        flushMainQueue();
        postOnlineState(device->uniqueId, true);
        flushMainQueue();
        EXPECT_TRUE(sheet->reconnect());
        EXPECT_TRUE(sheet->reconnectIndicator()->isVisible());
        EXPECT_FALSE(sheet->shouldRespondHitTestForView(sheet->paneArea()));
        EXPECT_FALSE(sheet->saveBtn()->isEnabled());
        EXPECT_FALSE(sheet->doneBtn()->isEnabled());
        endCountdown(run);
        ASSERT_TRUE(reconnectsEnded());
        EXPECT_FALSE(sheet->reconnect());
        EXPECT_TRUE(sheet->shouldRespondHitTestForView(sheet->paneArea()));
        EXPECT_TRUE(sheet->saveBtn()->isEnabled());
        closeSheet();
        center->endConfigDevice(device.get());
    }

    TEST_F(ReconnectTest, OnlineNoticesOfTheDeviceShowInTheTipsLine)
    {
        const auto device = openedDevice(kCam3500);
        openSheet(device);
        ASSERT_TRUE(panesIdle());
        // Another device's notice changes nothing.
        postOnlineState(device->uniqueId + 1, false);
        flushMainQueue();
        EXPECT_TRUE(sheet->tips()->text().isEmpty());
        EXPECT_FALSE(sheet->reconnect());

        postOnlineState(device->uniqueId, false);
        flushMainQueue();
        EXPECT_EQ(sheet->tips()->text(),
            QStringLiteral("The device is disconnected; waiting for it to connect again."));
        EXPECT_TRUE(sheet->reconnect());
        EXPECT_FALSE(sheet->shouldRespondHitTestForView(sheet->paneArea()));
        savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_disconnected"));

        // Ticks long enough to look at the line before it is emptied.
        dialogs->tick = std::chrono::milliseconds(500);
        postOnlineState(device->uniqueId, true);
        flushMainQueue();
        EXPECT_EQ(sheet->tips()->text(), QStringLiteral("The device is connected again."));
        EXPECT_FALSE(sheet->reconnect());
        EXPECT_TRUE(sheet->shouldRespondHitTestForView(sheet->paneArea()));
        // One tick later the line is empty again.
        ASSERT_TRUE(kovtest::waitUntil([&] { return sheet->tips()->text().isEmpty(); }));
        center->endConfigDevice(device.get());
    }

} // namespace
} // namespace admintest
