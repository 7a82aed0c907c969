#pragma once

// The login panel: a user name and a password checked against the local
// accounts, in one of four modes (KOVOperator). The shell shows its window
// application-modally; the panel ends with 1 when an account passed (user()) and
// with 0 when it was cancelled (close button or Escape). A successful panel also
// stores the last user and the remember-password and automatic-login choices in
// the settings file. Main thread; the account lookup runs on the global queue.

#include "core/model/KOVUser.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/shell/KOVOperator.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDialog;
class QFrame;
class QLineEdit;
class QPushButton;

class KOVLoginPanelController : public QObject {
    Q_OBJECT
public:
    static constexpr double kShakeDuration = 0.1;
    static constexpr int kShakeCount = 4;
    static constexpr double kShakeVigour = 0.02;

    // `basicSetting`: the settings file as the opener read it.
    KOVLoginPanelController(KOVOperator op, std::unique_ptr<KOVBasicSetting> basicSetting,
        std::chrono::milliseconds autoLoginDelay, QWidget* parent = nullptr);
    ~KOVLoginPanelController() override;

    KOVOperator op() const { return m_op; }
    QDialog* window() const;
    QLineEdit* userName() const { return m_userName; }
    QLineEdit* password() const { return m_password; }
    QPushButton* ok() const { return m_ok; }
    QCheckBox* savePasswordButton() const { return m_savePasswordBtn; }
    QCheckBox* autoLoginButton() const { return m_autoLoginBtn; }
    const KOVBasicSetting& basicSetting() const { return *m_basicSetting; }

    bool isSavePassword() const { return m_savePassword; }
    void setSavePassword(bool on);
    bool isAutoLogin() const { return m_autoLogin; }
    void setAutoLogin(bool on);
    // True while an account lookup runs.
    bool isChecking() const { return m_checking; }
    bool isFinished() const { return m_finished; }
    // True from the start-up panel's creation until its automatic login is sent.
    bool isAutoLoginPending() const { return m_autoLoginPending; }
    // The account that passed; none before a successful check.
    std::optional<KOVUser> user() const { return m_user; }

    static QString titleForOption(unsigned op);

    // Fills the panel from the settings and the database; run once, at creation.
    void updateUI();
    // The login attempt (the confirm button, Return in the password field, the
    // automatic login with no sender). Ignored while a check runs or after the end.
    void done(QObject* sender);
    // The check itself, on the global queue; `completion` runs there too with an
    // error text (empty when an account matched) and the account.
    static void loginWithUserName(const QString& name, const QString& password,
        std::function<void(QString, std::optional<KOVUser>)> completion);
    void autoLoginClicked();
    // Cancel: ends the panel with 0.
    void exitAction();

signals:
    // The panel ended: 1 when an account passed, 0 when cancelled. Emitted once.
    void finished(int code);

private:
    void build();
    void checkDone(const QString& error, const std::optional<KOVUser>& user);
    void end(int code);

    KOVOperator m_op;
    std::unique_ptr<KOVBasicSetting> m_basicSetting;
    std::chrono::milliseconds m_autoLoginDelay;
    QPointer<QDialog> m_window;
    QFrame* m_box = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QCheckBox* m_savePasswordBtn = nullptr;
    QCheckBox* m_autoLoginBtn = nullptr;
    bool m_savePassword = false;
    bool m_autoLogin = false;
    bool m_checking = false;
    bool m_finished = false;
    bool m_autoLoginPending = false;
    std::optional<KOVUser> m_user;
};
