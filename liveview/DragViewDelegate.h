#pragma once

// The screen behind a drag-and-drop view: what a drag out of the view carries,
// whether a drag over it may drop, and the start and end of the view's own
// drags. The members do nothing here (no drag, no drop). Main thread.

#include <QPoint>
#include <Qt>

#include <memory>

class DragView;
class QDrag;
class QDragMoveEvent;
class QMimeData;

class DragViewDelegate {
public:
    virtual ~DragViewDelegate() = default;

    // What a drag starting at `screenPoint` carries; null for no drag.
    virtual std::unique_ptr<QMimeData> dragViewDraggingItemsAtPoint(DragView* view, const QPoint& screenPoint)
    {
        (void)view, (void)screenPoint;
        return nullptr;
    }
    // The operation a drag over the view would do; Qt::IgnoreAction refuses it.
    virtual Qt::DropAction dragViewValidateDrop(DragView* view, QDragMoveEvent* event)
    {
        (void)view, (void)event;
        return Qt::IgnoreAction;
    }
    virtual void dragViewDraggingSessionWillBeginAtPoint(
        DragView* view, QDrag* drag, const QPoint& screenPoint)
    {
        (void)view, (void)drag, (void)screenPoint;
    }
    // The view's drag ended at `screenPoint` with `operation` (Qt::IgnoreAction
    // when nothing took it). The action of a drop is carried out here.
    virtual void dragViewDraggingSessionEndedAtPointOperation(
        DragView* view, QDrag* drag, const QPoint& screenPoint, Qt::DropAction operation)
    {
        (void)view, (void)drag, (void)screenPoint, (void)operation;
    }
};
