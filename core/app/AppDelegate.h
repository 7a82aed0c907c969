#pragma once

// What the rest of the system reads of the application shell: the logged-in
// user, the lock, the shared alert, the main window, and the add-device action.
// The shell (KOVAppDelegate, in the program) registers itself with setShared()
// at start-up; tests register a fake. Main thread, except currentUser() and
// isAppLocked(), which any thread may call.

#include "core/model/KOVUser.h"

#include <optional>

class QObject;
class QWidget;
class SharedAlert;

class AppDelegate {
public:
    virtual ~AppDelegate() = default;

    // The registered shell; nullptr before start-up and after shut-down.
    static AppDelegate* shared();
    static void setShared(AppDelegate* delegate);

    // The account that passed the last login panel; none before the first login.
    virtual std::optional<KOVUser> currentUser() const = 0;
    // True while the application is locked by its lock button.
    virtual bool isAppLocked() const = 0;
    // The one shared alert, made on first use.
    virtual SharedAlert& alert() = 0;
    // The main window; null until it is built.
    virtual QWidget* window() const = 0;
    // Opens the add-device sheet, after the lock and rights tests.
    virtual void addDevice(QObject* sender) = 0;
};
