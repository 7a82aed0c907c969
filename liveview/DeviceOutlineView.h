#pragma once

// The tree view of the live view's device tree. A drag of a row runs here so
// that its owner learns which node it carries when it begins and where and how
// it ended (the drop on a grid cell is carried out by the owner then).
// Main thread.

#include <QPoint>
#include <QTreeView>

#include <functional>
#include <memory>

class QDrag;
class TreeNode;

class DeviceOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit DeviceOutlineView(QWidget* parent = nullptr);

    // A drag of these rows begins.
    std::function<void(const QModelIndexList& rows)> draggingSessionWillBegin;
    // It ended at `screenPoint` (global coordinates) with `operation`.
    std::function<void(const QPoint& screenPoint, Qt::DropAction operation)> draggingSessionEnded;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    // Runs the drag; blocks in its own event loop.
    virtual Qt::DropAction execDrag(QDrag& drag, Qt::DropActions supportedActions);
};
