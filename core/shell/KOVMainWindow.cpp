/*
 * Lays out the title area, the content and the status bar in the constructor, then turns clicks,
 * shortcuts and close requests into signals. Tabs and actions are kept as QActions on the window,
 * which is what makes their shortcuts work. Tab buttons send tabRequested themselves, while the
 * other buttons go through their action. A checkable button flips its own state on a click, so the
 * receiver of tabRequested has to set the checked states to match the tab really shown.
 */
#include "core/shell/KOVMainWindow.h"

#include "core/shell/CustomTitleView.h"
#include "platform/foundation/Localization.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTitleHeight = 64;
constexpr QSize kDefaultSize(1280, 800);
constexpr QSize kMinimumSize(960, 600);
constexpr int kGaugeWidth = 90;

// The buttons of the title area: white on its gradient; a tab button shows its
// tab by its checked state alone, so a press does not light it up.
const char kTitleStyle[] = R"(
QToolButton { color: white; background: transparent; border: none; border-radius: 4px; padding: 4px 10px; }
QToolButton:hover { background: rgba(255, 255, 255, 40); }
QToolButton:checked { background: rgba(255, 255, 255, 75); }
QToolButton[tab="true"]:pressed:!checked { background: transparent; }
QLabel { color: white; }
)";

struct TabSpec {
    const char* key;
    QKeySequence shortcut;
};

// One row of the constructor's action table; `key` is a localisation key, looked up when the
// action is made.
struct ActionSpec {
    KOVMainWindow::Action action;
    const char* key;
    QKeySequence shortcut;
    QStyle::StandardPixmap icon;
};

// `index` counts from 0 and must stay below the three entries, as there is no range test. Another
// tab needs a key here as well as a larger kTabCount.
QString tabKey(int index)
{
    static const char* const keys[] = { KOV_KEY("MainWindow_Monitoring"), KOV_KEY("MainWindow_Playback"),
        KOV_KEY("MainWindow_NvrPlayback") };
    return QString::fromLatin1(keys[index]);
}

QLabel* gaugeCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setContentsMargins(8, 0, 2, 0);
    return label;
}

// The range is 100 * 10 = 1000 steps, so a load of 37.5 % is set as 375. The figure itself stands
// in a separate label.
QProgressBar* gauge(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100 * KOVMainWindow::kGaugeScale);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedWidth(kGaugeWidth);
    bar->setMaximumHeight(12);
    return bar;
}

QLabel* gaugeValue(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Wide enough for "100.00%", so the bar does not move as the value changes.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("100.00%")) + 4);
    return label;
}

} // namespace

// m_titleView has to exist before the two loops, since makeToolButton() puts its buttons in it.
KOVMainWindow::KOVMainWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(kDefaultSize);
    setMinimumSize(kMinimumSize);

    m_titleView = new CustomTitleView(this);
    m_titleView->setFixedHeight(kTitleHeight);
    // A style sheet also applies to child widgets, so the buttons and labels added below need none
    // of their own.
    m_titleView->setStyleSheet(QString::fromLatin1(kTitleStyle));
    auto* titleLayout = new QHBoxLayout(m_titleView);
    titleLayout->setContentsMargins(16, 6, 12, 6);
    titleLayout->setSpacing(6);
    auto* brand = new QLabel(QStringLiteral("KOV"), m_titleView);
    QFont brandFont = brand->font();
    brandFont.setPointSizeF(brandFont.pointSizeF() * 1.5);
    brandFont.setBold(true);
    brand->setFont(brandFont);
    brand->setContentsMargins(0, 0, 18, 0);
    titleLayout->addWidget(brand);

    for (int i = 0; i < kTabCount; ++i) {
        // Tags count from 1 and the arrays from 0: i = 2 is tag 3 with Ctrl+3.
        const int tag = i + 1;
        auto* action = new QAction(KOVLocalizedString(tabKey(i)), this);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        action->setShortcutContext(Qt::WindowShortcut);
        // The tab button is not tied to this action, so the window itself must hold it for the
        // shortcut to work.
        addAction(action);
        // The modifiers are read as the signal goes out, so the receiver can tell a plain request
        // from one with a key held. After a shortcut, its own Ctrl is normally among them.
        connect(action, &QAction::triggered, this,
            [this, tag] { emit tabRequested(tag, QGuiApplication::keyboardModifiers()); });
        m_tabActions[size_t(i)] = action;

        auto* button = new QToolButton(m_titleView);
        button->setText(action->text());
        button->setToolTip(QStringLiteral("%1 (%2)").arg(
            action->text(), action->shortcut().toString(QKeySequence::NativeText)));
        button->setCheckable(true);
        // The first tab starts out marked without a tabRequested being sent.
        button->setChecked(tag == 1);
        button->setAutoRaise(true);
        // 44 pixels: the title's 64 less the layout's margins of 6 above and below leave 52, so
        // the button fits.
        button->setMinimumHeight(kTitleHeight - 20);
        button->setProperty("tag", tag);
        // kTitleStyle selects on this property. Buttons from makeToolButton() lack it and keep
        // their usual pressed look.
        button->setProperty("tab", true);
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
        // Connected directly rather than through the action, so one click sends one request and
        // the checked state belongs to the button alone.
        connect(button, &QToolButton::clicked, this,
            [this, tag] { emit tabRequested(tag, QGuiApplication::keyboardModifiers()); });
        titleLayout->addWidget(button);
        m_tabButtons[size_t(i)] = button;
    }
    // Takes the spare width, which keeps the tabs at the left and the actions at the right.
    titleLayout->addStretch(1);

    // The rows give the order of the buttons from left to right. A new Action value needs a row
    // here, or action() returns null for it.
    const ActionSpec specs[] = {
        { Action::AddDevice, KOV_KEY("MainWindow_AddDevice"), QKeySequence(Qt::CTRL | Qt::Key_N),
            QStyle::SP_FileDialogNewFolder },
        { Action::ViewLogs, KOV_KEY("MainWindow_Logs"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
            QStyle::SP_FileDialogDetailedView },
        { Action::Preferences, KOV_KEY("MainWindow_Preferences"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
            QStyle::SP_FileDialogListView },
        { Action::Help, KOV_KEY("MainWindow_Help"), QKeySequence(Qt::Key_F1), QStyle::SP_DialogHelpButton },
        { Action::SwitchUser, KOV_KEY("MainWindow_SwitchUser"), QKeySequence(Qt::CTRL | Qt::Key_U),
            QStyle::SP_BrowserReload },
        { Action::Lock, KOV_KEY("MainWindow_Lock"), QKeySequence(Qt::CTRL | Qt::Key_L),
            QStyle::SP_MessageBoxWarning },
        { Action::Quit, KOV_KEY("MainWindow_Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
            QStyle::SP_DialogCloseButton },
    };
    for (const ActionSpec& spec : specs) {
        auto* action = new QAction(
            style()->standardIcon(spec.icon), KOVLocalizedString(QString::fromLatin1(spec.key)), this);
        action->setShortcut(spec.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(
            QStringLiteral("%1 (%2)").arg(action->text(), spec.shortcut.toString(QKeySequence::NativeText)));
        // Lock is the one action with a lasting state. Triggering it flips the check mark at once,
        // so whoever handles the request must set it to the real state.
        if (spec.action == Action::Lock)
            action->setCheckable(true);
        addAction(action);
        // Copied out because the connection outlives the table, which is gone when the constructor
        // returns.
        const Action which = spec.action;
        connect(action, &QAction::triggered, this, [this, which] { emit actionRequested(which); });
        m_actions.insert(int(spec.action), action);
        titleLayout->addWidget(makeToolButton(action));
    }

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentView"));
    // Without margins or spacing, a view added to this layout fills the whole content area.
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_cpuBar = gauge(m_statusBar);
    m_diskBar = gauge(m_statusBar);
    m_cpuValue = gaugeValue(m_statusBar);
    m_diskValue = gaugeValue(m_statusBar);
    // Permanent widgets are not covered by showMessage(), so the gauges stay visible while a note
    // is shown.
    m_statusBar->addPermanentWidget(
        gaugeCaption(KOVLocalizedString(QStringLiteral("MainWindow_CPU")), m_statusBar));
    m_statusBar->addPermanentWidget(m_cpuBar);
    m_statusBar->addPermanentWidget(m_cpuValue);
    m_statusBar->addPermanentWidget(
        gaugeCaption(KOVLocalizedString(QStringLiteral("MainWindow_Disk")), m_statusBar));
    m_statusBar->addPermanentWidget(m_diskBar);
    m_statusBar->addPermanentWidget(m_diskValue);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleView);
    // The only stretch factor in this layout, so height gained by enlarging the window goes to the
    // content.
    layout->addWidget(m_content, 1);
    layout->addWidget(m_statusBar);
}

KOVMainWindow::~KOVMainWindow() = default;

// The default action supplies the text, icon, tooltip and checked state and keeps them up to date,
// and a click triggers it; changes therefore belong on the action, not the button.
QToolButton* KOVMainWindow::makeToolButton(QAction* action)
{
    auto* button = new QToolButton(m_titleView);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

// The list is a fresh copy, but the buttons in it still belong to the window.
QList<QAbstractButton*> KOVMainWindow::toolbarToggleItems() const
{
    QList<QAbstractButton*> buttons;
    for (QToolButton* button : m_tabButtons)
        buttons.append(button);
    return buttons;
}

// value() returns null for an action that was not inserted, and adds no entry.
QAction* KOVMainWindow::action(Action action) const { return m_actions.value(int(action)); }

// Tag 3 reads slot 2; a tag such as 0 or 4 gives null instead of reading outside the array.
QAction* KOVMainWindow::tabAction(int tag) const
{
    return tag >= 1 && tag <= kTabCount ? m_tabActions[size_t(tag - 1)] : nullptr;
}

// QStatusBar takes 0 as no time limit, so a zero duration leaves the note until it is replaced or
// cleared.
void KOVMainWindow::showStatusNote(const QString& text, std::chrono::milliseconds duration)
{
    m_statusBar->showMessage(text, int(duration.count()));
}

QString KOVMainWindow::statusNote() const { return m_statusBar->currentMessage(); }

// A close() call from code lands here too. To really close the window, the receiver of
// closeRequested must call setAllowClose(true) and then close it again.
void KOVMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_allowClose) {
        event->accept();
        return;
    }
    // Closing the window is quitting, which the shell confirms first.
    event->ignore();
    emit closeRequested();
}
