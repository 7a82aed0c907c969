/*
 * Replaces the tree view's own drag with one that tells the owner about its start and end.
 * startDrag() takes the payload from the model, calls the begin hook, blocks in execDrag() and
 * then calls the end hook.
 */
#include "liveview/DeviceOutlineView.h"

#include <QCursor>
#include <QDrag>
#include <QIcon>
#include <QMimeData>

DeviceOutlineView::DeviceOutlineView(QWidget* parent)
    : QTreeView(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

void DeviceOutlineView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList rows = selectedIndexes();
    if (rows.isEmpty() || !model())
        return;
    // A null answer means that no selected row can be dragged; neither hook is called then.
    QMimeData* data = model()->mimeData(rows);
    if (!data)
        return;
    QDrag drag(this);
    drag.setMimeData(data);
    const QIcon icon = rows.first().data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull())
        drag.setPixmap(icon.pixmap(iconSize()));
    if (draggingSessionWillBegin)
        draggingSessionWillBegin(rows);
    const Qt::DropAction operation = execDrag(drag, supportedActions);
    // Also called when nothing took the drag. The cursor is read after the drag, which has moved
    // it.
    if (draggingSessionEnded)
        draggingSessionEnded(QCursor::pos(), operation);
}

Qt::DropAction DeviceOutlineView::execDrag(QDrag& drag, Qt::DropActions supportedActions)
{
    return drag.exec(supportedActions & Qt::CopyAction ? Qt::CopyAction : supportedActions, Qt::CopyAction);
}
