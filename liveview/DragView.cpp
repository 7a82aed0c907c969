/*
 * Turns mouse moves into drags and answers drags passing over the view, asking the delegate in
 * both cases. A press arms m_beginDrag, and the first left-button move for which the delegate
 * supplies items uses it up. Without a delegate no drag starts and each one passing over is
 * refused.
 */
#include "liveview/DragView.h"

#include "liveview/DragViewDelegate.h"

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

DragView::DragView(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
}

void DragView::mousePressEvent(QMouseEvent* event)
{
    m_beginDrag = true;
    QWidget::mousePressEvent(event);
}

void DragView::mouseReleaseEvent(QMouseEvent* event)
{
    m_beginDrag = false;
    QWidget::mouseReleaseEvent(event);
}

void DragView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_delegate && (event->buttons() & Qt::LeftButton)) {
        const QPoint screenPoint = event->globalPosition().toPoint();
        // Asked on each left-button move, even once the flag is used up; items not dragged are
        // freed here.
        std::unique_ptr<QMimeData> items = m_delegate->dragViewDraggingItemsAtPoint(this, screenPoint);
        if (items && m_beginDrag) {
            // Cleared before execDrag() blocks, so moves handled meanwhile cannot start a second
            // drag.
            m_beginDrag = false;
            QDrag drag(this);
            drag.setMimeData(items.release());
            m_delegate->dragViewDraggingSessionWillBeginAtPoint(this, &drag, screenPoint);
            const Qt::DropAction operation = execDrag(drag);
            // Tested again because the owner may have cleared the delegate while the drag's event
            // loop ran.
            if (m_delegate)
                m_delegate->dragViewDraggingSessionEndedAtPointOperation(
                    this, &drag, QCursor::pos(), operation);
        }
    }
    QWidget::mouseMoveEvent(event);
}

// Only a copy is offered: the items stay where they were until the drag's end
// moves them.
Qt::DropAction DragView::execDrag(QDrag& drag) { return drag.exec(Qt::CopyAction); }

void DragView::validate(QDragMoveEvent* event)
{
    const Qt::DropAction action
        = m_delegate ? m_delegate->dragViewValidateDrop(this, event) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void DragView::dragEnterEvent(QDragEnterEvent* event) { validate(event); }

void DragView::dragMoveEvent(QDragMoveEvent* event) { validate(event); }

void DragView::dropEvent(QDropEvent* event) { event->acceptProposedAction(); }
