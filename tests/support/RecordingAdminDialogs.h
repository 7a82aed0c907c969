#pragma once

// The alert presenter of the screen tests: it records every alert and question
// with the window it was shown on, answers questions and choosers from queues the
// test fills, and never shows a window, so no test waits in a modal loop.
// Install it with AdminDialogs::install(); the test keeps a pointer to look at it.

#include "admin/AdminDialogs.h"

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

    std::vector<Shown> shown;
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
