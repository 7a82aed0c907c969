#pragma once

// The connection settings of one stored device: its name, port, user name and password, with its
// kind, channel count and MAC address shown read-only (the address cannot be changed here). Test tries
// a login with the values as typed; OK proves changed login data with a real login first, and forces
// a new account when that login used the factory one. The sheet edits the opener's device in place
// and only when it ends with 1; Cancel (0) and every failure leave it as it was. The opener then stores
// the device (storeEditedDevice) and tests it for being online.
//
// Main thread. The login of OK blocks it (short, with a wait cursor); the test login runs on the global
// queue, and its answer is dropped once the sheet has ended.

#include "admin/PendingAnswers.h"

#include <QDialog>

#include <memory>

class CDevice;
class QComboBox;
class QLineEdit;
class QObject;
class QProgressBar;
class QPushButton;

class DeviceConnectionSettingSheetController : public QDialog {
    Q_OBJECT
public:
    // The layout name the openers make the sheet with.
    static const QString kNibName;

    // Codes of checkParam, each with its message (errMessage).
    enum Code { CodeNone = 0, CodeNameEmpty = 1, CodeUserNameEmpty = 2 };

    DeviceConnectionSettingSheetController(
        const QString& nibName, std::shared_ptr<CDevice> device, QWidget* parent = nullptr);
    ~DeviceConnectionSettingSheetController() override;

    std::shared_ptr<CDevice> device() const { return m_device; }
    // Edits `device` from here on; the fields show it.
    void setDevice(std::shared_ptr<CDevice> device);
    void updateUI();
    // The kind texts, index = device type.
    static QStringList deviceTypes();
    static QString errMessage(int code);
    // Tests answered (on the main thread) or given up since they started, of every sheet.
    static int testsInFlight();

    // The opener's part once the sheet ended with 1: stores the device, gives its channels the
    // names of its new name and announces the change ("database changed notification", operation 5,
    // the device). False, announcing nothing, when the device could not be stored.
    static bool storeEditedDevice(const std::shared_ptr<CDevice>& device, QObject* sender);

    // ---- Actions
    void test();
    // OK (done(int) ends the sheet, as for every dialog).
    void done();
    void cancel();

    // ---- Steps
    int checkParam() const;
    // Whether the port, the user name or the password differ from the device's.
    bool isLoginDataChanged() const;
    // The fields into the device, then the sheet ends with 1.
    void doOutput();
    void setActive(bool active);
    // A device for logins only, from the fields and the edited device; never stored.
    std::shared_ptr<CDevice> deviceFromUI() const;
    bool hasEnded() const { return m_ended; }

    void done(int result) override;

    QLineEdit* nameTF() const { return m_nameTF; }
    QComboBox* type() const { return m_type; }
    QLineEdit* chnCountTF() const { return m_chnCountTF; }
    QLineEdit* macAddrTF() const { return m_macAddrTF; }
    QLineEdit* portTF() const { return m_portTF; }
    QLineEdit* userNameTF() const { return m_userNameTF; }
    QLineEdit* passwordTF() const { return m_passwordTF; }
    QProgressBar* indicator() const { return m_indicator; }
    QPushButton* testButton() const { return m_testButton; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

private:
    void buildWindow();
    void testDidAnswer(bool ok, int result);
    void showAlert(const QString& message, const QString& informative);

    std::shared_ptr<CDevice> m_device;
    bool m_ended = false;

    QLineEdit* m_nameTF = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_chnCountTF = nullptr;
    QLineEdit* m_macAddrTF = nullptr;
    QLineEdit* m_portTF = nullptr;
    QLineEdit* m_userNameTF = nullptr;
    QLineEdit* m_passwordTF = nullptr;
    QProgressBar* m_indicator = nullptr;
    QPushButton* m_testButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
