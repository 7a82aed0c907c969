#pragma once

// The one presenter of every alert, confirmation, informative text, folder or
// file chooser and countdown tick of the screens. No screen shows a QMessageBox
// or a QFileDialog itself: each asks shared(). The program's presenter
// (QtAdminDialogs) shows window-modal Qt dialogs; tests install one that records
// the texts and gives the answers they chose, so no test blocks in a modal loop.
// Main thread.

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

class AdminDialogs {
public:
    enum class Style { Informational, Warning, Critical };

    struct Alert {
        QString message;
        QString informative;
        Style style = Style::Warning;
        QStringList buttons; // left to right as read; empty: one localised "OK"
    };

    virtual ~AdminDialogs() = default;

    // The installed presenter; the Qt presenter until a test installs another.
    static AdminDialogs& shared();
    // Installs `dialogs` for the rest of the process (nullptr: the Qt presenter again).
    static void install(std::unique_ptr<AdminDialogs> dialogs);

    // Shows the alert as a sheet on `window` (application-modal and centred when
    // it is null) and returns at once; `done`, when given, later gets the index of
    // the button pressed, or -1 when the alert went away without one.
    virtual void alert(QWidget* window, const Alert& alert, std::function<void(int)> done = {}) = 0;
    // Shows the alert the same way and waits for it: the index of the button pressed, -1 for none.
    virtual int confirm(QWidget* window, const Alert& alert) = 0;
    // A folder (or a file to open or to save) chosen by the operator; empty when cancelled.
    virtual QString chooseFolder(QWidget* window, const QString& title, const QString& startFolder) = 0;
    virtual QString chooseFile(QWidget* window, const QString& title, const QString& startFolder,
        const QStringList& nameFilters, bool forSaving)
        = 0;
    // Runs `dialog` application-modally, centred over `window` (over the screen when it is null),
    // and returns the code it ended with (0 when it was closed without one). The nested dialogs of
    // the sheets (the credential change inside the add-device sheet) run through here, so tests
    // answer them by operating the dialog's own controls.
    virtual int runDialog(QWidget* window, QDialog& dialog) = 0;
    // One tick of every countdown (reconnect and restart waits): one second in the program.
    virtual std::chrono::milliseconds countdownTick() const = 0;
};
