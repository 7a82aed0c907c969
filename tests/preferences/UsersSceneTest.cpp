// The Users and Groups scene and its account dialog over the real database: the dialog's checks,
// adding, deleting and editing accounts, the rules of the root account "admin", a store that fails,
// the name field's filter and the table's columns.

#include "tests/preferences/PreferenceFixture.h"

#include "admin/SystemSetting/PreferencePanel/UserManagementViewController.h"
#include "admin/UserPanelController.h"
#include "core/app/AppDelegate.h"
#include "core/app/SharedAlert.h"
#include "tests/support/SheetTableTexts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include <optional>

namespace preftest {
namespace {

    // The shell as the scene sees it: the logged-in account.
    class FakeShell : public AppDelegate {
    public:
        // Empty until logInAs() has run. The scene gets a copy, so it sees a change of login only
        // when it asks again.
        std::optional<KOVUser> currentUser() const override { return user; }
        bool isAppLocked() const override { return false; }
        SharedAlert& alert() override { return m_alert; }
        QWidget* window() const override { return nullptr; }
        void addDevice(QObject*) override { }

        std::optional<KOVUser> user;

    private:
        // The callback drops its arguments, so an alert raised through the shell shows nothing.
        SharedAlert m_alert { [](QWidget*, const QString&, const QString&) {} };
    };

    // The administrator's first password breaks the password rule, so editing "admin" needs a new one.
    const QString kAdminFirstPassword = QStringLiteral("admin");

    // The fixture puts three accounts in a real database: the root "admin", "boss" in the same
    // group, and "bob" among the operators. Tests select a row, click a segment of the bottom bar,
    // fill the account dialog and press Done, then check the messages in dialogs, the database and
    // the table. The shell decides who is logged in, and the scene holds at most one account
    // dialog, which dialog() returns or null.
    class UsersSceneTest : public PreferenceTest {
    protected:
        void SetUp() override
        {
            // Set before the base SetUp, which prepares the database, so that "admin" starts with
            // this password. The root test later finds it in the dialog.
            UserDefaults::standardUserDefaults().setObject(
                kAdminFirstPassword, KOVDatabase::kAdminInitialPasswordKey);
            PreferenceTest::SetUp();
            if (HasFatalFailure())
                return;
            // The shared pointer refers to a member of this fixture, so TearDown has to clear it
            // before the member is destroyed.
            AppDelegate::setShared(&shell);
            // "boss" has the root's group but not its name, which lets a test tell the rule for
            // the root account from a rule for administrators.
            boss = db().insertUser(KOVUser(-1, QStringLiteral("boss"), QStringLiteral("boss1234"),
                QStringLiteral("second administrator"), adminGroup()));
            bob = db().insertUser(KOVUser(-1, QStringLiteral("bob"), QStringLiteral("bob12345"), QString(),
                db().fetchUserGroupIdWithName(QStringLiteral("operator"))));
            ASSERT_GT(boss, 0);
            ASSERT_GT(bob, 0);
            logInAs(QStringLiteral("admin"));
            scene = enter<UserManagementViewController>(QStringLiteral("UserManagementViewController"));
            ASSERT_NE(scene, nullptr);
        }
        void TearDown() override
        {
            AppDelegate::setShared(nullptr);
            // The defaults are shared, so the key is removed to keep this password out of later
            // tests.
            UserDefaults::standardUserDefaults().removeObjectForKey(KOVDatabase::kAdminInitialPasswordKey);
            PreferenceTest::TearDown();
        }

        // This is the group named "admin", not the account of the same name.
        int adminGroup() { return db().fetchUserGroupIdWithName(QStringLiteral("admin")); }
        // Reads the account afresh from the database; the shell keeps that copy until the next
        // call.
        void logInAs(const QString& name) { shell.user = db().fetchUserWithUserName(name); }

        QStringList column(const char* identifier) const
        {
            return kovtest::columnTexts(scene->tableView(), identifier);
        }
        void select(const QString& name)
        {
            // The position in the column's texts is used as the row number. A missing name gives
            // -1 and fails the assertion, which leaves only this function, so the calling test
            // carries on.
            const int row = int(column("user_name").indexOf(name));
            ASSERT_GE(row, 0) << name.toStdString();
            scene->tableView()->selectRow(row);
        }
        // The tag is the id in the button group. An unknown id has no button, which is why the
        // test with tag 7 calls the action directly.
        void segment(int tag) { scene->tableViewBottombar()->button(tag)->click(); }
        UserPanelController* dialog() const { return scene->userPanelController(); }
        // The dialog's fields; group -2 keeps the pop-up as it is.
        static void fill(UserPanelController* account, const QString& name, const QString& password,
            const QString& confirm, int group = -2)
        {
            // setText puts the string in without asking a validator, so the name filter has to be
            // tested with typed keys instead.
            account->userName()->setText(name);
            account->password()->setText(password);
            account->confirmPassword()->setText(confirm);
            // An index of -1 leaves the pop-up with no group chosen, which the checks need, so "no
            // change" had to be another number.
            if (group != -2)
                account->userGroupPopUpBtn()->setCurrentIndex(group);
        }
        void pressDone() { dialog()->findChild<QPushButton*>(QStringLiteral("done"))->click(); }
        // Expected texts are looked up by key, so the tests do not depend on the wording of the
        // translation.
        static QString text(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }

        FakeShell shell;
        UserManagementViewController* scene = nullptr;
        int boss = -1;
        int bob = -1;
    };

    TEST_F(UsersSceneTest, DialogChecksInOrderThenANewAccountIsStored)
    {
        segment(UserManagementViewController::TagAdd);
        // A QPointer turns null when its object is deleted, which lets the end of the test prove
        // that the dialog was released.
        QPointer<UserPanelController> account = dialog();
        ASSERT_TRUE(account);
        EXPECT_EQ(account->windowModality(), Qt::WindowModal);
        EXPECT_EQ(account->parentWidget(), panel.get());
        EXPECT_EQ(account->userGroupPopUpBtn()->currentIndex(), 0);
        EXPECT_EQ(account->password()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(account->confirmPassword()->echoMode(), QLineEdit::Password);
        widgettest::saveArtifact(account->grab().toImage(), QStringLiteral("user-dialog-new"));

        // Each row fails its check and every check after it, so the message shows the order.
        const struct {
            const char* name;
            const char* password;
            const char* confirm;
            // Stays at -1 in all the rows, so the group check, the last in order, would fail too;
            // only the final row gets as far as its message.
            int group;
            const char* key;
        } cases[] = {
            { "", "abc", "x", -1, "AddDeviceSheet_Userid_Cannot_Empty" },
            { "bob", "abc", "x", -1, "UserPanel_Usernameexist" },
            { "admin", "abc", "x", -1, "UserPanel_Usernameexist" },
            { "carol", "abc12", "x", -1, "ModifyLoginInfoSheet_Password_Formaterror" },
            { "carol", "abcdefgh12345", "x", -1, "ModifyLoginInfoSheet_Password_Formaterror" },
            { "carol", "abcdefgh", "x", -1, "ModifyLoginInfoSheet_Password_Formaterror" },
            { "carol", "", "", -1, "ModifyLoginInfoSheet_Password_Formaterror" },
            { "carol", "abc12345", "abc12346", -1, "ModifyLoginInfoSheet_Password_Notsame" },
            { "carol", "abc12345", "abc12345", -1, "KOV_Unchecked" },
        };
        // Counted before the refused attempts, so the comparison after the loop shows that none of
        // them stored an account.
        const qsizetype users = db().fetchUsers().size();
        // Passwords of 5 and 13 characters, one with letters only and an empty one all get the
        // same format message, while "abc12345" passes. In the row before the last only the final
        // character differs, so it reaches the comparison with the confirmation.
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " / " << c.password);
            dialogs->shown.clear();
            fill(account, QString::fromLatin1(c.name), QString::fromLatin1(c.password),
                QString::fromLatin1(c.confirm), c.group);
            pressDone();
            ASSERT_EQ(dialogs->shown.size(), 1u);
            EXPECT_EQ(dialogs->shown[0].alert.message, text(c.key));
            // The message belongs to the dialog and not to the panel, and a refused dialog stays
            // open so the input can be corrected.
            EXPECT_EQ(dialogs->shown[0].window, account.data());
            EXPECT_TRUE(account->isVisible());
            EXPECT_EQ(dialog(), account.data());
        }
        EXPECT_EQ(db().fetchUsers().size(), users);
        widgettest::saveArtifact(account->grab().toImage(), QStringLiteral("user-dialog-refused"));

        // Valid: stored in the first group, the table re-read, the dialog released.
        dialogs->shown.clear();
        fill(account, QStringLiteral("carol"), QStringLiteral("abc12345"), QStringLiteral("abc12345"), 0);
        account->remark()->setText(QStringLiteral("night shift"));
        pressDone();
        EXPECT_TRUE(dialogs->shown.empty()) << dialogs->messages().join(';').toStdString();
        const std::optional<KOVUser> carol
            = db().fetchUserWithUserNamePassword(QStringLiteral("carol"), QStringLiteral("abc12345"));
        ASSERT_TRUE(carol);
        // Index 0 of the pop-up has to be the first group the database returns, so both must keep
        // the same order.
        EXPECT_EQ(carol->groupId, db().fetchUserGroups().first().uniqueId);
        EXPECT_EQ(carol->remark, QStringLiteral("night shift"));
        EXPECT_TRUE(column("user_name").contains(QStringLiteral("carol")));
        EXPECT_EQ(dialog(), nullptr);
        // The scene lets go of the dialog at once, but the object itself is deleted later. Pending
        // deletions are run here before the pointer is checked.
        flushDeletes();
        EXPECT_TRUE(account.isNull());
    }

    TEST_F(UsersSceneTest, OneDialogAtATimeAndCancelStoresNothing)
    {
        segment(UserManagementViewController::TagAdd);
        QPointer<UserPanelController> first = dialog();
        ASSERT_TRUE(first);
        // With a dialog open, a second Add and an Edit of a selected row are both ignored. The
        // empty name field shows that the first dialog was not turned into one for "bob".
        segment(UserManagementViewController::TagAdd);
        select(QStringLiteral("bob"));
        segment(UserManagementViewController::TagEdit);
        EXPECT_EQ(dialog(), first.data());
        EXPECT_TRUE(first->userName()->text().isEmpty());
        // The input is valid and the passwords match, so Cancel is the only reason that "dave" is
        // not stored.
        fill(first, QStringLiteral("dave"), QStringLiteral("abc12345"), QStringLiteral("abc12345"));
        first->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        EXPECT_FALSE(db().fetchUserWithUserName(QStringLiteral("dave")));
        EXPECT_EQ(dialog(), nullptr);
        // A tag of no segment does nothing.
        scene->tableViewBottombarAction(7);
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(UsersSceneTest, DeleteKeepsTheRootAndAsksFirst)
    {
        // Nothing selected: nothing.
        scene->tableView()->clearSelection();
        segment(UserManagementViewController::TagDelete);
        EXPECT_TRUE(dialogs->shown.empty());

        select(QStringLiteral("admin"));
        segment(UserManagementViewController::TagDelete);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].alert.message, text("The root user can not be deleted"));
        // A plain notice and not a question: there is no answer that would delete the root.
        EXPECT_FALSE(dialogs->shown[0].question);
        EXPECT_TRUE(db().fetchUserWithUserName(QStringLiteral("admin")));

        // An answer is an index into the buttons Cancel and OK, so 0 cancels and 1 deletes, while
        // -1 names no button and must keep the account. The deleting row comes last because the
        // others need "bob" to be there.
        for (const auto& [answer, kept] :
            { std::pair { 0, true }, std::pair { -1, true }, std::pair { 1, false } }) {
            SCOPED_TRACE(answer);
            dialogs->shown.clear();
            // The answer is queued before the click, since the click asks the question.
            dialogs->answers.push_back(answer);
            select(QStringLiteral("bob"));
            segment(UserManagementViewController::TagDelete);
            ASSERT_EQ(dialogs->shown.size(), 1u);
            EXPECT_TRUE(dialogs->shown[0].question);
            EXPECT_EQ(dialogs->shown[0].alert.message, text("UserManagement_Delete_Tip"));
            EXPECT_EQ(dialogs->shown[0].alert.buttons, (QStringList { text("Cancel"), text("OK") }));
            // The database and the table are both checked, so a deletion that leaves the old row
            // on show would fail.
            EXPECT_EQ(db().fetchUserWithUniqueId(bob).has_value(), kept);
            EXPECT_EQ(column("user_name").contains(QStringLiteral("bob")), kept);
        }
    }

    TEST_F(UsersSceneTest, OnlyTheRootEditsTheRootWithNameAndGroupFixed)
    {
        logInAs(QStringLiteral("boss"));
        select(QStringLiteral("admin"));
        // "boss" belongs to the administrators' group and is still refused, so the rule goes by
        // the account and not by the group.
        segment(UserManagementViewController::TagEdit);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].alert.message, text("UserManagement_Cannot_Modified"));
        EXPECT_EQ(dialog(), nullptr);

        dialogs->shown.clear();
        logInAs(QStringLiteral("admin"));
        // The row is still selected from the refused attempt. Only the login has changed, so the
        // scene must look up the current user at each click.
        segment(UserManagementViewController::TagEdit);
        UserPanelController* account = dialog();
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->userName()->text(), QStringLiteral("admin"));
        EXPECT_FALSE(account->userName()->isEnabled());
        EXPECT_FALSE(account->userGroupPopUpBtn()->isEnabled());
        // Each entry of the pop-up carries the group's database id as its data, which need not
        // equal its index.
        EXPECT_EQ(account->userGroupPopUpBtn()->currentData().toInt(), adminGroup());
        widgettest::saveArtifact(account->grab().toImage(), QStringLiteral("user-dialog-admin"));
        // The stored first password breaks the rule: a valid one is asked for.
        EXPECT_EQ(account->password()->text(), kAdminFirstPassword);
        // Done is pressed with nothing changed: the password already in the field goes through the
        // same format check as a new one.
        pressDone();
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].alert.message, text("ModifyLoginInfoSheet_Password_Formaterror"));
        fill(account, QStringLiteral("admin"), QStringLiteral("root2024"), QStringLiteral("root2024"));
        pressDone();
        // Still one message, the refusal from before, so the second Done raised none.
        EXPECT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialog(), nullptr);
        const auto root
            = db().fetchUserWithUserNamePassword(QStringLiteral("admin"), QStringLiteral("root2024"));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->groupId, adminGroup());
    }

    TEST_F(UsersSceneTest, AnEditedAccountCannotTakeANameAnotherHolds)
    {
        // "bob" keeps his own name in the third row, so the search for duplicates must leave out
        // the account being edited. "robert" comes last because it renames the account for good.
        const struct {
            const char* name;
            bool accepted;
        } cases[] = { { "admin", false }, { "boss", false }, { "bob", true }, { "robert", true } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            dialogs->shown.clear();
            // The row is found by the name now stored under the id, so the loop does not rely on
            // the account still being called "bob".
            select(db().fetchUserWithUniqueId(bob)->userName);
            segment(UserManagementViewController::TagEdit);
            UserPanelController* account = dialog();
            ASSERT_NE(account, nullptr);
            EXPECT_TRUE(account->userName()->isEnabled());
            fill(
                account, QString::fromLatin1(c.name), QStringLiteral("bob12345"), QStringLiteral("bob12345"));
            pressDone();
            if (c.accepted) {
                EXPECT_TRUE(dialogs->shown.empty());
                // Looked up by id, which proves that the same account was changed and not a new
                // one added.
                EXPECT_EQ(db().fetchUserWithUniqueId(bob)->userName, QLatin1String(c.name));
            } else {
                ASSERT_EQ(dialogs->shown.size(), 1u);
                EXPECT_EQ(dialogs->shown[0].alert.message, text("UserPanel_Usernameexist"));
                // A refused dialog stays open, and the scene would ignore the next Edit while it
                // is there, so it is closed before the next row.
                account->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
                EXPECT_EQ(db().fetchUserWithUniqueId(bob)->userName, QStringLiteral("bob"));
            }
        }
        // Only one "admin" passes the login test.
        int admins = 0;
        // Each comparison adds 0 or 1, so the sum is the number of accounts with exactly this
        // name.
        for (const KOVUser& user : db().fetchUsers())
            admins += user.userName == QLatin1String("admin");
        EXPECT_EQ(admins, 1);
    }

    TEST_F(UsersSceneTest, AFailedUpdateIsReportedAndAddThenOpensANewDialog)
    {
        select(QStringLiteral("bob"));
        segment(UserManagementViewController::TagEdit);
        QPointer<UserPanelController> edited = dialog();
        ASSERT_TRUE(edited);
        // The account goes while its dialog is open.
        ASSERT_TRUE(db().deleteUser(*db().fetchUserWithUniqueId(bob)));
        // These values pass the dialog's checks, so the message that follows comes from the
        // update, which finds no account with this id.
        fill(edited, QStringLiteral("bob"), QStringLiteral("new12345"), QStringLiteral("new12345"));
        pressDone();
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].alert.message, text("UserManagement_Updateuser_Failed"));
        // Unlike a failed check, a failed update closes the dialog: the input is lost and the user
        // has to start again.
        EXPECT_EQ(dialog(), nullptr);
        flushDeletes();
        EXPECT_TRUE(edited.isNull());

        // Add must work after the failure. If the scene still held the old dialog, the rule of one
        // dialog at a time would block this one.
        segment(UserManagementViewController::TagAdd);
        UserPanelController* added = dialog();
        ASSERT_NE(added, nullptr);
        EXPECT_TRUE(added->userName()->text().isEmpty());
        EXPECT_TRUE(added->isVisible());
    }

    TEST_F(UsersSceneTest, TheNameFieldTakesTwentyCharactersOfItsPattern)
    {
        segment(UserManagementViewController::TagAdd);
        QLineEdit* name = dialog()->userName();
        // The first row types 23 characters and keeps the first 20. In the second the space, "#",
        // "!" and "." are dropped one by one while the letters around them stay, so a bad key does
        // not spoil the rest of the input.
        const struct {
            const char* typed;
            const char* shown;
        } cases[] = {
            { "abcdefghij0123456789XYZ", "abcdefghij0123456789" },
            { "a b#c!d.e", "abcde" },
            { "-_@$*Az9", "-_@$*Az9" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            name->clear();
            name->setFocus();
            // Sent as typing and not with setText, because the filter works on what the user
            // enters.
            widgettest::typeText(name, QString::fromLatin1(c.typed));
            EXPECT_EQ(name->text(), QString::fromLatin1(c.shown));
        }
    }

    TEST_F(UsersSceneTest, TheTableCountsFromZeroAndShowsAMissingGroupEmpty)
    {
        // No group has the id 99. The insert must still succeed, so the table has to cope with an
        // account whose group cannot be found.
        ASSERT_GT(db().insertUser(KOVUser(-1, QStringLiteral("orphan"), QStringLiteral("abc12345"),
                      QStringLiteral("group gone"), 99)),
            0);
        // The account went straight into the database, so the scene has to read it again before
        // the row appears.
        scene->load();
        EXPECT_EQ(column("number"), (QStringList { "0", "1", "2", "3" }));
        EXPECT_EQ(column("user_name"), (QStringList { "admin", "boss", "bob", "orphan" }));
        // Group names are shown translated, and the missing group gives an empty cell while its
        // row stays in the table.
        EXPECT_EQ(column("user_group"),
            (QStringList { text("admin"), text("admin"), text("operator"), QString() }));
        EXPECT_EQ(column("remark"), (QStringList { "", "second administrator", "", "group gone" }));
        // Cells cannot be edited in place, so changes have to go through the dialog and its
        // checks.
        EXPECT_EQ(scene->tableView()->editTriggers(), QAbstractItemView::NoEditTriggers);
        picture(QStringLiteral("users-scene"));
    }

} // namespace
} // namespace preftest
