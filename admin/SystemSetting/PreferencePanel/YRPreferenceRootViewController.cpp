/*
 * Builds the home grid from the preference list and turns a click on an item into a move to that
 * category's scene. loadView filters the entries against the scene registry and makes one item for
 * each that is left, with this scene as its delegate. A click comes back with the item, whose
 * scene name goes to segueToScene; that finds or makes the scene and leaves linking and showing it
 * to the window.
 */
#include "admin/SystemSetting/PreferencePanel/YRPreferenceRootViewController.h"

#include "admin/SystemSetting/PreferencePanel/PreferenceLog.h"
#include "admin/SystemSetting/PreferencePanel/YRCVPrototype.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewControllerDelegate.h"
#include "platform/foundation/Localization.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 24;
constexpr int kSpacing = 12;

} // namespace

YRPreferenceRootViewController::YRPreferenceRootViewController(QObject* parent)
    : YRPreferenceViewController(parent)
{
}

QString YRPreferenceRootViewController::panelTitle() const
{
    return KOVLocalizedString(QStringLiteral("Preferences"));
}

void YRPreferenceRootViewController::loadView(QWidget* view)
{
    // The list is read again when the view loads, as the items' source.
    const QList<PreferenceCategoryList::Category> list = PreferenceCategoryList::read();
    // An empty read does not wipe the items handed over through setItems.
    if (!list.isEmpty())
        m_items = list;
    m_icons.clear();
    for (const PreferenceCategoryList::Category& category : std::as_const(m_items)) {
        if (!category.xib.isEmpty() && !YRPreferenceSceneRegistry::shared().contains(category.xib)) {
            PreferenceLog::line(QStringLiteral("Preference category %1 left out: no scene class %2")
                                    .arg(category.name, category.xib));
            continue;
        }
        m_icons.append(category);
    }

    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_collectionView = new QWidget(view);
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    auto* grid = new QGridLayout(m_collectionView);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kSpacing);
    for (int index = 0; index < m_icons.size(); ++index) {
        auto* item = new YRCVPrototype(m_collectionView);
        item->setDelegate(this);
        item->setRepresentedObject(m_icons.at(index));
        // Fills row by row: with 4 columns, index 5 lands in row 1, column 1.
        grid->addWidget(item, index / kColumns, index % kColumns, Qt::AlignLeft | Qt::AlignTop);
    }
    outer->addWidget(m_collectionView);
    outer->addStretch(1);
    // Must follow the filling of the layouts, since the size hint comes from them. The window then
    // takes its size from this fixed one.
    view->setFixedSize(view->sizeHint());
}

QList<YRCVPrototype*> YRPreferenceRootViewController::collectionViewItems() const
{
    if (!m_collectionView)
        return {};
    // Empty before the view is built and after it is gone, as the pointer is weak.
    return m_collectionView->findChildren<YRCVPrototype*>(QString(), Qt::FindDirectChildrenOnly);
}

void YRPreferenceRootViewController::cvPrototypeDidClickedNotification(
    YRCVPrototype* item, QObject* notification)
{
    (void)notification;
    if (!item || item->scene().isEmpty()) {
        PreferenceLog::line(QStringLiteral("failed to segue,the scene is nil"));
        return;
    }
    segueToScene(item->scene());
}

void YRPreferenceRootViewController::segueToScene(const QString& scene)
{
    YRPreferenceViewController* destination = forwardController();
    // Reusing the scene ahead keeps its state and its built view; another class gets a new scene.
    if (!destination || scene != QLatin1String(destination->metaObject()->className())) {
        std::unique_ptr<YRPreferenceViewController> made = YRPreferenceSceneRegistry::shared().make(scene);
        destination = made.release(); // owned through the chain once forwarded to; see below
        // Gives the new scene an owner at once. setForwardController later sets the same parent
        // again.
        if (destination)
            destination->setParent(this);
    }
    if (!destination) {
        PreferenceLog::line(QStringLiteral("failed to segue :the dest scene is nil"));
        return;
    }
    // The window links and shows the scene. Without a delegate a newly made scene is dropped,
    // while a reused one stays linked.
    if (delegate())
        delegate()->preferencePanelWillForwardToPanel(this, destination);
    else if (destination != forwardController())
        destination->deleteLater();
}
