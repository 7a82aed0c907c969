#include "core/widgets/KOVTabView.h"

#include "core/widgets/KOVTabViewDelegate.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMouseEvent>

namespace {

// The input that operates a control: the mouse, and the keys that reach the focused control
// (Space on a focused button clicks it as surely as the mouse does).
bool isOperatingInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::MouseMove:
        // Plain hovering is not a click; only moves with a button held are drags.
        return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

} // namespace

KOVTabView::KOVTabView(QWidget* parent)
    : QWidget(parent)
{
    // Mouse events go straight to the deepest widget under the pointer, so the view
    // watches them on their way there; children added later are covered as well.
    qApp->installEventFilter(this);
}

KOVTabView::~KOVTabView()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool KOVTabView::respondsToMouse() { return !m_delegate || m_delegate->shouldRespondHitTestForView(this); }

bool KOVTabView::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_delegate || !isOperatingInput(event) || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* target = static_cast<QWidget*>(watched);
    if (target == this || !isAncestorOf(target))
        return QWidget::eventFilter(watched, event);
    if (respondsToMouse())
        return false;
    // The view itself takes the event and does nothing with it.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
        static_cast<QDragMoveEvent*>(event)->ignore();
    else
        event->accept();
    return true;
}
