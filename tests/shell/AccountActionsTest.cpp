// Quitting, switching the user and the lock; the refusals while locked and
// without rights; the operation-log rows they write.

#include "tests/shell/ShellFixture.h"

#include "admin/LogQuerySheetController.h"

#include <QAction>
#include <QScopeGuard>
#include <QTableView>

namespace shelltest {
namespace {

    // Tests what the shell does when a user locks, unlocks, switches account or quits, who may do
    // what, and which log rows result. Unlocking, switching and quitting open a login panel; a
    // test answers it with submit or drops it with exitAction, and then compares the current user,
    // the title, the recorded calls and the log. Locking takes effect at once. After the base
    // SetUp an operator and a guest are added, so that the refusals can be tried with fewer rights
    // than the administrator has.
    class AccountActionsTest : public ShellTest {
    protected:
        void SetUp() override
        {
            ShellTest::SetUp();
            addUser(QStringLiteral("op"), QStringLiteral("op-pass"), QStringLiteral("operator"));
            addUser(QStringLiteral("visitor"), QStringLiteral("visitor-pass"), QStringLiteral("guest"));
        }

        QString title() const { return shell->mainWindow()->windowTitle(); }
        bool lockButtonOn() const
        {
            return shell->mainWindow()->action(KOVMainWindow::Action::Lock)->isChecked();
        }
    };

    // Walks through one session and compares the whole log at the end. The account that passes the
    // panel counts, not the one current before it: op opens admin's lock, admin takes over from
    // op, and op confirms the quit while admin is current.
    TEST_F(AccountActionsTest, LockSwitchAndQuitWriteTheirRowsUnderTheAccountThatPassed)
    {
        startAndLogIn();
        // Locking needs no panel.
        shell->mainWindow()->action(KOVMainWindow::Action::Lock)->trigger();
        EXPECT_TRUE(shell->isAppLocked());
        EXPECT_TRUE(lockButtonOn());
        EXPECT_EQ(panel(), nullptr);
        EXPECT_EQ(title(), QStringLiteral("KOV Video Client - admin (locked)"));
        widgettest::saveArtifact(
            shell->mainWindow()->grab().toImage(), QStringLiteral("shell-main-window-locked"));

        // A cancelled unlock stays locked and writes the lock again.
        shell->toggleLock();
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(panel()->op(), KOVOperatorUnlock);
        widgettest::saveArtifact(panel()->window()->grab().toImage(), QStringLiteral("shell-unlock-panel"));
        panel()->exitAction();
        EXPECT_TRUE(shell->isAppLocked());
        EXPECT_TRUE(lockButtonOn());

        // Another valid account unlocks and becomes the current user.
        shell->toggleLock();
        ASSERT_TRUE(submit(QStringLiteral("op"), QStringLiteral("op-pass")));
        EXPECT_FALSE(shell->isAppLocked());
        EXPECT_FALSE(lockButtonOn());
        EXPECT_EQ(shell->currentUser()->userName, QStringLiteral("op"));
        EXPECT_EQ(title(), QStringLiteral("KOV Video Client - op"));

        shell->toggleUser();
        ASSERT_EQ(panel()->op(), KOVOperatorSwitchUser);
        ASSERT_TRUE(submit(QStringLiteral("admin"), QString()));
        EXPECT_EQ(shell->currentUser()->userName, QStringLiteral("admin"));

        // Quitting confirmed by another account than the current one.
        shell->exitAction();
        ASSERT_EQ(panel()->op(), KOVOperatorLogout);
        widgettest::saveArtifact(panel()->window()->grab().toImage(), QStringLiteral("shell-quit-panel"));
        ASSERT_TRUE(submit(QStringLiteral("op"), QStringLiteral("op-pass")));
        // The quit may be recorded some time after submit has returned, so the test waits for it
        // before counting the calls.
        ASSERT_TRUE(kovtest::waitUntil(
            [&] { return !callsStartingWith(QStringLiteral("quitApplication")).empty(); }));
        EXPECT_EQ(callsStartingWith(QStringLiteral("quitApplication")),
            std::vector<QString> { "quitApplication 0" });

        // In order: the login, the lock, the lock written again by the cancelled unlock, op's
        // unlock, admin's switch and op's quit. The login appears as its bare type number 1, the
        // others as text.
        const QStringList expected = { "admin: 1", "admin: 系统加锁", "admin: 系统加锁", "op: 系统解锁",
            "admin: 用户切换", "op: 登出系统" };
        EXPECT_EQ(logRows(), expected);
    }

    // Runs the same cancel for both actions through pointers to members. Unlike a cancelled
    // unlock, these leave no row, so the log still ends with the login.
    TEST_F(AccountActionsTest, ACancelledSwitchOrQuitChangesNothing)
    {
        startAndLogIn();
        for (void (KOVAppDelegate::*action)() :
            { &KOVAppDelegate::toggleUser, &KOVAppDelegate::exitAction }) {
            (shell.get()->*action)();
            ASSERT_NE(panel(), nullptr);
            panel()->exitAction();
            // The panel is deleted later through the event loop; without this the next round could
            // still find the old one.
            flushDeletes();
        }
        EXPECT_EQ(shell->currentUser()->userName, QStringLiteral("admin"));
        EXPECT_TRUE(callsStartingWith(QStringLiteral("quitApplication")).empty());
        EXPECT_EQ(logRows(), QStringList { QStringLiteral("admin: 1") });
    }

    // While a panel is open, another quit, the window's close button and a user switch are
    // ignored. The same pointer and the same op show that the first panel was neither replaced nor
    // given a new purpose, and the log has one quit row.
    TEST_F(AccountActionsTest, ASecondQuitRequestDuringAPanelDoesNothing)
    {
        startAndLogIn();
        shell->exitAction();
        KOVLoginPanelController* first = panel();
        ASSERT_NE(first, nullptr);
        shell->exitAction();
        shell->mainWindow()->close(); // the window's close button asks to quit too
        shell->toggleUser();
        EXPECT_EQ(panel(), first);
        EXPECT_EQ(panel()->op(), KOVOperatorLogout);
        ASSERT_TRUE(submit(QStringLiteral("admin"), QString()));
        ASSERT_TRUE(kovtest::waitUntil(
            [&] { return !callsStartingWith(QStringLiteral("quitApplication")).empty(); }));
        EXPECT_EQ(logRows(), (QStringList { "admin: 1", "admin: 登出系统" }));
    }

    // There are two kinds of refusal. Under the lock the message asks to unlock first, even from
    // the administrator; without rights it has no second text. The log is open to a guest, while
    // preferences and adding a device are refused to operator and guest alike. Help and changing
    // the tab go on working under the lock.
    TEST_F(AccountActionsTest, RefusalsWhileLockedAndWithoutRights)
    {
        using Action = std::function<void(KOVAppDelegate&)>;
        const Action quit = [](KOVAppDelegate& s) { s.exitAction(); };
        const Action switchUser = [](KOVAppDelegate& s) { s.toggleUser(); };
        const Action logs = [](KOVAppDelegate& s) { s.viewLogs(); };
        const Action preferences = [](KOVAppDelegate& s) { s.activePreferencePanel(); };
        const Action addDevice = [](KOVAppDelegate& s) { s.addDevice(nullptr); };
        const Action help = [](KOVAppDelegate& s) { s.help(); };
        const Action tab2 = [](KOVAppDelegate& s) { s.toggleViewAction(2); };
        const QString locked = KOVAppDelegate::kLockedMessage;
        const QString unlockFirst = QStringLiteral("请先解锁");
        const QString noRights = KOVAppDelegate::kNoRightsMessage;
        const QString none;
        // The note is compared in every case: a refusal has to leave the status bar empty, and in
        // this table just the log and the preferences, when allowed, put a sentence there.
        const struct {
            const char* name;
            Action action;
            const char* account;
            const char* password;
            bool lock;
            QString message; // empty: not refused
            QString informative;
            const char* note; // the status bar's note afterwards
        } cases[] = {
            { "quit while locked", quit, "admin", "", true, locked, unlockFirst, "" },
            { "switch while locked", switchUser, "admin", "", true, locked, unlockFirst, "" },
            { "log while locked", logs, "admin", "", true, locked, unlockFirst, "" },
            { "preferences while locked", preferences, "admin", "", true, locked, unlockFirst, "" },
            { "add device while locked", addDevice, "admin", "", true, locked, unlockFirst, "" },
            { "preferences as operator", preferences, "op", "op-pass", false, noRights, none, "" },
            { "add device as operator", addDevice, "op", "op-pass", false, noRights, none, "" },
            { "preferences as guest", preferences, "visitor", "visitor-pass", false, noRights, none, "" },
            { "add device as guest", addDevice, "visitor", "visitor-pass", false, noRights, none, "" },
            // Not refused; the screens are not part of this build.
            { "log as guest", logs, "visitor", "visitor-pass", false, none, none,
                "The operation log viewer is not part of this version yet." },
            { "preferences as administrator", preferences, "admin", "", false, none, none,
                "The preferences are not part of this version yet." },
            // Not refused: the add-device sheet opens (AddDeviceFromShellTest).
            { "add device as administrator", addDevice, "admin", "", false, none, none, "" },
            { "help while locked", help, "admin", "", true, none, none, "" },
            { "a tab while locked", tab2, "admin", "", true, none, none, "" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case gets a new shell, since the account, the lock and an opened sheet would
            // carry over. Deletions still waiting from the old one are run before the next starts.
            shell.reset();
            flushDeletes();
            calls.clear();
            startAndLogIn(QString::fromLatin1(c.account), QString::fromLatin1(c.password));
            if (c.lock)
                shell->toggleLock();
            dialogs->shown.clear();
            c.action(*shell);
            if (c.message.isEmpty()) {
                EXPECT_TRUE(dialogs->shown.empty())
                    << dialogs->messages().join(QStringLiteral("; ")).toStdString();
            } else {
                // Exactly one alert on the main window and no login panel: a refused quit or
                // switch stops before it asks for an account.
                ASSERT_EQ(dialogs->shown.size(), 1u);
                EXPECT_EQ(dialogs->shown[0].alert.message, c.message);
                EXPECT_EQ(dialogs->shown[0].alert.informative, c.informative);
                EXPECT_EQ(dialogs->shown[0].window, shell->mainWindow());
                EXPECT_EQ(panel(), nullptr);
            }
            EXPECT_EQ(shell->mainWindow()->statusNote(), QString::fromUtf8(c.note));
        }
        // The last two went through: help opened its page, the tab changed.
        EXPECT_EQ(shell->curTag(), 2);
    }

    // Registers plain dialogs under the names the shell looks up, so the opening is tested apart
    // from the real screens. With a class registered the window opens and the status bar stays
    // empty; without one the shell writes a note, as the table of refusals expects.
    TEST_F(AccountActionsTest, RegisteredWindowsOpenApplicationModalAndGoWhenDone)
    {
        using WindowRegistry = ClassRegistry<QDialog, QWidget*>;
        for (const QString& name :
            { KOVAppDelegate::kLogQueryClassName, KOVAppDelegate::kPreferencesClassName }) {
            // The name is captured by value because the factory is called after the loop variable
            // has gone.
            WindowRegistry::shared().registerClass(name, [name](QWidget* parent) {
                auto dialog = std::make_unique<QDialog>(parent);
                dialog->setObjectName(name);
                return dialog;
            });
        }
        startAndLogIn();
        for (void (KOVAppDelegate::*action)() :
            { &KOVAppDelegate::viewLogs, &KOVAppDelegate::activePreferencePanel }) {
            (shell.get()->*action)();
            auto* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(window->parentWidget(), shell->mainWindow());
            // QPointer turns null when the dialog is destroyed, so the wait below can tell a
            // dialog that was deleted after accept from one that is just hidden.
            QPointer<QDialog> dialog = qobject_cast<QDialog*>(window);
            ASSERT_TRUE(dialog);
            // While it is up, the status bar waits.
            EXPECT_TRUE(KOVAppDelegate::isApplicationModalWindowUp());
            dialog->accept();
            ASSERT_TRUE(kovtest::waitUntil([&] {
                flushDeletes();
                return dialog.isNull();
            }));
        }
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_TRUE(shell->mainWindow()->statusNote().isEmpty());
        // The registry is shared between tests; a class left behind would open a window where
        // another test expects the note.
        for (const QString& name :
            { KOVAppDelegate::kLogQueryClassName, KOVAppDelegate::kPreferencesClassName })
            WindowRegistry::shared().unregisterClass(name);
    }

    // A guest may read the log although the preferences are closed to it. The row looked for is
    // the login written at the start of this same test, so the viewer has to show it without a
    // further step.
    TEST_F(AccountActionsTest, AGuestOpensTheOperationLogViewerWithItsOwnEntries)
    {
        // Only the viewer: the other suites expect the preferences' note.
        LogQuerySheetController::registerClass();
        // The guard also runs when an ASSERT returns early, so the viewer's class leaves the
        // shared registry on each way out.
        const auto unregister = qScopeGuard([] {
            ClassRegistry<QDialog, QWidget*>::shared().unregisterClass(LogQuerySheetController::kClassName);
        });
        startAndLogIn(QStringLiteral("visitor"), QStringLiteral("visitor-pass"));
        shell->viewLogs();
        QPointer<LogQuerySheetController> viewer
            = qobject_cast<LogQuerySheetController*>(QApplication::activeModalWidget());
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(shell->mainWindow()->statusNote().isEmpty());
        // Today's login of the guest is among its rows, under the login type's text.
        const QAbstractItemModel* rows = viewer->tableView()->model();
        bool found = false;
        for (int row = 0; row < rows->rowCount(); ++row) {
            // Column 2 holds the account and column 3 the text of the type. One matching row
            // anywhere is enough, so its position does not matter.
            found = found
                || (rows->index(row, 2).data().toString() == QLatin1String("visitor")
                    && rows->index(row, 3).data().toString()
                        == KOVLocalizedString(QStringLiteral("Logquery_type1")));
        }
        EXPECT_TRUE(found);
        widgettest::saveArtifact(viewer->grab().toImage(), QStringLiteral("shell-log-viewer"));
        viewer->close();
        ASSERT_TRUE(kovtest::waitUntil([&] {
            flushDeletes();
            return viewer.isNull();
        }));
    }

    // Compares the recorded call, whose expected text names the page's file without a directory.
    TEST_F(AccountActionsTest, HelpOpensThePageAsAFile)
    {
        startAndLogIn();
        shell->help();
        EXPECT_EQ(
            callsStartingWith(QStringLiteral("openUrl")), std::vector<QString> { "openUrl TarvexKOV.htm" });
    }

} // namespace
} // namespace shelltest
