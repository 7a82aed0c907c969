#pragma once

// The alert presenter of the screen tests: it records every alert and question
// with the window it was shown on, answers questions and choosers from queues the
// test fills, and never shows a window, so no test waits in a modal loop.
// Install it with AdminDialogs::install(); the test keeps a pointer to look at it.

#include "admin/AdminDialogs.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <vector>

namespace kovtest {

class RecordingAdminDialogs : public AdminDialogs {
public:
    struct Shown {
        QPointer<QWidget> window;
        Alert alert;
        bool question = false;
    };

    // Installs a new recorder for the process and returns it (owned by AdminDialogs).
    static RecordingAdminDialogs* install()
    {
        auto dialogs = std::make_unique<RecordingAdminDialogs>();
        RecordingAdminDialogs* raw = dialogs.get();
        AdminDialogs::install(std::move(dialogs));
        return raw;
    }

    void alert(QWidget* window, const Alert& alert, std::function<void(int)> done = {}) override
    {
        shown.push_back({ window, alert, false });
        if (done)
            pendingAlerts.push_back(std::move(done));
    }
    int confirm(QWidget* window, const Alert& alert) override
    {
        shown.push_back({ window, alert, true });
        if (answers.empty())
            return -1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return nextChoice(); }
    QString chooseFile(QWidget*, const QString&, const QString&, const QStringList&, bool) override
    {
        return nextChoice();
    }
    // Records the dialog and hands it to the oldest answer, which operates its controls (types,
    // presses OK or Cancel); the code is the one the dialog ended with, 0 when it did not end.
    // Without an answer the dialog is closed unanswered.
    int runDialog(QWidget* window, QDialog& dialog) override
    {
        dialogsRun.push_back({ window, dialog.objectName() });
        dialog.setResult(0);
        if (!dialogAnswers.empty()) {
            auto answer = std::move(dialogAnswers.front());
            dialogAnswers.pop_front();
            answer(dialog);
        }
        return dialog.result();
    }
    std::chrono::milliseconds countdownTick() const override { return tick; }

    // Answers the oldest alert that waits for its button.
    void pressAlertButton(int index)
    {
        if (pendingAlerts.empty())
            return;
        auto done = std::move(pendingAlerts.front());
        pendingAlerts.pop_front();
        done(index);
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const Shown& s : shown)
            texts.append(s.alert.message);
        return texts;
    }

    struct RunDialog {
        QPointer<QWidget> window;
        QString objectName;
    };

    std::vector<Shown> shown;
    std::vector<RunDialog> dialogsRun;
    std::deque<std::function<void(QDialog&)>> dialogAnswers;
    std::deque<int> answers;
    std::deque<QString> choices;
    std::deque<std::function<void(int)>> pendingAlerts;
    std::chrono::milliseconds tick { 1 };

private:
    QString nextChoice()
    {
        if (choices.empty())
            return {};
        QString choice = choices.front();
        choices.pop_front();
        return choice;
    }
};

} // namespace kovtest
