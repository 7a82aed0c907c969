#pragma once

// The model of the live view's device tree: one top-level row, the root
// ("Video Input Device"), whose children are the groups in id order and then the
// devices of no group. A device group holds its devices, a recorder its enabled
// channels ("CH1", "CH2" ...). Cameras and polling groups are leaves here, while
// the tree itself still holds a camera's channel and a polling group's entries.
// Each row has its name and an image chosen by kind and online state.
//
// The rows are the tree's nodes (TreeNode pointers as the indexes' internal
// pointers), valid until the next reload(). Drags carry the node's name as plain
// text: a camera row drags its first channel, a channel and a polling group
// themselves; other rows cannot be dragged. Main thread.

#include <QAbstractItemModel>
#include <QHash>

#include <memory>

class DeviceTreeDataSource;
class TreeNode;

class DeviceTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DeviceTreeModel(DeviceTreeDataSource& source, QObject* parent = nullptr);

    // The image resource name and the text of a row.
    QString imageNameOfNode(const TreeNode& node) const;
    static QString textOfNode(const TreeNode& node);
    // The node a camera row or a channel or polling-group row drags; nullptr for the others.
    static std::shared_ptr<TreeNode> draggedNodeOf(const std::shared_ptr<TreeNode>& node);

    std::shared_ptr<TreeNode> nodeOfIndex(const QModelIndex& index) const;
    QModelIndex indexOfNode(const TreeNode* node) const;

    // The tree is built anew on the next access.
    void reload();
    // Draws the node's row again.
    void redrawNode(const TreeNode* node);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    // The rows a node shows: none for cameras, polling groups, channels and entries.
    static bool showsChildren(const TreeNode& node);
    const std::shared_ptr<TreeNode>& root() const;
    void mapParents() const;

    DeviceTreeDataSource& m_source;
    mutable std::shared_ptr<TreeNode> m_root;
    // Each node of the rows under the root, with its parent.
    mutable QHash<const TreeNode*, const TreeNode*> m_parents;
    mutable QHash<const TreeNode*, std::shared_ptr<TreeNode>> m_nodes;
};
