#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>

class QMimeData;

// Base of the nodes of the device trees (CDevice, Channel, Group) and of the entries a polling group
// holds (Poll). A node holds values only; it is owned through std::shared_ptr by whoever built or read
// it, and owns its children. Not thread-safe: one thread changes a node at a time.
class TreeNode {
public:
    TreeNode() = default;
    TreeNode(int uniqueId, const QString& name);
    virtual ~TreeNode() = default;

    // Nodes are shared, not copied; Channel and Group offer copy().
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    // Appends every node of the list, in order.
    void addChildren(const QList<std::shared_ptr<TreeNode>>& nodes);
    // Removes every child equal to the node (see isEqual).
    void removeChild(const TreeNode& node);

    // Identity, except for Channel, which compares by uniqueId.
    virtual bool isEqual(const TreeNode& other) const;
    virtual std::size_t hash() const;

    // Drag and drop: every node offers its name as plain text, plus image types when it has an icon.
    QStringList writableTypesForPasteboard() const;
    // The node's name, whatever type is asked for.
    QString pasteboardPropertyListForType(const QString& type) const;
    // Mime data for a drag: the name as text, and the icon when there is one.
    std::unique_ptr<QMimeData> createMimeData() const;

    static const QString kPlainTextType;

    int uniqueId = -1; // row id; -1 while not stored and for in-memory roots
    QString name;
    QImage image; // null when the node has no icon
    // A device's channels, a device group's devices, a polling group's entries, a root's groups.
    QList<std::shared_ptr<TreeNode>> children;
};

// Hash and equality for sets and maps keyed by nodes, following TreeNode::isEqual and hash.
struct TreeNodeHash {
    std::size_t operator()(const std::shared_ptr<TreeNode>& node) const { return node ? node->hash() : 0; }
};
struct TreeNodeEqual {
    bool operator()(const std::shared_ptr<TreeNode>& a, const std::shared_ptr<TreeNode>& b) const
    {
        if (!a || !b)
            return a == b;
        return a->isEqual(*b);
    }
};
