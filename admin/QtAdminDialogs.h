#pragma once

// The program's alert presenter: window-modal Qt dialogs (a sheet on the window
// given), application-modal ones where no window is given. Main thread.

#include "admin/AdminDialogs.h"

class QtAdminDialogs : public AdminDialogs {
public:
    // The title of every alert window.
    static const QString kWindowTitle;

    void alert(QWidget* window, const Alert& alert, std::function<void(int)> done = {}) override;
    int confirm(QWidget* window, const Alert& alert) override;
    QString chooseFolder(QWidget* window, const QString& title, const QString& startFolder) override;
    QString chooseFile(QWidget* window, const QString& title, const QString& startFolder,
        const QStringList& nameFilters, bool forSaving) override;
    int runDialog(QWidget* window, QDialog& dialog) override;
    std::chrono::milliseconds countdownTick() const override;
};
