// The login panel: what it proposes, what it stores, its refusals, automatic
// login, one check at a time, and the account that becomes current.

#include "tests/shell/ShellFixture.h"

#include "core/model/BasicSettingOptions.h"

#include <QKeyEvent>

namespace shelltest {
namespace {

    // Opens the login panel through the shell in its different modes, fills it in, and reads back
    // the answer code, the stored options and the current user. openPanel creates the shell when
    // there is none and collects the answers in codes, where 1 stands for an accepted login and 0
    // for a cancelled panel. What the panel reads on opening, such as the last user and the option
    // bits, must be stored before openPanel is called. Password checks answer later, so tests that
    // start one directly wait for a dialog or for the check to end before they judge the result.
    constexpr std::uint64_t kSavePassword = BasicSettingOptionSavePassword;
    constexpr std::uint64_t kAutoLogin = BasicSettingOptionAutoLogin;

    class LoginPanelTest : public ShellTest {
    protected:
        // The user "op" (an operator) logged in last, with these options.
        void operatorLoggedInLast(std::uint64_t extraOptions)
        {
            // The user is added first because the settings refer to it by the id the database
            // hands out.
            const int id
                = addUser(QStringLiteral("op"), QStringLiteral("op-pass"), QStringLiteral("operator"));
            KOVBasicSetting setting(settingsPath());
            setting.setVersion(QStringLiteral("V0.1.0"));
            setting.setLatestUserId(id);
            setting.setOptions(1 | extraOptions);
            // A failed ASSERT leaves only this helper, not the test that called it; the same holds
            // for the one in openPanel.
            ASSERT_TRUE(setting.archive());
        }

        // A panel of mode `op`, opened the way its action opens it.
        void openPanel(KOVOperator op)
        {
            // An existing shell is kept, so one test can open several panels in turn, or prepare
            // the shell's services itself beforehand.
            if (!shell)
                makeShell();
            shell->showLoginPanelForOperator(op, [this](int code) { codes.push_back(code); });
            ASSERT_NE(panel(), nullptr);
        }

        // One entry for each answer, in order. Empty means that no panel has ended yet, which is
        // how refusals are told from a cancel.
        std::vector<int> codes;
    };

    TEST_F(LoginPanelTest, AFreshInstallationProposesAdminAndLogsInWithTheEmptyPassword)
    {
        openPanel(KOVOperatorLogin);
        EXPECT_EQ(panel()->userName()->text(), QStringLiteral("admin"));
        EXPECT_TRUE(panel()->password()->text().isEmpty());
        EXPECT_EQ(panel()->ok()->text(), QStringLiteral("Log In"));
        widgettest::saveArtifact(panel()->window()->grab().toImage(), QStringLiteral("shell-login-panel"));

        ASSERT_TRUE(submit(QStringLiteral("admin"), QString()));
        EXPECT_EQ(codes, std::vector<int> { 1 });
        ASSERT_TRUE(shell->currentUser().has_value());
        EXPECT_EQ(shell->currentUser()->userName, QStringLiteral("admin"));
        // Read through a new settings object, so the id must have reached the file and not just
        // the shell's memory.
        EXPECT_EQ(KOVBasicSetting(settingsPath()).latestUserId(), db().fetchRootId());
    }

    TEST_F(LoginPanelTest, TheDefaultTableShowsThePanelInChinese)
    {
        // Set before the panel opens, because the button and window titles are expected in this
        // language from the start.
        Localization::shared().setPreferredLanguages({ QStringLiteral("zh-Hans-CN") });
        openPanel(KOVOperatorUnlock);
        EXPECT_EQ(panel()->ok()->text(), QStringLiteral("解锁"));
        EXPECT_EQ(panel()->window()->windowTitle(), QStringLiteral("解锁"));
        widgettest::saveArtifact(
            panel()->window()->grab().toImage(), QStringLiteral("shell-unlock-panel-zh"));
        // The localization is shared by the whole process; left in Chinese, it would break later
        // tests that compare English texts.
        Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
    }

    TEST_F(LoginPanelTest, ButtonTitlesFollowTheMode)
    {
        // The modes are held as plain unsigned numbers so that 7, which is none of the four, can
        // be passed too; it falls back to "OK".
        const std::pair<unsigned, const char*> titles[]
            = { { KOVOperatorLogin, "Log In" }, { KOVOperatorLogout, "Log Out" },
                  { KOVOperatorSwitchUser, "Log In" }, { KOVOperatorUnlock, "Unlock" }, { 7, "OK" } };
        for (const auto& [op, title] : titles)
            EXPECT_EQ(KOVLoginPanelController::titleForOption(op), QString::fromLatin1(title)) << op;
    }

    TEST_F(LoginPanelTest, RefusalsShakeShowTheirTextAndKeepThePanelOpen)
    {
        addUser(QStringLiteral("op"), QStringLiteral("op-pass"), QStringLiteral("operator"));
        // An unknown name and a wrong password give the same text, so the message does not tell
        // which of the two was wrong.
        const struct {
            const char* name;
            const char* password;
            const char* message;
        } cases[] = {
            { "", "", "Enter a user name." },
            { "nobody", "", "The user name or the password is not correct." },
            { "op", "wrong", "The user name or the password is not correct." },
            { "OP", "op-pass", "The user name or the password is not correct." }, // names are case-sensitive
        };
        openPanel(KOVOperatorLogin);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Shown dialogs pile up over the cases, as one panel serves them all, so each case is
            // measured against the count before it: exactly one more.
            const size_t before = dialogs->shown.size();
            ASSERT_TRUE(submit(QString::fromLatin1(c.name), QString::fromLatin1(c.password)));
            ASSERT_EQ(dialogs->shown.size(), before + 1);
            EXPECT_EQ(dialogs->shown.back().alert.message, QString::fromLatin1(c.message));
            EXPECT_EQ(dialogs->shown.back().window, panel()->window());
            EXPECT_TRUE(panel()->ok()->isEnabled());
            EXPECT_FALSE(panel()->isFinished());
        }
        EXPECT_TRUE(codes.empty());
        EXPECT_FALSE(shell->currentUser().has_value());
    }

    TEST_F(LoginPanelTest, ChoicesAreStoredWithTheUserWhoPassed)
    {
        const struct {
            const char* name;
            bool savePassword;
            bool autoLogin;
            std::uint64_t stored;
        } cases[] = {
            { "both off clear both bits", false, false, 1 },
            { "remember password", true, false, 1 | kSavePassword },
            { "automatic login", true, true, 1 | kSavePassword | kAutoLogin },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Both login bits start out set, so the first case proves that they are cleared. The
            // search bit belongs to no choice on the panel and must survive every case: there, all
            // four values go in and 1 with the search bit remains.
            setOptions(1 | kSavePassword | kAutoLogin | BasicSettingOptionAutoSearch);
            openPanel(KOVOperatorSwitchUser); // no automatic login here
            panel()->setSavePassword(c.savePassword);
            panel()->setAutoLogin(c.autoLogin);
            ASSERT_TRUE(submit(QStringLiteral("admin"), QString()));
            EXPECT_EQ(options(), c.stored | BasicSettingOptionAutoSearch);
        }
    }

    TEST_F(LoginPanelTest, AutoLoginTurnsRememberPasswordOnButNotOff)
    {
        openPanel(KOVOperatorLogin);
        QCheckBox* save = panel()->savePasswordButton();
        QCheckBox* automatic = panel()->autoLoginButton();
        ASSERT_FALSE(save->isChecked());
        // From both boxes off, this one click ends with both on.
        automatic->click();
        EXPECT_TRUE(panel()->isAutoLogin());
        EXPECT_TRUE(panel()->isSavePassword());
        EXPECT_TRUE(save->isChecked());
        // The way back is not symmetric: automatic login goes off, but the password stays
        // remembered.
        automatic->click();
        EXPECT_FALSE(panel()->isAutoLogin());
        EXPECT_TRUE(panel()->isSavePassword());
    }

    TEST_F(LoginPanelTest, TheRememberedPasswordFillsTheStartUpPanelOnly)
    {
        operatorLoggedInLast(kSavePassword);
        for (KOVOperator op :
            { KOVOperatorLogin, KOVOperatorLogout, KOVOperatorSwitchUser, KOVOperatorUnlock }) {
            SCOPED_TRACE(op);
            openPanel(op);
            EXPECT_EQ(panel()->userName()->text(), QStringLiteral("op"));
            // Only the start-up mode may fill in the stored password; the other three show the
            // name and leave the field empty, although the option is still ticked.
            EXPECT_EQ(
                panel()->password()->text(), op == KOVOperatorLogin ? QStringLiteral("op-pass") : QString());
            EXPECT_TRUE(panel()->isSavePassword());
            // Cancelling and flushing the deferred deletions makes room for the next mode, since
            // the shell holds at most one panel.
            panel()->exitAction();
            flushDeletes();
        }
        // Return in the empty password field of an unlock panel unlocks nothing.
        openPanel(KOVOperatorUnlock);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key is delivered at once, but the check it starts answers later, so the refusal has
        // to be awaited.
        QApplication::sendEvent(panel()->password(), &enter);
        ASSERT_TRUE(kovtest::waitUntil([&] { return !dialogs->shown.empty(); }));
        EXPECT_EQ(dialogs->shown.back().alert.message,
            QStringLiteral("The user name or the password is not correct."));
        // Four zeros for the four cancelled panels; the refused unlock added nothing.
        EXPECT_EQ(codes, std::vector<int>({ 0, 0, 0, 0 }));
    }

    TEST_F(LoginPanelTest, AutomaticLoginRunsAtStartUpOnly)
    {
        operatorLoggedInLast(kSavePassword | kAutoLogin);
        // The start-up mode is left out here and tried last, because its panel logs in and closes
        // by itself.
        for (KOVOperator op : { KOVOperatorLogout, KOVOperatorSwitchUser, KOVOperatorUnlock }) {
            SCOPED_TRACE(op);
            openPanel(op);
            EXPECT_FALSE(panel()->isAutoLoginPending());
            EXPECT_FALSE(panel()->isChecking());
            panel()->exitAction();
            flushDeletes();
        }
        // Drops the three zeros of the cancelled panels, so that the single 1 below belongs to the
        // automatic login.
        codes.clear();
        openPanel(KOVOperatorLogin);
        // The login is only scheduled at this point and runs after a delay, so the test waits for
        // the panel to disappear.
        EXPECT_TRUE(panel()->isAutoLoginPending());
        ASSERT_TRUE(kovtest::waitUntil([&] { return panel() == nullptr; }));
        EXPECT_EQ(codes, std::vector<int> { 1 });
        EXPECT_EQ(shell->currentUser()->userName, QStringLiteral("op"));
    }

    TEST_F(LoginPanelTest, AutomaticLoginWithAWrongPasswordLeavesThePanelOpen)
    {
        operatorLoggedInLast(kSavePassword | kAutoLogin);
        openPanel(KOVOperatorLogin);
        // Changed by the operator before the automatic login's second was over.
        panel()->password()->setText(QStringLiteral("wrong"));
        // The automatic login takes what the field holds when its time comes, so "wrong" is
        // checked here and not the stored "op-pass".
        ASSERT_TRUE(kovtest::waitUntil([&] { return !dialogs->shown.empty(); }));
        EXPECT_EQ(dialogs->shown.back().alert.message,
            QStringLiteral("The user name or the password is not correct."));
        ASSERT_NE(panel(), nullptr);
        // The dialog can appear before the check is marked as finished, so the end of the check is
        // awaited separately.
        ASSERT_TRUE(kovtest::waitUntil([&] { return !panel()->isChecking(); }));
        EXPECT_TRUE(panel()->ok()->isEnabled());
        EXPECT_TRUE(codes.empty());
    }

    TEST_F(LoginPanelTest, OneCheckAtATimeAndNoAnswerAfterTheEnd)
    {
        // This mode has no automatic login that could start a check of its own and upset the
        // counts below.
        openPanel(KOVOperatorSwitchUser);
        panel()->password()->setText(QStringLiteral("wrong"));
        // Starts the check and returns before its answer, which lets the next lines see the panel
        // while it is busy.
        panel()->done(nullptr);
        EXPECT_TRUE(panel()->isChecking());
        EXPECT_FALSE(panel()->ok()->isEnabled());
        // While the first check runs, a second (with the right password) is ignored.
        panel()->password()->setText(QString());
        // Calls done directly, since the disabled button would not pass on a click; the refusal
        // must therefore come from done itself.
        panel()->done(panel()->ok());
        ASSERT_TRUE(kovtest::waitUntil([&] { return !dialogs->shown.empty() && !panel()->isChecking(); }));
        drainQueues();
        // Had the second check run, its correct empty password would have left a 1 in codes; one
        // dialog and no code show that it was dropped.
        EXPECT_EQ(dialogs->shown.size(), 1u);
        EXPECT_TRUE(codes.empty());

        // A check whose answer comes after the panel was cancelled changes nothing.
        setOptions(1);
        panel()->password()->setText(QString());
        // A marker for the late answer: if it were still accepted, this choice would be written
        // and the options would no longer be 1.
        panel()->setSavePassword(true);
        panel()->done(nullptr);
        panel()->exitAction();
        drainQueues();
        // The 0 comes from the cancel. The password was right, so an answer that still counted
        // would have added a 1.
        EXPECT_EQ(codes, std::vector<int> { 0 });
        EXPECT_FALSE(shell->currentUser().has_value());
        EXPECT_EQ(options(), 1u);
    }

    TEST_F(LoginPanelTest, WithASettingsFileThatCannotBeWrittenTheAccountThatPassedIsCurrent)
    {
        const int op = addUser(QStringLiteral("op"), QStringLiteral("op-pass"), QStringLiteral("operator"));
        // A settings file that reads but cannot be replaced (even by root): its name
        // leaves no room for the temporary file a write goes through.
        const QString path
            = Paths::applicationSupport() + QLatin1Char('/') + QString(248, QLatin1Char('k')) + ".ini";
        {
            // The name has 248 letters plus four for the ending, 252 in all. That fits where names
            // may have 255 bytes, but a temporary name with a longer suffix does not.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Written by hand, because archive() cannot produce this file, as the checks below
            // confirm.
            file.write(QStringLiteral("[NORMAL_SET]\nVERSION=V0.1.0\nLATEST_USER_ID=%1\nOPTIONS=1\n")
                           .arg(op)
                           .toUtf8());
        }
        ASSERT_EQ(KOVBasicSetting(path).latestUserId(), op);
        ASSERT_FALSE(KOVBasicSetting(path).archive());
        // The shell is made here and not by openPanel, so that its services can be pointed at this
        // file before the panel reads it.
        makeShell();
        services->settings = path;

        openPanel(KOVOperatorLogin);
        EXPECT_EQ(panel()->userName()->text(), QStringLiteral("op"));
        ASSERT_TRUE(submit(QStringLiteral("admin"), QString()));
        // The failed write does not turn the accepted login into a refusal; the answer is the
        // usual 1.
        EXPECT_EQ(codes, std::vector<int> { 1 });
        ASSERT_TRUE(shell->currentUser().has_value());
        EXPECT_EQ(shell->currentUser()->userName, QStringLiteral("admin"));
        // The file kept its last user.
        EXPECT_EQ(KOVBasicSetting(path).latestUserId(), op);
        QFile::remove(path);
    }

    TEST_F(LoginPanelTest, ALastUserThatIsGoneProposesAdmin)
    {
        operatorLoggedInLast(kSavePassword);
        // The settings still name the id of the deleted user and still ask to remember a password;
        // the panel must fall back to admin with an empty field.
        ASSERT_TRUE(db().deleteUser(*db().fetchUserWithUserName(QStringLiteral("op"))));
        openPanel(KOVOperatorLogin);
        EXPECT_EQ(panel()->userName()->text(), QStringLiteral("admin"));
        EXPECT_TRUE(panel()->password()->text().isEmpty());
    }

    TEST_F(LoginPanelTest, AtMostOnePanelAndEscapeCancels)
    {
        openPanel(KOVOperatorLogout);
        KOVLoginPanelController* first = panel();
        // The second callback adds 100, so an answer from it would show up as 100 or 101 and could
        // not be mistaken for the first one's.
        shell->showLoginPanelForOperator(
            KOVOperatorLogout, [this](int code) { codes.push_back(100 + code); });
        EXPECT_EQ(panel(), first);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape goes to the panel's own window and takes effect during the call, so the answer
        // and the missing panel are checked without waiting.
        QApplication::sendEvent(first->window(), &escape);
        EXPECT_EQ(codes, std::vector<int> { 0 });
        EXPECT_EQ(panel(), nullptr);
    }

} // namespace
} // namespace shelltest
