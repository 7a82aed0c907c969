/*
 * Builds the account form once, then loads it through setUser, which may be called again to show
 * another account in the same dialog. m_user carries the state between the steps: it says whose
 * name may stay when duplicates are looked for, gives the id of the result, and is replaced by the
 * account built from the fields once the checks pass. OK runs those checks and either shows one
 * alert and stays open, or closes with the new value in place.
 */
#include "admin/UserPanelController.h"

#include "admin/AdminDialogs.h"
#include "admin/ModifyLoginInfoSheetController.h"
#include "core/db/KOVDatabase.h"
#include "core/helpers/XStringFomatter.h"
#include "platform/foundation/Localization.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString UserPanelController::kNibName = QStringLiteral("UserPanelController");
// The star also matches an empty name, so failedCheck tests for that separately.
const QString UserPanelController::kUserNamePattern = QStringLiteral("^[0-9a-zA-Z-_@$*]*$");

UserPanelController::UserPanelController(QWidget* parent)
    : QDialog(parent)
{
    // The widgets must exist before setUser, which writes to them and picks an item from the
    // filled pop-up.
    buildWindow();
    setUser(std::nullopt);
}

UserPanelController::~UserPanelController() = default;

const QList<UserGroup>& UserPanelController::userGroups() const
{
    // The optional tells "not read yet" from "read, but empty", so an empty list is not fetched
    // again.
    if (!m_userGroups)
        m_userGroups = KOVDatabase::sharedKOVDatabase().fetchUserGroups();
    return *m_userGroups;
}

void UserPanelController::buildWindow()
{
    setObjectName(kNibName);
    setWindowTitle(KOVLocalizedString(QStringLiteral("UserPanel_Title")));
    setWindowModality(Qt::WindowModal);

    const auto field = [this](const char* name, bool masked) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        if (masked)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    m_userName = field("userName", false);
    // A line edit does not own its validator; the parent given here deletes the filter together
    // with the field.
    auto* filter = new XStringFomatter(m_userName);
    filter->setRegex(kUserNamePattern);
    filter->setMaxLength(kUserNameMaxLength);
    m_userName->setValidator(filter);
    m_password = field("password", true);
    m_confirmPassword = field("confirmPassword", true);
    m_remark = field("remark", false);
    m_userGroupPopUpBtn = new QComboBox(this);
    m_userGroupPopUpBtn->setObjectName(QStringLiteral("userGroupPopUpBtn"));
    // Each item carries the group's id as its data. setUser finds the item by that id and done()
    // reads it back, so the shown text can be localised freely.
    for (const UserGroup& group : userGroups())
        m_userGroupPopUpBtn->addItem(KOVLocalizedString(group.groupName), group.uniqueId);

    auto* form = new QFormLayout;
    form->addRow(KOVLocalizedString(QStringLiteral("UserPanel_UserName")), m_userName);
    form->addRow(KOVLocalizedString(QStringLiteral("UserPanel_Password")), m_password);
    form->addRow(KOVLocalizedString(QStringLiteral("UserPanel_ConfirmPassword")), m_confirmPassword);
    form->addRow(KOVLocalizedString(QStringLiteral("UserPanel_UserGroup")), m_userGroupPopUpBtn);
    form->addRow(KOVLocalizedString(QStringLiteral("UserPanel_Remark")), m_remark);

    auto* cancelButton = new QPushButton(KOVLocalizedString(QStringLiteral("Cancel")), this);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    auto* doneButton = new QPushButton(KOVLocalizedString(QStringLiteral("OK")), this);
    doneButton->setObjectName(QStringLiteral("done"));
    doneButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &UserPanelController::cancel);
    // The class has both done() and QDialog's done(int); qOverload<> picks the one without
    // parameters.
    connect(doneButton, &QPushButton::clicked, this, qOverload<>(&UserPanelController::done));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(doneButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void UserPanelController::setUser(const std::optional<KOVUser>& user)
{
    m_user = user;
    m_userName->setText(user ? user->userName : QString());
    // Both fields get the stored password, so an edit that leaves them alone passes the sameness
    // check.
    m_password->setText(user ? user->password : QString());
    m_confirmPassword->setText(user ? user->password : QString());
    m_remark->setText(user ? user->remark : QString());
    // A new account starts on the first group; an edited one on its own, when it is offered.
    int item = m_userGroupPopUpBtn->count() > 0 ? 0 : -1;
    if (user) {
        // findData gives -1 for a group that is not in the list, and the first item then stays
        // selected.
        const int own = m_userGroupPopUpBtn->findData(user->groupId);
        if (own >= 0)
            item = own;
    }
    m_userGroupPopUpBtn->setCurrentIndex(item);
    // Set both ways on each call, so loading another account after "admin" enables the fields
    // again. A disabled field still holds its value for done() to read.
    const bool root = m_userName->text() == QLatin1String(kRootUserName);
    m_userName->setEnabled(!root);
    m_userGroupPopUpBtn->setEnabled(!root);
}

void UserPanelController::alert(const QString& message)
{
    AdminDialogs::shared().alert(this, { message, QString(), AdminDialogs::Style::Warning, {} });
}

const char* UserPanelController::failedCheck() const
{
    const QString name = m_userName->text();
    if (name.isEmpty())
        return KOV_KEY("AddDeviceSheet_Userid_Cannot_Empty");
    // A name held by another account is refused for an edited account too: two accounts of one name
    // (a second "admin" above all) would both pass the login test as that name.
    const std::optional<KOVUser> holder = KOVDatabase::sharedKOVDatabase().fetchUserWithUserName(name);
    // Saving account 5 under its own name finds holder 5 and passes; a new account, or account 6,
    // with that name is refused.
    if (holder && (!m_user || holder->uniqueId != m_user->uniqueId))
        return KOV_KEY("UserPanel_Usernameexist");
    if (!ModifyLoginInfoSheetController::parserPwd(m_password->text()))
        return KOV_KEY("ModifyLoginInfoSheet_Password_Formaterror");
    if (m_confirmPassword->text() != m_password->text())
        return KOV_KEY("ModifyLoginInfoSheet_Password_Notsame");
    if (m_userGroupPopUpBtn->currentIndex() < 0)
        return KOV_KEY("KOV_Unchecked");
    return nullptr;
}

void UserPanelController::done()
{
    // On a failed check the dialog stays open and m_user keeps its old value.
    if (const char* key = failedCheck()) {
        alert(KOVLocalizedString(QString::fromLatin1(key)));
        return;
    }
    // An edited account keeps its id; -1 marks one that has no row yet.
    m_user = KOVUser(m_user ? m_user->uniqueId : -1, m_userName->text(), m_password->text(), m_remark->text(),
        m_userGroupPopUpBtn->currentData().toInt());
    done(1);
}

void UserPanelController::cancel() { done(0); }
