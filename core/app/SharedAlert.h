#pragma once

// The application's one shared alert (AppDelegate::alert): callers set its texts
// and show it on a window, with no completion; it returns at once. The shell
// gives it the presenter that shows it (AdminDialogs in the program, a recorder in
// tests). Main thread.

#include <QString>

#include <functional>

class QWidget;

class SharedAlert {
public:
    using Presenter
        = std::function<void(QWidget* window, const QString& message, const QString& informative)>;

    explicit SharedAlert(Presenter presenter);

    void setMessageText(const QString& text) { m_message = text; }
    QString messageText() const { return m_message; }
    void setInformativeText(const QString& text) { m_informative = text; }
    QString informativeText() const { return m_informative; }

    // Shows the texts on `window` (a sheet there; centred when it is null).
    void beginSheetModalForWindow(QWidget* window) const;

private:
    Presenter m_presenter;
    QString m_message;
    QString m_informative;
};
