#pragma once

// The account dialog of the Users and Groups scene: the name, password (twice, masked), remark and
// user group of one local account, new (no user) or edited. Done checks the fields and ends with 1,
// holding the account built from them in user(); Cancel ends with 0. The dialog stores nothing; the
// scene does. The root account "admin" keeps its name and group: both are disabled for it.
// Window-modal on the scene's window. Main thread; the database reads are synchronous.

#include <QDialog>
#include <QList>

#include "core/model/KOVUser.h"
#include "core/model/UserGroup.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

class UserPanelController : public QDialog {
    Q_OBJECT
public:
    // The layout name the scene makes the dialog with.
    static const QString kNibName;
    // The name field's filter: the characters a name may hold and its greatest length.
    static const QString kUserNamePattern;
    static constexpr int kUserNameMaxLength = 20;

    explicit UserPanelController(QWidget* parent = nullptr);
    ~UserPanelController() override;

    // The account edited (none: a new one); after a valid Done, the account built from the fields.
    const std::optional<KOVUser>& user() const { return m_user; }
    // Edits `user` from here on: the fields show it (empty for none), the group pop-up selects its
    // group when there is one, and "admin" gets its name and group disabled.
    void setUser(const std::optional<KOVUser>& user);

    // The user groups the pop-up offers, read once at first use, in the database's order.
    const QList<UserGroup>& userGroups() const;

    // ---- Actions
    void done();
    void cancel();
    // A modal alert with the (already localised) message and "OK".
    void alert(const QString& message);

    QLineEdit* userName() const { return m_userName; }
    QLineEdit* password() const { return m_password; }
    QLineEdit* confirmPassword() const { return m_confirmPassword; }
    QLineEdit* remark() const { return m_remark; }
    QComboBox* userGroupPopUpBtn() const { return m_userGroupPopUpBtn; }

    using QDialog::done;

private:
    void buildWindow();
    // The key of the first check the fields fail, or nullptr when they pass.
    const char* failedCheck() const;

    std::optional<KOVUser> m_user;
    mutable std::optional<QList<UserGroup>> m_userGroups;

    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmPassword = nullptr;
    QLineEdit* m_remark = nullptr;
    QComboBox* m_userGroupPopUpBtn = nullptr;
};
