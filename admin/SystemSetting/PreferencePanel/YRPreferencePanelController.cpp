/*
 * Runs the preferences window as a frame around one scene view at a time. The constructor builds
 * the toolbar and the content area, then shows the home scene. Home, back, forward and requests
 * from the scenes end in performToggleScene, which swaps the view, refits the window and makes the
 * scene current. The links between scenes must be set before that call, because the segment states
 * are read from them at its end. registerClasses has to run before a window is made, since the
 * home scene checks its entries against the registry while it builds.
 */
#include "admin/SystemSetting/PreferencePanel/YRPreferencePanelController.h"

#include "admin/SystemSetting/PreferencePanel/AlarmSettingViewController.h"
#include "admin/SystemSetting/PreferencePanel/GeneralViewController.h"
#include "admin/SystemSetting/PreferencePanel/PreferenceCategoryList.h"
#include "admin/SystemSetting/PreferencePanel/PreferenceLog.h"
#include "admin/SystemSetting/PreferencePanel/RecordScheduleViewController.h"
#include "admin/SystemSetting/PreferencePanel/RecordSettingViewController.h"
#include "admin/SystemSetting/PreferencePanel/UserManagementViewController.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferenceRootViewController.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewController.h"
#include "core/app/ClassRegistry.h"
#include "platform/foundation/Localization.h"
#include "platform/host/LoginItem.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kClassName = QStringLiteral("YRPreferencePanelController");
constexpr int kBarMargin = 8;

QToolButton* makeBarButton(QWidget* parent, const QString& name, const QString& toolTipKey)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(KOVLocalizedString(toolTipKey));
    button->setAutoRaise(true);
    return button;
}

} // namespace

YRPreferencePanelController::YRPreferencePanelController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(kClassName);
    setModal(true);
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the size of the scene it shows; the operator does not resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolbar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(kBarMargin, kBarMargin, kBarMargin, kBarMargin);
    auto* segments = new QWidget(bar);
    segments->setObjectName(QStringLiteral("segmentedControl"));
    auto* segmentsLayout = new QHBoxLayout(segments);
    segmentsLayout->setContentsMargins(0, 0, 0, 0);
    segmentsLayout->setSpacing(0);
    m_segmentedControl = new QButtonGroup(this);
    QToolButton* back
        = makeBarButton(segments, QStringLiteral("backSegment"), QStringLiteral(KOV_KEY("Preference_Back")));
    back->setArrowType(Qt::LeftArrow);
    QToolButton* forward
        = makeBarButton(segments, QStringLiteral("forwardSegment"), QStringLiteral(KOV_KEY("Preference_Forward")));
    forward->setArrowType(Qt::RightArrow);
    // The ids are what idClicked passes to toggleScene and what segment() looks up, so they must
    // stay equal to the two tags.
    m_segmentedControl->addButton(back, kBackSegment);
    m_segmentedControl->addButton(forward, kForwardSegment);
    segmentsLayout->addWidget(back);
    segmentsLayout->addWidget(forward);
    connect(m_segmentedControl, &QButtonGroup::idClicked, this, &YRPreferencePanelController::toggleScene);
    m_homeButton = makeBarButton(bar, QStringLiteral("homeButton"), QStringLiteral(KOV_KEY("Preference_Home")));
    m_homeButton->setText(KOVLocalizedString(QStringLiteral("Preference_Show_All")));
    m_homeButton->setAutoRaise(false);
    connect(m_homeButton, &QToolButton::clicked, this, &YRPreferencePanelController::backToHome);
    barLayout->addWidget(segments);
    barLayout->addWidget(m_homeButton);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    m_contentArea = new QWidget(this);
    m_contentArea->setObjectName(QStringLiteral("contentView"));
    m_contentLayout = new QVBoxLayout(m_contentArea);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contentArea);

    // Last, because showing the home scene already uses the content layout and enables or disables
    // both segments.
    windowDidLoad();
}

YRPreferencePanelController::~YRPreferencePanelController()
{
    PreferenceLog::line(
        QStringLiteral("Running in %1,'%2'").arg(kClassName, QStringLiteral("~") + kClassName));
}

void YRPreferencePanelController::registerClasses()
{
    // Each key must equal the class's own name. The home scene compares the requested name with
    // metaObject()->className() to decide whether the scene ahead can be reused, and a category's
    // xib is looked up under the same key.
    ClassRegistry<QDialog, QWidget*>::shared().registerClass<YRPreferencePanelController>(kClassName);
    YRPreferenceSceneRegistry& scenes = YRPreferenceSceneRegistry::shared();
    scenes.registerClass<GeneralViewController>(QStringLiteral("GeneralViewController"));
    scenes.registerClass<RecordSettingViewController>(QStringLiteral("RecordSettingViewController"));
    scenes.registerClass<RecordScheduleViewController>(QStringLiteral("RecordScheduleViewController"));
    scenes.registerClass<AlarmSettingViewController>(QStringLiteral("AlarmSettingViewController"));
    scenes.registerClass<UserManagementViewController>(QStringLiteral("UserManagementViewController"));
}

bool YRPreferencePanelController::setStartupAtBoot(bool on)
{
    if (LoginItem::setEnabled(on))
        return true;
    PreferenceLog::line(on ? QStringLiteral("Start at login could not be switched on")
                           : QStringLiteral("Start at login could not be switched off"));
    return false;
}

QToolButton* YRPreferencePanelController::segment(int index) const
{
    // Null for an index that has no button.
    return qobject_cast<QToolButton*>(m_segmentedControl->button(index));
}

void YRPreferencePanelController::windowDidLoad()
{
    // The home scene is made once per window and stays its child, so it outlives the scenes
    // reached from it.
    if (m_root)
        return;
    m_root = new YRPreferenceRootViewController(this);
    // Set before the view is built: loadView reads the list again and falls back on these items
    // when that read comes back empty.
    m_root->setItems(PreferenceCategoryList::read());
    performToggleScene(m_root);
}

void YRPreferencePanelController::toggleScene(int tag)
{
    // The pointer is weak and reads null once the current scene has been deleted.
    if (!m_currentViewController)
        return;
    // At either end of the chain the link is null and performToggleScene returns without a change.
    // The links themselves stay, so after a step back the forward segment can show the same scene
    // again.
    if (tag == kForwardSegment)
        performToggleScene(m_currentViewController->forwardController());
    else if (tag == kBackSegment)
        performToggleScene(m_currentViewController->backController());
}

void YRPreferencePanelController::backToHome()
{
    if (m_currentViewController == m_root)
        return;
    // Clearing the link releases the scene ahead and, as each scene is the parent of the next, the
    // rest of the chain with it. Deletion waits for the event loop, so the view still on show can
    // be swapped out normally below. Clearing first also leaves the forward segment disabled.
    m_root->setForwardController(nullptr);
    performToggleScene(m_root);
}

void YRPreferencePanelController::performToggleScene(YRPreferenceViewController* scene)
{
    if (!scene)
        return;
    QWidget* view = scene->view();
    // A scene whose view is already on show is left alone, so it is not loaded again either.
    if (!view || view == m_contentView)
        return;
    // Qt's y grows downwards: keeping the position keeps the top edge, and the
    // window grows or shrinks at the bottom.
    const QPoint topLeft = pos();
    // The outgoing view is detached, not deleted: its scene keeps it for the next showing and
    // deletes it in its own destructor.
    if (m_contentView) {
        m_contentLayout->removeWidget(m_contentView);
        m_contentView->hide();
        m_contentView->setParent(nullptr);
    }
    m_contentLayout->addWidget(view);
    view->show();
    m_contentView = view;
    // Applies the new fixed size now instead of at the next event, so a shift of the window can be
    // seen and undone right below.
    layout()->activate();
    if (pos() != topLeft)
        move(topLeft);
    // Comes after the swap, so that during load() the scene's window() is already this dialog and
    // alerts attach to it.
    setCurrentViewController(scene);
}

void YRPreferencePanelController::setCurrentViewController(YRPreferenceViewController* scene)
{
    m_currentViewController = scene;
    if (!scene)
        return;
    // The delegate is set before load(), so the scene can already reach the window from there.
    scene->setDelegate(this);
    scene->load();
    const QString title = scene->panelTitle();
    setWindowTitle(title.isEmpty() ? KOVLocalizedString(QStringLiteral("Untitled")) : title);
    segment(kBackSegment)->setEnabled(scene->backController() != nullptr);
    segment(kForwardSegment)->setEnabled(scene->forwardController() != nullptr);
}

void YRPreferencePanelController::preferencePanelWillForwardToPanel(
    YRPreferenceViewController* from, YRPreferenceViewController* to)
{
    if (!from || !to)
        return;
    // Both links are set before the scene is shown, so the back segment comes up enabled. A
    // different scene that was ahead of `from` is released here; passing the same one again
    // changes nothing.
    from->setForwardController(to);
    to->setBackController(from);
    performToggleScene(to);
}

void YRPreferencePanelController::preferencePanelWillBackToPanel(
    YRPreferenceViewController* from, YRPreferenceViewController* to)
{
    (void)from;
    if (!to)
        return;
    // Releases the scene left behind (after the action that called goBack has returned).
    to->setForwardController(nullptr);
    // With the link cleared first, the forward segment comes up disabled, unlike a step back by
    // the segment, which keeps the scene ahead.
    performToggleScene(to);
}
