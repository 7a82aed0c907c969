#include "core/shell/KOVAppDelegate.h"

#include "core/app/ClassRegistry.h"
#include "core/app/TabMVCProtocol.h"
#include "core/shell/DeviceListTabController.h"
#include "core/shell/PlaceholderTabController.h"
#include "core/shell/TabTransition.h"
#include "platform/foundation/Localization.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QVariantAnimation>

#include <cstdio>

// The three tabs: made on first use, switched with a cross-fade, released by the
// rule of each tab.

namespace {

bool isTabTag(int tag) { return tag >= 1 && tag <= KOVMainWindow::kTabCount; }

const char* const kScreenNameKeys[]
    = { KOV_KEY("MainWindow_Monitoring"), KOV_KEY("MainWindow_Playback"), KOV_KEY("MainWindow_NvrPlayback") };

// A picture of `view` as it is shown. A part that holds its painting for this pass of the event loop
// (updates off until a zero-delay timer of its own, as the live grid does after a change) would be
// left out of a grab, and the fade would show it empty: for the picture its painting is let through,
// then it is held again until its own timer.
QPixmap grabAsShown(QWidget* view)
{
    QList<QWidget*> held = view->findChildren<QWidget*>();
    held.prepend(view);
    held.removeIf([](const QWidget* part) { return !part->testAttribute(Qt::WA_ForceUpdatesDisabled); });
    for (QWidget* part : held)
        part->setUpdatesEnabled(true);
    const QPixmap picture = view->grab();
    for (QWidget* part : held)
        part->setUpdatesEnabled(false);
    return picture;
}

} // namespace

TabMVCProtocol* KOVAppDelegate::existingTabMVC(int tag) const
{
    return isTabTag(tag) ? m_tabs[size_t(tag - 1)].get() : nullptr;
}

TabMVCProtocol* KOVAppDelegate::tabMVCForTag(int tag)
{
    if (!isTabTag(tag))
        return nullptr;
    std::unique_ptr<TabMVCProtocol>& slot = m_tabs[size_t(tag - 1)];
    if (!slot) {
        slot = ClassRegistry<TabMVCProtocol>::shared().make(kTabClassNames[tag - 1]);
        // A screen that is not part of this build gets a stand-in.
        if (!slot && tag == 1)
            slot = std::make_unique<DeviceListTabController>(
                *m_services, [this] { return isAppLocked(); }, [this] { return isAdministrator(); });
        else if (!slot)
            slot = std::make_unique<PlaceholderTabController>(
                KOVLocalizedString(QString::fromLatin1(kScreenNameKeys[tag - 1])));
    }
    return slot.get();
}

QWidget* KOVAppDelegate::viewForTag(int tag)
{
    TabMVCProtocol* controller = tabMVCForTag(tag);
    return controller ? controller->view() : nullptr;
}

void KOVAppDelegate::toggleViewAction(int tag, Qt::KeyboardModifiers modifiers)
{
    bool stop = false;
    // Asked only when the tab would really be left.
    if (tag != m_curTag) {
        if (TabMVCProtocol* current = existingTabMVC(m_curTag))
            current->willTab(nullptr, &stop);
    }
    if (!stop)
        toggleContentViewForTag(tag, modifiers);
    toggleButtonWithTag(stop ? m_curTag : tag);
}

void KOVAppDelegate::toggleButtonWithTag(int tag)
{
    if (!m_window)
        return;
    const QList<QAbstractButton*> buttons = m_window->toolbarToggleItems();
    for (QAbstractButton* button : buttons)
        button->setChecked(false);
    if (tag >= 1 && tag <= buttons.size())
        buttons[tag - 1]->setChecked(true);
}

void KOVAppDelegate::toggleContentViewForTag(int tag, Qt::KeyboardModifiers modifiers)
{
    if (!m_window)
        return;
    // A switch during a cross-fade first ends it, so that what the fade releases is
    // released before anything is shown again.
    finishTabTransition();
    QWidget* newView = viewForTag(tag);
    if (!newView) {
        std::fprintf(stderr, "toggle content view for tag %ld,new view is nil\n", long(tag));
        std::fflush(stderr);
        return;
    }
    QWidget* content = m_window->contentView();
    if (m_curTag == tag) {
        newView->show();
        return;
    }
    QWidget* oldView = m_curTag == -1 ? nullptr : viewForTag(m_curTag);
    const int oldTag = m_curTag;
    if (oldView) {
        auto transition = std::make_unique<TabTransition>();
        transition->fromTag = oldTag;
        transition->duration = modifiers & Qt::ShiftModifier ? m_timings.slowTabFade : m_timings.tabFade;
        auto* overlay = new QLabel(content);
        overlay->setPixmap(grabAsShown(oldView));
        overlay->setGeometry(oldView->geometry());
        auto* effect = new QGraphicsOpacityEffect(overlay);
        effect->setOpacity(1.0);
        overlay->setGraphicsEffect(effect);
        content->layout()->removeWidget(oldView);
        oldView->hide();
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setDuration(int(transition->duration.count()));
        connect(animation, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
        connect(animation, &QVariantAnimation::finished, this, [this] {
            // Not inside the animation's own signal: the transition deletes it.
            QMetaObject::invokeMethod(
                this, [this] { finishTabTransition(); }, Qt::QueuedConnection);
        });
        transition->overlay = overlay;
        transition->animation = animation;
        m_transition = std::move(transition);
    }
    if (newView->parentWidget() != content)
        newView->setParent(content);
    content->layout()->addWidget(newView);
    newView->show();
    m_curTag = tag;
    if (m_transition) {
        m_transition->overlay->raise();
        m_transition->overlay->show();
        m_transition->animation->start();
    }
}

bool KOVAppDelegate::isTabTransitionRunning() const { return m_transition != nullptr; }

std::chrono::milliseconds KOVAppDelegate::tabTransitionDuration() const
{
    return m_transition ? m_transition->duration : std::chrono::milliseconds(0);
}

void KOVAppDelegate::finishTabTransition()
{
    if (!m_transition)
        return;
    std::unique_ptr<TabTransition> done = std::move(m_transition);
    const int fromTag = done->fromTag;
    done.reset();
    // The tab that was left goes by its rule; the shown one never.
    if ((fromTag == 2 || fromTag == 3) && fromTag != m_curTag)
        releaseTab(fromTag);
}

void KOVAppDelegate::releaseTab(int tag)
{
    std::unique_ptr<TabMVCProtocol>& slot = m_tabs[size_t(tag - 1)];
    if (!slot)
        return;
    if (tag == 3)
        slot->uninit();
    if (QWidget* view = slot->view()) {
        if (m_window)
            m_window->contentView()->layout()->removeWidget(view);
        view->hide();
    }
    slot.reset();
}
