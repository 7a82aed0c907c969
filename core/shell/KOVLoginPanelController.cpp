/*
 * Builds the login dialog in code, fills it from the stored settings and the last user, and runs
 * one account check at a time. An attempt goes from done() to loginWithUserName() on the global
 * queue and comes back over the main queue to checkDone(), which either accepts the dialog or
 * shakes it and shows an alert. m_checking blocks a second attempt until the first is answered. An
 * accepted or rejected dialog reaches end() through its finished signal, and m_finished makes that
 * end final.
 */
#include "core/shell/KOVLoginPanelController.h"

#include "admin/AdminDialogs.h"
#include "core/db/KOVDatabase.h"
#include "core/widgets/ButtonZkqButton.h"
#include "core/widgets/TextFieldCenterVertical.h"
#include "core/widgets/WindowEffects.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Used when no record is found for the last user, so the name field is not empty and the focus
// starts on the password.
const QString kDefaultUserName = QStringLiteral("admin");

QColor windowColour() { return QColor::fromRgbF(50 / 255.0f, 137 / 255.0f, 209 / 255.0f, 1.0f); }
QColor boxColour() { return QColor::fromRgbF(232 / 255.0f, 235 / 255.0f, 236 / 255.0f, 1.0f); }

// There is no default label, so a compiler that warns about unhandled enumerators can point at a
// new mode; the return below catches values outside the enumeration.
QString windowTitleFor(KOVOperator op)
{
    switch (op) {
    case KOVOperatorLogin:
        return KOVLocalizedString(QStringLiteral("KOVLoginPanel_Title_Login"));
    case KOVOperatorLogout:
        return KOVLocalizedString(QStringLiteral("KOVLoginPanel_Title_Logout"));
    case KOVOperatorSwitchUser:
        return KOVLocalizedString(QStringLiteral("KOVLoginPanel_Title_SwitchUser"));
    case KOVOperatorUnlock:
        return KOVLocalizedString(QStringLiteral("KOVLoginPanel_Title_Unlock"));
    }
    return KOVLocalizedString(QStringLiteral("KOVLoginPanel_Title_Login"));
}

// Changes one bit and keeps the rest: with options 0b101 and bit 0b100, on gives 0b101 and off
// gives 0b001.
std::uint64_t withBit(std::uint64_t options, std::uint64_t bit, bool on)
{
    return on ? options | bit : options & ~bit;
}

} // namespace

// build() needs m_window, and updateUI() writes into the fields build() made, so the order is
// fixed. `basicSetting` must not be null, as updateUI() reads it untested. `parent` becomes the
// dialog's parent, not the controller's, so whoever creates the controller has to delete it.
KOVLoginPanelController::KOVLoginPanelController(KOVOperator op,
    std::unique_ptr<KOVBasicSetting> basicSetting, std::chrono::milliseconds autoLoginDelay, QWidget* parent)
    : m_op(op)
    , m_basicSetting(std::move(basicSetting))
    , m_autoLoginDelay(autoLoginDelay)
{
    m_window = new QDialog(parent);
    build();
    updateUI();
}

// A parent widget may have deleted the dialog already; the QPointer is then null and the delete
// does nothing.
KOVLoginPanelController::~KOVLoginPanelController() { delete m_window.data(); }

QDialog* KOVLoginPanelController::window() const { return m_window.data(); }

// Takes a plain number, so a value outside the modes is possible and gets the OK text.
QString KOVLoginPanelController::titleForOption(unsigned op)
{
    switch (op) {
    case KOVOperatorLogin:
    case KOVOperatorSwitchUser:
        return KOVLocalizedString(QStringLiteral("Login"));
    case KOVOperatorLogout:
        return KOVLocalizedString(QStringLiteral("Logout"));
    case KOVOperatorUnlock:
        return KOVLocalizedString(QStringLiteral("Unlock"));
    default:
        return KOVLocalizedString(QStringLiteral("OK"));
    }
}

void KOVLoginPanelController::build()
{
    QDialog* window = m_window.data();
    // A close button only: no minimise or zoom.
    window->setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(windowTitleFor(m_op));
    window->setObjectName(QStringLiteral("KOVLoginPanelController"));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, windowColour());
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    auto* heading = new QLabel(KOVLocalizedString(QStringLiteral("KOVLoginPanel_Heading")), window);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);
    QPalette headingPalette = heading->palette();
    headingPalette.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(headingPalette);

    m_box = new QFrame(window);
    m_box->setObjectName(QStringLiteral("box"));
    QPalette boxPalette = m_box->palette();
    boxPalette.setColor(QPalette::Window, boxColour());
    boxPalette.setColor(QPalette::WindowText, Qt::black);
    m_box->setPalette(boxPalette);
    // A child widget does not fill its background by default; without this the window colour would
    // show through the box.
    m_box->setAutoFillBackground(true);

    m_userName = new QLineEdit(m_box);
    m_userName->setObjectName(QStringLiteral("userName"));
    m_password = new QLineEdit(m_box);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    for (QLineEdit* field : { m_userName, m_password }) {
        TextFieldCenterVertical::setVerticalCentering(field, true);
        field->setMinimumHeight(28);
        field->setMinimumWidth(220);
    }
    m_savePasswordBtn
        = new QCheckBox(KOVLocalizedString(QStringLiteral("KOVLoginPanel_SavePassword")), m_box);
    m_autoLoginBtn = new QCheckBox(KOVLocalizedString(QStringLiteral("KOVLoginPanel_AutoLogin")), m_box);
    m_ok = new QPushButton(m_box);
    m_ok->setObjectName(QStringLiteral("ok"));
    // Return is the password field's; the button is pressed by the mouse or Space.
    m_ok->setAutoDefault(false);
    m_ok->setDefault(false);
    m_ok->setMinimumHeight(32);
    // name() gives the #rrggbb form a style sheet takes, here #3289d1 for 50, 137, 209. The
    // pressed and disabled shades are derived from the same colour, so a change to windowColour()
    // carries all three.
    m_ok->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: 4px; padding: 6px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:disabled { background: %3; }")
            .arg(windowColour().name(), windowColour().darker(130).name(),
                windowColour().lighter(140).name()));
    ButtonZkqButton::setTitleColor(m_ok, Qt::white);

    auto* form = new QFormLayout;
    form->addRow(KOVLocalizedString(QStringLiteral("KOVLoginPanel_Username")), m_userName);
    form->addRow(KOVLocalizedString(QStringLiteral("KOVLoginPanel_Password")), m_password);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_savePasswordBtn);
    checks->addStretch(1);
    checks->addWidget(m_autoLoginBtn);
    auto* boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(24, 20, 24, 20);
    boxLayout->setSpacing(12);
    boxLayout->addLayout(form);
    boxLayout->addLayout(checks);
    boxLayout->addWidget(m_ok);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(m_box);
    // The dialog takes the layout's size hint and cannot be resized by hand, so longer translated
    // texts widen it by themselves.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Both ways of confirming lead to done() and share its guard. The check boxes use clicked,
    // which setChecked() does not emit, so the setters can tick a box without coming back here.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(m_ok); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { done(m_password); });
    connect(m_userName, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_savePasswordBtn, &QCheckBox::clicked, this, [this](bool on) { setSavePassword(on); });
    // The member is set first because autoLoginClicked() reads it.
    connect(m_autoLoginBtn, &QCheckBox::clicked, this, [this](bool on) {
        m_autoLogin = on;
        autoLoginClicked();
    });
    // The close button and Escape cancel; done(1) comes from a passed check only.
    connect(window, &QDialog::finished, this, [this](int code) { end(code == QDialog::Accepted ? 1 : 0); });
}

void KOVLoginPanelController::setSavePassword(bool on)
{
    m_savePassword = on;
    m_savePasswordBtn->setChecked(on);
}

// Turning it on here leaves the password box alone; ticking both is the work of
// autoLoginClicked().
void KOVLoginPanelController::setAutoLogin(bool on)
{
    m_autoLogin = on;
    m_autoLoginBtn->setChecked(on);
}

// Automatic login sends the remembered password, so choosing it also chooses to save the password.
// Unticking it leaves the password choice as it is.
void KOVLoginPanelController::autoLoginClicked()
{
    m_autoLoginBtn->setChecked(m_autoLogin);
    if (m_autoLogin)
        setSavePassword(true);
}

// The choices are restored before the fields, because the password is filled in only if
// m_savePassword is set by then, and the timer at the end depends on m_autoLogin.
void KOVLoginPanelController::updateUI()
{
    const std::uint64_t options = m_basicSetting->options();
    setSavePassword(options & BasicSettingOptionSavePassword);
    setAutoLogin(options & BasicSettingOptionAutoLogin);
    const std::optional<KOVUser> last
        = KOVDatabase::sharedKOVDatabase().fetchUserWithUniqueId(m_basicSetting->latestUserId());
    m_userName->setText(last ? last->userName : kDefaultUserName);
    // The remembered password fills the start-up panel only: in the other panels it
    // would let Return alone unlock, switch or quit.
    if (m_savePassword && m_op == KOVOperatorLogin && last)
        m_password->setText(last->password);
    m_ok->setText(titleForOption(m_op));
    (m_userName->text().isEmpty() ? m_userName : m_password)->setFocus();
    // The other modes never start by themselves, whatever the stored choice. done() reads the
    // fields when the timer fires, so text edited during the delay is what gets checked; if a
    // check is running or the panel has ended by then, the call is dropped.
    if (m_op == KOVOperatorLogin && m_autoLogin) {
        m_autoLoginPending = true;
        // With `this` as the context, the timer's block is not run once the panel is deleted.
        QTimer::singleShot(m_autoLoginDelay, this, [this] {
            m_autoLoginPending = false;
            done(nullptr);
        });
    }
}

// Returns at once; the answer arrives later in checkDone(). The two flags are read and changed on
// the main thread, so plain bools are enough.
void KOVLoginPanelController::done(QObject* sender)
{
    (void)sender;
    if (m_checking || m_finished)
        return;
    // The disabled button does not stop Return in the password field; this flag does. After a
    // failed attempt it stays set until the alert call has returned.
    m_checking = true;
    // The button is off for every check, the automatic one included.
    m_ok->setEnabled(false);
    // The lookup may outlive the panel, so it carries a guarded pointer, which is tested only
    // after the hop to the main queue.
    QPointer<KOVLoginPanelController> self(this);
    loginWithUserName(m_userName->text(), m_password->text(),
        [self](const QString& error, const std::optional<KOVUser>& user) {
            // The completion runs on the global queue, where widgets must not be touched; the
            // error and the account are copied into the block for the main queue.
            DispatchQueue::main().async([self, error, user] {
                // A panel that ended (or went) meanwhile takes no result.
                if (self && !self->m_finished)
                    self->checkDone(error, user);
            });
        });
}

// Static and working on copies of both texts, so the worker needs no panel. An empty name is
// answered without a query, while an empty password is looked up like any other.
void KOVLoginPanelController::loginWithUserName(const QString& name, const QString& password,
    std::function<void(QString, std::optional<KOVUser>)> completion)
{
    DispatchQueue::global().async([name, password, completion = std::move(completion)] {
        std::optional<KOVUser> user;
        QString error;
        if (name.isEmpty()) {
            error = KOVLocalizedString(QStringLiteral("KOVLoginPanel_Username_Cannotempty"));
        } else {
            user = KOVDatabase::sharedKOVDatabase().fetchUserWithUserNamePassword(name, password);
            // The lookup does not tell an unknown name from a wrong password, so one message
            // serves for both.
            if (!user)
                error = KOVLocalizedString(QStringLiteral("KOVLoginPanel_Userorpasswordincorrect"));
        }
        completion(error, user);
    });
}

void KOVLoginPanelController::checkDone(const QString& error, const std::optional<KOVUser>& user)
{
    if (error.isEmpty() && user) {
        // Starts from the stored options and replaces two bits, so the other options are written
        // back unchanged.
        std::uint64_t options = m_basicSetting->options();
        options = withBit(options, BasicSettingOptionSavePassword, m_savePassword);
        options = withBit(options, BasicSettingOptionAutoLogin, m_autoLogin);
        m_basicSetting->setOptions(options);
        m_basicSetting->setLatestUserId(user->uniqueId);
        // A settings file that cannot be written keeps what it had; the login stands.
        m_basicSetting->archive();
        // Set before the dialog closes: its finished signal runs end() at once, and a listener
        // that calls user() must already find the account.
        m_user = user;
        m_checking = false;
        m_window->done(QDialog::Accepted);
        return;
    }
    // The panel may be cancelled or deleted before the shake hands over to this block, so both
    // cases are tested first.
    QPointer<KOVLoginPanelController> self(this);
    WindowEffects::shakeWithDuration(m_window, kShakeDuration, kShakeCount, kShakeVigour, [self, error] {
        if (!self || self->m_finished)
            return;
        AdminDialogs::Alert alert;
        alert.message = error;
        AdminDialogs::shared().alert(self->m_window, alert);
        self->m_ok->setEnabled(true);
        self->m_checking = false;
    });
}

// Takes the same path as the close button: Rejected reaches end() with 0 through the dialog's
// finished signal. Does nothing if the dialog is already deleted.
void KOVLoginPanelController::exitAction()
{
    if (m_window)
        m_window->done(QDialog::Rejected);
}

// The flag is set before the signal goes out, so a listener sees the panel as ended and a second
// close emits nothing. A lookup still running is not stopped; the block in done() drops its
// result.
void KOVLoginPanelController::end(int code)
{
    if (m_finished)
        return;
    m_finished = true;
    m_checking = false;
    emit finished(code);
}
