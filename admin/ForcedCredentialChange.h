#pragma once

// The change of a factory account that the add-device and connection sheets force after a login
// with user "admin" and an empty password: the credential dialog, run application-modally over the
// sheet through AdminDialogs (user name fixed to "admin" for a recorder), then the new account
// written to the device over the sheet's open login. The caller keeps the login and logs it out
// afterwards. Main thread; the device call blocks until the device has answered.

#include <QString>

#include <cstdint>

class CDevice;
class QWidget;

class ForcedCredentialChange {
public:
    enum class Outcome {
        Cancelled, // the operator cancelled the dialog: the caller gives up without a message
        Refused, // the device did not take the new account: it keeps its old one
        Changed, // the device has the new account
    };
    struct Result {
        Outcome outcome = Outcome::Cancelled;
        QString userName; // the new account, when Changed
        QString password;
    };

    // Whether a login with these texts used the factory account.
    static bool isFactoryAccount(const QString& userName, const QString& password);

    // Runs the change for `device` on the login `handle`, the dialog centred over `sheet`.
    static Result run(QWidget* sheet, const CDevice& device, int64_t handle);
};
