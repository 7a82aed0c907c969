#pragma once

// The main window: the title area with the three tab buttons and the window's
// actions (each with its shortcut), the content area where the shown tab's view
// sits, and the status bar with the processor and disk gauges and short notes.
// It decides nothing: it reports what the operator asks for, and the shell
// answers. Main thread.

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <array>
#include <chrono>

class QAbstractButton;
class QAction;
class QLabel;
class QProgressBar;
class QStatusBar;
class QToolButton;
class CustomTitleView;

class KOVMainWindow : public QWidget {
    Q_OBJECT
public:
    enum class Action { AddDevice, ViewLogs, Preferences, Help, SwitchUser, Lock, Quit };
    static constexpr int kTabCount = 3;
    // The gauges' range: tenths of a percent.
    static constexpr int kGaugeScale = 10;

    explicit KOVMainWindow(QWidget* parent = nullptr);
    ~KOVMainWindow() override;

    // The tab buttons in the order live view, local playback, recorder playback (tags 1, 2, 3).
    QList<QAbstractButton*> toolbarToggleItems() const;
    QAction* action(Action action) const;
    QAction* tabAction(int tag) const;
    QWidget* contentView() const { return m_content; }
    CustomTitleView* titleView() const { return m_titleView; }

    QProgressBar* cpuUsageProgressBar() const { return m_cpuBar; }
    QProgressBar* diskUsageProgressBar() const { return m_diskBar; }
    QLabel* cpuUsageValue() const { return m_cpuValue; }
    QLabel* diskUsageValue() const { return m_diskValue; }

    // A short note in the status bar, for `duration`.
    void showStatusNote(const QString& text, std::chrono::milliseconds duration);
    QString statusNote() const;

    // While false the close button only asks (closeRequested); the shell allows it at the end.
    void setAllowClose(bool allow) { m_allowClose = allow; }

signals:
    void tabRequested(int tag, Qt::KeyboardModifiers modifiers);
    void actionRequested(KOVMainWindow::Action action);
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* makeToolButton(QAction* action);

    CustomTitleView* m_titleView = nullptr;
    std::array<QToolButton*, kTabCount> m_tabButtons {};
    std::array<QAction*, kTabCount> m_tabActions {};
    QHash<int, QAction*> m_actions;
    QWidget* m_content = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QProgressBar* m_cpuBar = nullptr;
    QProgressBar* m_diskBar = nullptr;
    QLabel* m_cpuValue = nullptr;
    QLabel* m_diskValue = nullptr;
    bool m_allowClose = false;
};
