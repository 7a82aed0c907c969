// The live-view tab of this build: the stored devices with their online state,
// and no clicks while the application is locked.

#include "tests/shell/ShellFixture.h"

#include "gateway/GatewayNotifications.h"
#include "platform/foundation/NotificationCenter.h"

#include <QLabel>
#include <QTreeWidget>

namespace shelltest {
namespace {

    // Checks the device tree against stored devices and a faked online service, then the texts of
    // the two playback tabs. The first test stores its devices and the online answers before it
    // logs in, because the list is filled and every device is tested once during the start. Later
    // state changes reach the tree through the notification center, even from another thread.
    // Locking then has to keep mouse clicks from selecting a row until a password has been
    // accepted.
    TEST_F(ShellTest, TheDeviceListShowsOnlineStatesAndSwallowsClicksWhileLocked)
    {
        QList<std::shared_ptr<CDevice>> devices;
        for (const char* name : { "Lobby", "Back door" }) {
            auto device = std::make_shared<CDevice>(-1, QString::fromLatin1(name), DeviceTypeIPC,
                QStringLiteral("192.0.2.7"), 8000, QStringLiteral("admin"), QString(), 554,
                QString::fromLatin1(name), QString(), 0, 1, nullptr);
            ASSERT_GT(db().insertDeviceWithChannels(device), 0);
            devices.append(device);
        }
        makeShell();
        // The insert has given the device its id by now. Only the first one is marked, so row 0
        // must read Online and row 1 Offline.
        services->online.insert(devices[0]->uniqueId);
        startAndLogIn();
        auto* list = shell->mainWindow()->findChild<QTreeWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("Online"));
        EXPECT_EQ(list->topLevelItem(1)->text(3), QStringLiteral("Offline"));
        EXPECT_EQ(callsStartingWith(QStringLiteral("testOnline")).size(), 2u);

        // The gateway's notice comes from a device queue.
        std::thread([&] {
            // The join guarantees that the notice was posted, not that the tree has taken it over
            // on its own thread, hence the wait that follows.
            NotificationCenter::defaultCenter().post(GatewayNotifications::kDeviceOnlineStateDidChange,
                nullptr,
                { { GatewayNotifications::kDeviceState, true },
                    { GatewayNotifications::kDeviceId, devices[1]->uniqueId } });
        }).join();
        ASSERT_TRUE(
            kovtest::waitUntil([&] { return list->topLevelItem(1)->text(3) == QStringLiteral("Online"); }));

        // visualItemRect answers in viewport coordinates, so the click has to go to the viewport
        // and not to the tree itself.
        const auto clickRow = [&](int row) {
            const QRect rect = list->visualItemRect(list->topLevelItem(row));
            widgettest::click(list->viewport(), rect.center());
        };
        shell->toggleLock();
        clickRow(1);
        EXPECT_FALSE(list->topLevelItem(1)->isSelected());
        // Toggling a locked shell does not unlock it at once; it asks for a login, which the next
        // line answers.
        shell->toggleLock();
        ASSERT_TRUE(submit(QStringLiteral("admin"), QString()));
        clickRow(1);
        EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    }

} // namespace
} // namespace shelltest

namespace shelltest {
namespace {

    TEST_F(ShellTest, ThePlaybackTabsNameTheScreensToCome)
    {
        startAndLogIn();
        const struct {
            int tag;
            const char* title;
            const char* picture;
        } tabs[] = { { 2, "Local Playback", "shell-tab-local-playback" },
            { 3, "Recorder Playback", "shell-tab-recorder-playback" } };
        for (const auto& tab : tabs) {
            shell->toggleViewAction(tab.tag);
            // Ends the switch between tabs at once, so that the new view is already visible when
            // it is checked.
            shell->finishTabTransition();
            QWidget* view = shell->existingTabMVC(tab.tag)->view();
            ASSERT_TRUE(view->isVisible());
            QStringList texts;
            for (const QLabel* label : view->findChildren<QLabel*>())
                texts.append(label->text());
            EXPECT_EQ(texts,
                (QStringList { QString::fromLatin1(tab.title), "This screen comes in a later version." }));
            widgettest::saveArtifact(shell->mainWindow()->grab().toImage(), QString::fromLatin1(tab.picture));
        }
    }

} // namespace
} // namespace shelltest
