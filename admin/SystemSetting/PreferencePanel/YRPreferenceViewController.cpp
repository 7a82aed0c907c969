/*
 * Gives the scenes their common behaviour: a view built at first use, the links to the
 * neighbouring scenes, and helpers for alerts, folder choice, check boxes and button rows. view()
 * creates the widget and runs loadView and viewDidLoad once for it. Leaving a scene goes through
 * the delegate, which does the actual switch, so goBack has no effect until one is set.
 */
#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewController.h"

#include "admin/AdminDialogs.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewControllerDelegate.h"
#include "core/settings/SettingsFileAccess.h"
#include "platform/foundation/Localization.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

YRPreferenceViewController::YRPreferenceViewController(QObject* parent)
    : QObject(parent)
{
}

// If the window has already destroyed the view, the weak pointer is null and the delete does
// nothing.
YRPreferenceViewController::~YRPreferenceViewController()
{
    // The view is not a child of the scene (it lives in the window while shown).
    delete m_view.data();
}

QWidget* YRPreferenceViewController::view()
{
    if (!m_view) {
        // Assigned before loadView runs, so a nested call to view(), such as the one in
        // setChecked, returns this widget instead of starting a second build.
        m_view = new QWidget;
        m_view->setObjectName(metaObject()->className());
        loadView(m_view);
        viewDidLoad();
    }
    return m_view;
}

QString YRPreferenceViewController::panelTitle() const { return {}; }

void YRPreferenceViewController::setForwardController(YRPreferenceViewController* scene)
{
    // Without this return, setting the same scene again would release the very scene that is being
    // kept.
    if (scene == m_forwardController)
        return;
    YRPreferenceViewController* released = m_forwardController;
    m_forwardController = scene;
    if (scene)
        scene->setParent(this);
    // Not deleted here: the scene may be the one whose action is running (its Done).
    if (released)
        released->deleteLater();
}

void YRPreferenceViewController::load() { }

void YRPreferenceViewController::goBack()
{
    if (m_delegate)
        m_delegate->preferencePanelWillBackToPanel(this, m_backController);
}

void YRPreferenceViewController::loadView(QWidget* view) { (void)view; }

void YRPreferenceViewController::viewDidLoad() { }

QWidget* YRPreferenceViewController::window() const { return m_view ? m_view->window() : nullptr; }

void YRPreferenceViewController::alert(const QString& message, const QString& informative) const
{
    AdminDialogs::Alert alert;
    alert.message = message;
    alert.informative = informative;
    AdminDialogs::shared().alert(window(), alert);
}

QString YRPreferenceViewController::chooseFolder(const QString& startFolder) const
{
    return AdminDialogs::shared().chooseFolder(
        window(), KOVLocalizedString(QStringLiteral("Preference_Choose_Folder")), startFolder);
}

bool YRPreferenceViewController::acceptsFolderPath(const QString& path) const
{
    // The limit counts UTF-8 bytes, not characters: "/ü" has two characters but takes three bytes.
    if (path.toUtf8().size() <= SettingsFileAccess::kMaxPathBytes)
        return true;
    alert(KOVLocalizedString(QStringLiteral("Preference_Path_Too_Long")),
        KOVLocalizedString(QStringLiteral("Preference_Path_Too_Long_Info")));
    return false;
}

QCheckBox* YRPreferenceViewController::makeCheckBox(QWidget* parent, const char* name, const char* titleKey)
{
    auto* box = new QCheckBox(KOVLocalizedString(QString::fromLatin1(titleKey)), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

bool YRPreferenceViewController::isChecked(const QCheckBox* box) { return box && box->isChecked(); }

void YRPreferenceViewController::setChecked(QCheckBox* const& box, bool on)
{
    // Building the view fills the member behind `box`. As `box` is a reference to that pointer,
    // the test below sees the new check box; a pointer passed by value would still be null.
    view();
    if (box)
        box->setChecked(on);
}

QWidget* YRPreferenceViewController::buttonRow(QWidget* parent, std::initializer_list<RowButton> buttons)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    for (const RowButton& b : buttons) {
        auto* button = new QPushButton(KOVLocalizedString(QString::fromLatin1(b.titleKey)), row);
        button->setObjectName(QString::fromLatin1(b.objectName));
        // Push buttons in a dialog are auto-default, so Return in a field could otherwise press
        // one of them.
        button->setAutoDefault(false);
        // The action is copied into the connection because the list's elements do not outlive this
        // call. With `row` as context, the connection ends when the row is destroyed.
        if (b.action)
            QObject::connect(button, &QPushButton::clicked, row, [action = b.action] { action(); });
        if (b.outlet)
            *b.outlet = button;
        layout->addWidget(button);
    }
    return row;
}
