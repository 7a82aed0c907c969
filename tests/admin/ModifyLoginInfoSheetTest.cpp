// The credential dialog: the user-name and password rules with their strength levels, the order of
// the field checks, a recorder's fixed "admin", the close button, and the strength indicator.

#include "admin/ModifyLoginInfoSheetController.h"
#include "platform/foundation/Localization.h"
#include "tests/support/RecordingAdminDialogs.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Sheet = ModifyLoginInfoSheetController;

// Checks the credential dialog from two sides. The static rules, parserUser() and parserPwd(), are
// called directly with tables of texts, while a Sheet object is filled through its fields and
// driven through its buttons. parserUI() turns the three fields into a code and errMsg() turns
// that code into text; the OK button either ends the dialog with a filled info() or leaves it open
// and raises an alert. Tests that look at result() set it to -1 beforehand, a value that neither
// success (1) nor closing (0) gives. A user name passes with 1 to 20 characters.
TEST(ModifyLoginInfoSheet, UserNameRule)
{
    const struct {
        QString text;
        bool passes;
    } cases[] = {
        { QString(), false }, { QStringLiteral("a"), true }, { QString(20, QLatin1Char('u')), true },
        { QString(21, QLatin1Char('u')), false },
        { QStringLiteral("front door"), true }, // blanks between runs are passed over
        { QStringLiteral("\tgate\nkeeper"), true }, { QStringLiteral("cam_1-@$*"), true },
        { QStringLiteral("cam#1"), false }, { QStringLiteral("cam.1"), false },
        { QStringLiteral("管理员"), true }, // letters of any script
        { QStringLiteral("مشرف٣"), true }, // and their digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Sheet::parserUser(c.text), c.passes);
    }
}

// The verdict and the level are separate results. In these rows a text passes with 6 to 12
// characters, at least two of the kinds letter, digit and special, and no refused character such
// as "$"; the level follows the number of kinds met. So "abcdefghi1234" fails for its length and
// still scores Medium for letters plus digits.
TEST(ModifyLoginInfoSheet, PasswordRuleAndStrength)
{
    const struct {
        QString text;
        bool passes;
        // A refused character counts as a kind of its own here: "abc123$" has letters, digits and
        // that one, three kinds, so Strong. In "abc$123" the digits behind it aren't reached,
        // which leaves two kinds and Medium.
        uint8_t level;
    } cases[] = {
        { QString(), false, Sheet::LevelWeak },
        { QStringLiteral("ab1!x"), false, Sheet::LevelWeak }, // five characters, whatever they are
        { QStringLiteral("abcdef"), false, Sheet::LevelWeak },
        { QStringLiteral("123456"), false, Sheet::LevelWeak },
        { QStringLiteral("abc123"), true, Sheet::LevelMedium },
        { QStringLiteral("abc12!"), true, Sheet::LevelStrong },
        { QStringLiteral("~!@#%^*()_+{"), false, Sheet::LevelWeak }, // specials only
        { QStringLiteral("}:\"|<>?`-;'1"), true, Sheet::LevelMedium },
        { QStringLiteral("\\,./ab"), true, Sheet::LevelMedium },
        { QStringLiteral("abcdefghi1234"), false, Sheet::LevelMedium }, // 13 characters
        { QStringLiteral("abcdef123456"), true, Sheet::LevelMedium }, // 12
        { QStringLiteral("abc123$"), false, Sheet::LevelStrong }, // "$" is no special
        { QStringLiteral("abc$123"), false, Sheet::LevelMedium }, // the scan ends at it
        { QStringLiteral("abc123="), false, Sheet::LevelStrong },
        { QStringLiteral("abc12&"), false, Sheet::LevelStrong },
        { QStringLiteral("ab12[c"), false, Sheet::LevelStrong },
        { QStringLiteral("$$$$$$"), false, Sheet::LevelWeak }, // only the other kind
        { QStringLiteral("      "), false, Sheet::LevelNone },
        { QStringLiteral("abc 123"), true, Sheet::LevelMedium }, // the blank is passed over
        { QStringLiteral("密码abc123"), true, Sheet::LevelMedium },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // 99 is none of the expected levels, so a call that returned without writing the level, on
        // a failing text for instance, would show in the comparison.
        uint8_t level = 99;
        EXPECT_EQ(Sheet::parserPwd(c.text, &level), c.passes);
        // Compared as int because gtest prints a uint8_t as a character.
        EXPECT_EQ(int(level), int(c.level));
        EXPECT_EQ(Sheet::parserPwd(c.text), c.passes); // without a level
    }
}

TEST(ModifyLoginInfoSheet, FieldChecksInOrderAndTheirMessages)
{
    Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
    auto* dialogs = kovtest::RecordingAdminDialogs::install();
    Sheet sheet;
    const QString good = QStringLiteral("abc123");
    // The first row breaks two rules at once, a bad name and unequal passwords, and expects the
    // name's code; that is what pins the order. The next two rows break one rule each.
    const struct {
        const char* name;
        QString user;
        QString password;
        QString confirmation;
        int code;
        const char* key;
    } cases[] = {
        { "bad user first", QStringLiteral("a#b"), good, QStringLiteral("other"), Sheet::CodeUserName,
            "ModifyLoginInfoSheet_Username_Formaterror" },
        { "different, both valid", QStringLiteral("keeper"), good, QStringLiteral("xyz789"),
            Sheet::CodeNotSame, "ModifyLoginInfoSheet_Password_Notsame" },
        { "same but weak", QStringLiteral("keeper"), QStringLiteral("abcdef"), QStringLiteral("abcdef"),
            Sheet::CodePassword, "ModifyLoginInfoSheet_Password_Formaterror" },
        { "valid", QStringLiteral("keeper"), good, good, Sheet::CodeOk, "KOV_Success" },
    };
    // One sheet serves all rows, so the valid row has to stay last: the rows before it expect
    // info() to be empty, and a success fills it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.userTF()->setText(c.user);
        sheet.pwdTF()->setText(c.password);
        sheet.pwdConfirmTF()->setText(c.confirmation);
        EXPECT_EQ(sheet.parserUI(), c.code);
        EXPECT_EQ(Sheet::errMsg(c.code), KOVLocalizedString(QString::fromLatin1(c.key)));
        // Emptied for each row, so that the single alert expected below comes from this row's
        // click and not from an earlier one.
        dialogs->shown.clear();
        sheet.setResult(-1);
        sheet.okButton()->click();
        if (c.code == Sheet::CodeOk) {
            EXPECT_TRUE(dialogs->shown.empty());
            EXPECT_EQ(sheet.result(), 1);
            ASSERT_TRUE(sheet.info());
            // The typed values travel in the modified fields; usrName and pwd stay "admin" and
            // empty whatever was typed.
            EXPECT_EQ(sheet.info()->usrName, QStringLiteral("admin"));
            EXPECT_TRUE(sheet.info()->pwd.isEmpty());
            EXPECT_EQ(sheet.info()->modifiedName, c.user);
            EXPECT_EQ(sheet.info()->modifiedPwd, c.password);
        } else {
            // The dialog stays open and says why, away from any sheet.
            EXPECT_EQ(sheet.result(), -1);
            EXPECT_FALSE(sheet.info());
            ASSERT_EQ(dialogs->shown.size(), 1u);
            EXPECT_EQ(dialogs->shown[0].window, nullptr);
            EXPECT_EQ(dialogs->shown[0].alert.message,
                KOVLocalizedString(QStringLiteral("ModifyLoginInfoSheet_Modifypassword_Failed")));
            EXPECT_EQ(dialogs->shown[0].alert.informative, Sheet::errMsg(c.code));
        }
    }
    // 7 is none of the codes in the table and falls back to the general text.
    EXPECT_EQ(Sheet::errMsg(7), KOVLocalizedString(QStringLiteral("KOV_Unknowerror")));
    AdminDialogs::install(nullptr);
}

TEST(ModifyLoginInfoSheet, ARecorderKeepsAdminAndACameraStartsEmpty)
{
    Sheet camera;
    EXPECT_TRUE(camera.userTF()->text().isEmpty());
    EXPECT_TRUE(camera.userTF()->isEnabled());
    // The second argument selects the fixed user: the name is filled in and its field locked, yet
    // parserUI() still reads it like a typed one.
    Sheet recorder(Sheet::kNibName, true);
    EXPECT_EQ(recorder.userTF()->text(), QStringLiteral("admin"));
    EXPECT_FALSE(recorder.userTF()->isEnabled());
    recorder.pwdTF()->setText(QStringLiteral("abc123"));
    recorder.pwdConfirmTF()->setText(QStringLiteral("abc123"));
    EXPECT_EQ(recorder.parserUI(), Sheet::CodeOk);
    EXPECT_EQ(recorder.modifyLoginInfoFromUI().modifiedName, QStringLiteral("admin"));
    // And back for a camera.
    recorder.setUseDefaultUser(false);
    EXPECT_TRUE(recorder.userTF()->text().isEmpty());
    EXPECT_TRUE(recorder.userTF()->isEnabled());
}

TEST(ModifyLoginInfoSheet, TheCloseButtonCancels)
{
    Sheet sheet;
    ASSERT_TRUE(widgettest::showActive(&sheet));
    // A new QDialog already has the result 0, so without this line the 0 expected after close()
    // would prove nothing.
    sheet.setResult(-1);
    sheet.close();
    EXPECT_EQ(sheet.result(), 0);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(sheet.info());
}

TEST(ModifyLoginInfoSheet, TheIndicatorFollowsThePasswordFieldOnly)
{
    Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
    Sheet sheet;
    EXPECT_EQ(sheet.pwdTF()->objectName(), Sheet::kPasswordFieldIdentifier);
    // An untouched field shows LevelNone, although parserPwd() rates an empty text as LevelWeak.
    EXPECT_EQ(sheet.pwdLevelInd()->value(), Sheet::LevelNone);
    EXPECT_EQ(sheet.pwdLevelInd()->maximum(), Sheet::LevelStrong);
    const struct {
        const char* typed;
        int level;
    } steps[] = { { "a", Sheet::LevelWeak }, { "bcdef", Sheet::LevelWeak }, { "1", Sheet::LevelMedium },
        { "!", Sheet::LevelStrong } };
    // The steps add up in the field: "a", "abcdef", "abcdef1", "abcdef1!". The level rises with
    // each new kind of character, not with the length alone.
    for (const auto& step : steps) {
        widgettest::typeText(sheet.pwdTF(), QString::fromLatin1(step.typed));
        EXPECT_EQ(sheet.pwdLevelInd()->value(), step.level) << step.typed;
    }
    // Either text would rate Weak as a password, so an indicator that listened to these fields
    // would drop from Strong.
    sheet.userTF()->setText(QStringLiteral("keeper"));
    sheet.pwdConfirmTF()->setText(QStringLiteral("x"));
    EXPECT_EQ(sheet.pwdLevelInd()->value(), Sheet::LevelStrong);
    // Text set by code moves the indicator just as typing does, and the level can fall again.
    sheet.pwdTF()->setText(QStringLiteral("abc123"));
    EXPECT_EQ(sheet.pwdLevelInd()->value(), Sheet::LevelMedium);
    sheet.adjustSize();
    widgettest::saveArtifact(sheet.grab().toImage(), QStringLiteral("admin-credential-dialog-strength"));
}

} // namespace
