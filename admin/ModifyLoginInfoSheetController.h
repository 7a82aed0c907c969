#pragma once

// The dialog that makes the operator replace a device's factory account ("admin" with an empty
// password) by an account of their choice: the new user name (fixed to "admin" for a recorder), the
// new password twice and the password's strength. OK ends it with 1 only when the fields pass the
// rules; Cancel and the window's close button end it with 0. The rules are class-level, so the user
// dialog of the preferences applies the same password rule. Main thread.

#include "admin/ModifyLoginInfo.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QLineEdit;
class QProgressBar;
class QPushButton;

class ModifyLoginInfoSheetController : public QDialog {
    Q_OBJECT
public:
    // The layout name the sheets make the dialog with.
    static const QString kNibName;
    // The identifier (object name) of the password field, whose edits move the strength indicator.
    static const QString kPasswordFieldIdentifier;
    // The user name of the factory account, and of every recorder.
    static const QString kDefaultUser;

    // Password strength: no kind met, weak, medium, strong.
    enum Level : uint8_t { LevelNone = 0, LevelWeak = 1, LevelMedium = 2, LevelStrong = 3 };
    // Codes of parserUI.
    enum Code { CodeOk = 0, CodeUserName = 1, CodeNotSame = 2, CodePassword = 3 };

    explicit ModifyLoginInfoSheetController(QWidget* parent = nullptr);
    ModifyLoginInfoSheetController(const QString& nibName, bool useDefaultUser, QWidget* parent = nullptr);

    bool useDefaultUser() const { return m_useDefaultUser; }
    // YES: the user name is "admin" and cannot be edited (recorders); NO: an empty, editable field.
    void setUseDefaultUser(bool useDefaultUser);

    // The account chosen; set when OK was accepted.
    const std::optional<ModifyLoginInfo>& info() const { return m_info; }

    // 1 to 20 characters, each a digit or a letter of any script, one of "_-@$*", or a blank.
    static bool parserUser(const QString& text);
    // 6 to 12 characters mixing at least two of digits, letters (any script) and the 27 specials,
    // with nothing else but blanks. `level`, when given, gets the strength (Level).
    static bool parserPwd(const QString& text, uint8_t* level = nullptr);
    // The fields against the rules: the user name, then the confirmation against the password,
    // then the confirmation against the password rule (Code).
    int parserUI() const;
    static QString errMsg(int code);
    ModifyLoginInfo modifyLoginInfoFromUI() const;

    // OK: ends with 1 when the fields pass, otherwise shows why and stays open.
    void accept() override;
    // Cancel and the close button: ends with 0.
    void cancel();

    QLineEdit* userTF() const { return m_userTF; }
    QLineEdit* pwdTF() const { return m_pwdTF; }
    QLineEdit* pwdConfirmTF() const { return m_pwdConfirmTF; }
    QProgressBar* pwdLevelInd() const { return m_pwdLevelInd; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

private:
    void buildWindow();
    void controlTextDidChange(QLineEdit* control);
    void updatePwdLevelUI();

    bool m_useDefaultUser = false;
    std::optional<ModifyLoginInfo> m_info;
    QLineEdit* m_userTF = nullptr;
    QLineEdit* m_pwdTF = nullptr;
    QLineEdit* m_pwdConfirmTF = nullptr;
    QProgressBar* m_pwdLevelInd = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
