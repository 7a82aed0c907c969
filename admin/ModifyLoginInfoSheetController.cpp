/*
 * Builds the account dialog in code, grades the password as it is typed and checks the fields when
 * OK is pressed. accept() asks parserUI() for a code, which applies the static rules parserUser()
 * and parserPwd(); a failure becomes an alert worded by errMsg(), and a pass is stored in m_info
 * before the dialog ends. The strength bar calls parserPwd() too, so the bar and the final check
 * share one grading.
 */
#include "admin/ModifyLoginInfoSheetController.h"

#include "admin/AdminDialogs.h"
#include "platform/foundation/Localization.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <bit>

namespace {

// Lengths count Unicode code points, since both rules measure the UCS-4 form: a character outside
// the BMP counts once, though QString holds it as two units.
constexpr int kMinUserLength = 1;
constexpr int kMaxUserLength = 20;
constexpr int kMaxWeakPasswordLength = 5; // this long or shorter: weak whatever it holds
constexpr int kMaxPasswordLength = 12;

// What a password may mix besides digits and letters.
constexpr char32_t kPasswordSpecials[] = U"~!@#%^*()_+{}:\"|<>?`-;'\\,./";
constexpr char32_t kUserSpecials[] = U"_-@$*";

// One bit per kind, so that the kinds met in a text can be ORed together and counted with
// popcount.
enum Kind : unsigned { KindDigit = 1, KindLetter = 2, KindSpecial = 4, KindOther = 8 };

bool isIn(char32_t c, const char32_t* set)
{
    for (; *set; ++set) {
        if (*set == c)
            return true;
    }
    return false;
}

// Digits and letters of any script; marks go with the letters they belong to.
bool isLetter(char32_t c) { return QChar::isLetter(c) || QChar::isMark(c); }

// The kind of one character (0 for a blank, which only separates runs).
unsigned kindOf(char32_t c, const char32_t* specials)
{
    // A blank adds no bit: "abc 12" has six characters and two kinds and passes as a password,
    // while six blanks meet no kind and fail.
    if (QChar::isSpace(c))
        return 0;
    if (QChar::isDigit(c))
        return KindDigit;
    if (isLetter(c))
        return KindLetter;
    if (isIn(c, specials))
        return KindSpecial;
    return KindOther;
}

} // namespace

const QString ModifyLoginInfoSheetController::kNibName = QStringLiteral("ModifyLoginInfoSheetController");
const QString ModifyLoginInfoSheetController::kPasswordFieldIdentifier = QStringLiteral("password textfield");
const QString ModifyLoginInfoSheetController::kDefaultUser = QStringLiteral("admin");

ModifyLoginInfoSheetController::ModifyLoginInfoSheetController(QWidget* parent)
    : QDialog(parent)
{
    buildWindow();
}

ModifyLoginInfoSheetController::ModifyLoginInfoSheetController(
    const QString& nibName, bool useDefaultUser, QWidget* parent)
    : QDialog(parent)
{
    (void)nibName; // the window is built in code
    buildWindow();
    setUseDefaultUser(useDefaultUser);
}

void ModifyLoginInfoSheetController::buildWindow()
{
    setObjectName(kNibName);
    setWindowTitle(KOVLocalizedString(QStringLiteral("ModifyLoginInfoSheet_Title")));
    auto* note = new QLabel(KOVLocalizedString(QStringLiteral("ModifyLoginInfoSheet_Note")), this);
    note->setWordWrap(true);

    m_userTF = new QLineEdit(this);
    m_userTF->setObjectName(QStringLiteral("userTF"));
    m_pwdTF = new QLineEdit(this);
    m_pwdTF->setObjectName(kPasswordFieldIdentifier);
    m_pwdTF->setEchoMode(QLineEdit::Password);
    m_pwdConfirmTF = new QLineEdit(this);
    m_pwdConfirmTF->setObjectName(QStringLiteral("pwdConfirmTF"));
    m_pwdConfirmTF->setEchoMode(QLineEdit::Password);
    m_pwdLevelInd = new QProgressBar(this);
    m_pwdLevelInd->setObjectName(QStringLiteral("pwdLevelInd"));
    // The range is that of Level, so a level can be set as the value without scaling.
    m_pwdLevelInd->setRange(LevelNone, LevelStrong);
    m_pwdLevelInd->setTextVisible(false);
    m_pwdLevelInd->setValue(LevelNone);
    auto* rule = new QLabel(KOVLocalizedString(QStringLiteral("ModifyLoginInfoSheet_Password_Rule")), this);
    rule->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(KOVLocalizedString(QStringLiteral("ModifyLoginInfoSheet_Username")), m_userTF);
    form->addRow(KOVLocalizedString(QStringLiteral("ModifyLoginInfoSheet_Password")), m_pwdTF);
    form->addRow(KOVLocalizedString(QStringLiteral("ModifyLoginInfoSheet_Confirm")), m_pwdConfirmTF);
    form->addRow(KOVLocalizedString(QStringLiteral("ModifyLoginInfoSheet_Strength")), m_pwdLevelInd);
    form->addRow(QString(), rule);

    m_cancelButton = new QPushButton(KOVLocalizedString(QStringLiteral("Cancel")), this);
    m_okButton = new QPushButton(KOVLocalizedString(QStringLiteral("OK")), this);
    m_okButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(m_okButton, &QPushButton::clicked, this, &ModifyLoginInfoSheetController::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &ModifyLoginInfoSheetController::cancel);
    for (QLineEdit* field : { m_userTF, m_pwdTF, m_pwdConfirmTF }) {
        connect(field, &QLineEdit::textChanged, this, [this, field] { controlTextDidChange(field); });
    }
    // Runs after the fields are made because it writes to m_userTF. m_useDefaultUser is still
    // false here, so the name starts empty and editable; the second constructor then applies its
    // own choice.
    setUseDefaultUser(m_useDefaultUser);
}

void ModifyLoginInfoSheetController::setUseDefaultUser(bool useDefaultUser)
{
    m_useDefaultUser = useDefaultUser;
    // Replaces whatever was typed, also when the mode does not change.
    m_userTF->setText(useDefaultUser ? kDefaultUser : QString());
    m_userTF->setEnabled(!useDefaultUser);
}

bool ModifyLoginInfoSheetController::parserUser(const QString& text)
{
    const QList<uint> characters = text.toUcs4();
    if (characters.size() < kMinUserLength || characters.size() > kMaxUserLength)
        return false;
    for (const uint c : characters) {
        if (kindOf(c, kUserSpecials) == KindOther)
            return false;
    }
    return true;
}

bool ModifyLoginInfoSheetController::parserPwd(const QString& text, uint8_t* level)
{
    const QList<uint> characters = text.toUcs4();
    // Short text returns before its kinds are looked at, so "a1!" and even an empty field are
    // graded weak, not LevelNone.
    if (characters.size() <= kMaxWeakPasswordLength) {
        if (level)
            *level = LevelWeak;
        return false;
    }
    unsigned kinds = 0;
    for (const uint c : characters) {
        kinds |= kindOf(c, kPasswordSpecials);
        // The first character of no kind ends the scan.
        if (kinds & KindOther)
            break;
    }
    // Each bit set is one kind: "abc123" gives digit and letter, 1 | 2 = 3, hence met = 2 and
    // LevelMedium.
    const int met = std::popcount(kinds);
    // The Level values equal the number of kinds up to three, which is what makes the cast valid;
    // met can be 4 because KindOther has a bit too.
    const uint8_t strength = met >= 3 ? uint8_t(LevelStrong) : uint8_t(met);
    if (level)
        *level = strength;
    // Level and verdict are separate: 13 characters of letters and digits are graded medium but
    // refused for their length.
    return strength >= LevelMedium && !(kinds & KindOther) && characters.size() <= kMaxPasswordLength;
}

int ModifyLoginInfoSheetController::parserUI() const
{
    if (!parserUser(m_userTF->text()))
        return CodeUserName;
    // Comparing first lets one call of parserPwd() on the confirmation stand for both fields. Two
    // empty fields are equal and go on to fail as CodePassword.
    if (m_pwdConfirmTF->text() != m_pwdTF->text())
        return CodeNotSame;
    if (!parserPwd(m_pwdConfirmTF->text()))
        return CodePassword;
    return CodeOk;
}

QString ModifyLoginInfoSheetController::errMsg(int code)
{
    const char* key = KOV_KEY("KOV_Unknowerror");
    switch (code) {
    case CodeOk:
        key = KOV_KEY("KOV_Success");
        break;
    case CodeUserName:
        key = KOV_KEY("ModifyLoginInfoSheet_Username_Formaterror");
        break;
    case CodeNotSame:
        key = KOV_KEY("ModifyLoginInfoSheet_Password_Notsame");
        break;
    case CodePassword:
        key = KOV_KEY("ModifyLoginInfoSheet_Password_Formaterror");
        break;
    default:
        break;
    }
    return KOVLocalizedString(QString::fromLatin1(key));
}

ModifyLoginInfo ModifyLoginInfoSheetController::modifyLoginInfoFromUI() const
{
    ModifyLoginInfo info;
    // The replaced account is reported as kDefaultUser whatever the name field holds; the new name
    // and password are taken as typed, without trimming.
    info.usrName = kDefaultUser;
    info.modifiedName = m_userTF->text();
    info.modifiedPwd = m_pwdTF->text();
    return info;
}

void ModifyLoginInfoSheetController::accept()
{
    const int code = parserUI();
    if (code != CodeOk) {
        // Application-modal, over the dialog; the dialog stays open for a correction.
        AdminDialogs::shared().alert(nullptr,
            { KOVLocalizedString(QStringLiteral("ModifyLoginInfoSheet_Modifypassword_Failed")), errMsg(code),
                AdminDialogs::Style::Warning, {} });
        return;
    }
    // Stored before done(), so that info() is already filled for whoever is woken by the end of
    // the dialog.
    m_info = modifyLoginInfoFromUI();
    done(1);
}

void ModifyLoginInfoSheetController::cancel() { done(0); }

void ModifyLoginInfoSheetController::controlTextDidChange(QLineEdit* control)
{
    // All three fields report here and are told apart by object name, so the bar stops moving if
    // the password field is renamed. Edits of the confirmation do not change it.
    if (control && control->objectName() == kPasswordFieldIdentifier)
        updatePwdLevelUI();
}

void ModifyLoginInfoSheetController::updatePwdLevelUI()
{
    uint8_t level = LevelNone;
    parserPwd(m_pwdTF->text(), &level);
    m_pwdLevelInd->setValue(level);
}
