/*
 * Answers the view's questions straight from the tree's nodes. root() fetches the tree on first
 * use, and mapParents() then walks its visible rows into two hashes: node to parent, for parent()
 * and indexOfNode(), and raw pointer to owning pointer, for nodeOfIndex(). showsChildren() decides
 * what is visible for that walk, for index() and for rowCount(), so the three must keep sharing
 * it. reload() drops the tree and both hashes together, and the next access builds them again.
 */
#include "liveview/DeviceTreeModel.h"

#include "liveview/DeviceTreeDataSource.h"

#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/widgets/KOVImages.h"

#include <QIcon>
#include <QMimeData>

DeviceTreeModel::DeviceTreeModel(DeviceTreeDataSource& source, QObject* parent)
    : QAbstractItemModel(parent)
    , m_source(source)
{
}

// An empty name means no image: data() then answers the decoration role with nothing. Devices and
// channels ask the source for their state at each call, so a state change needs only redrawNode()
// to show.
QString DeviceTreeModel::imageNameOfNode(const TreeNode& node) const
{
    if (const auto* device = dynamic_cast<const CDevice*>(&node)) {
        const bool online = m_source.isDeviceOnline(device->uniqueId);
        if (device->type == DeviceTypeNVR)
            return online ? QStringLiteral("NVR_Online") : QStringLiteral("NVR_Offline");
        if (device->type == DeviceTypeIPC)
            return online ? QStringLiteral("ChannelConnected") : QStringLiteral("ChannelDisconnected");
        return {};
    }
    if (const auto* group = dynamic_cast<const Group*>(&node)) {
        switch (group->type) {
        case GroupTypeDevice:
            return QStringLiteral("NormalGroup");
        case GroupTypePolling:
            return QStringLiteral("PatrolGroup");
        case GroupTypeRoot:
            return QStringLiteral("INPUT");
        default:
            return {};
        }
    }
    if (const auto* channel = dynamic_cast<const Channel*>(&node))
        return m_source.isChannelOnline(channel->uniqueId) ? QStringLiteral("ChannelConnected")
                                                           : QStringLiteral("ChannelDisconnected");
    return {};
}

QString DeviceTreeModel::textOfNode(const TreeNode& node)
{
    if (const auto* channel = dynamic_cast<const Channel*>(&node)) {
        // The channel holds its device weakly; once the device is gone, the channel's own name is
        // shown.
        const auto device = channel->device.lock();
        if (device && device->type == DeviceTypeNVR)
            return QStringLiteral("CH%1").arg(channel->logicId + 1);
        return channel->name;
    }
    if (dynamic_cast<const CDevice*>(&node) || dynamic_cast<const Group*>(&node))
        return node.name;
    return {};
}

// flags() and mimeData() both decide by this answer, so a row offered for dragging is also one
// that yields data.
std::shared_ptr<TreeNode> DeviceTreeModel::draggedNodeOf(const std::shared_ptr<TreeNode>& node)
{
    if (const auto device = std::dynamic_pointer_cast<CDevice>(node)) {
        if (device->type != DeviceTypeIPC || device->children.isEmpty())
            return nullptr;
        return device->children.first();
    }
    if (std::dynamic_pointer_cast<Channel>(node))
        return node;
    if (const auto group = std::dynamic_pointer_cast<Group>(node))
        return group->type == GroupTypePolling ? node : nullptr;
    return nullptr;
}

bool DeviceTreeModel::showsChildren(const TreeNode& node)
{
    if (const auto* device = dynamic_cast<const CDevice*>(&node))
        return device->type == DeviceTypeNVR;
    if (const auto* group = dynamic_cast<const Group*>(&node))
        return group->type != GroupTypePolling;
    return false;
}

// Const callers may trigger the build, hence the mutable members. If the source answers null,
// nothing is kept and the next call asks it again.
const std::shared_ptr<TreeNode>& DeviceTreeModel::root() const
{
    if (!m_root) {
        m_root = m_source.treeRoot();
        mapParents();
    }
    return m_root;
}

// Walks with an explicit stack instead of recursion. The visiting order does not matter, since
// only the hashes are filled. Nodes below a row that hides its children, such as a camera's
// channel, are not entered and so have no index.
void DeviceTreeModel::mapParents() const
{
    m_parents.clear();
    m_nodes.clear();
    if (!m_root)
        return;
    std::vector<std::shared_ptr<TreeNode>> pending { m_root };
    // The null parent marks the top row; indexOfNode() tells it from an unknown node by asking
    // contains() first.
    m_parents.insert(m_root.get(), nullptr); // the top row
    m_nodes.insert(m_root.get(), m_root);
    while (!pending.empty()) {
        const std::shared_ptr<TreeNode> node = pending.back();
        pending.pop_back();
        if (!showsChildren(*node))
            continue;
        for (const auto& child : node->children) {
            if (!child)
                continue;
            m_parents.insert(child.get(), node.get());
            m_nodes.insert(child.get(), child);
            pending.push_back(child);
        }
    }
}

// The index's pointer serves only as a hash key and is not dereferenced, so an index whose node
// has left the tree gives null. Indexes of other models are refused because their internal
// pointers mean something else.
std::shared_ptr<TreeNode> DeviceTreeModel::nodeOfIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    root();
    return m_nodes.value(static_cast<const TreeNode*>(index.internalPointer()));
}

QModelIndex DeviceTreeModel::indexOfNode(const TreeNode* node) const
{
    root();
    if (!node || !m_parents.contains(node))
        return {};
    const TreeNode* parent = m_parents.value(node);
    if (!parent)
        return createIndex(0, 0, const_cast<TreeNode*>(node));
    // The row is the position among all of the parent's children, the same count that index()
    // uses: the third child gets row 2.
    int row = 0;
    for (const auto& child : parent->children) {
        if (child.get() == node)
            return createIndex(row, 0, const_cast<TreeNode*>(node));
        ++row;
    }
    return {};
}

// Views drop their indexes on a reset, which is why the nodes are released between its begin and
// end. The new tree is fetched when root() is next called.
void DeviceTreeModel::reload()
{
    beginResetModel();
    m_root.reset();
    m_parents.clear();
    m_nodes.clear();
    endResetModel();
}

void DeviceTreeModel::redrawNode(const TreeNode* node)
{
    // A node without a visible row gives an invalid index, and no signal is sent.
    const QModelIndex index = indexOfNode(node);
    if (index.isValid())
        emit dataChanged(index, index, { Qt::DecorationRole, Qt::DisplayRole });
}

QModelIndex DeviceTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    // The invalid parent stands for the level above the root, which has one row at most: row 0.
    if (!parent.isValid()) {
        const auto& top = root();
        return row == 0 && top ? createIndex(0, 0, top.get()) : QModelIndex();
    }
    const auto* node = static_cast<const TreeNode*>(parent.internalPointer());
    if (!showsChildren(*node) || row >= node->children.size())
        return {};
    return createIndex(row, 0, node->children.at(row).get());
}

QModelIndex DeviceTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const auto* node = static_cast<const TreeNode*>(child.internalPointer());
    // For the root the hash gives null, which indexOfNode() turns into the invalid index that Qt
    // expects as the parent of a top-level row.
    return indexOfNode(m_parents.value(node));
}

int DeviceTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return root() ? 1 : 0;
    // By Qt's convention only column 0 has children.
    if (parent.column() != 0)
        return 0;
    const auto* node = static_cast<const TreeNode*>(parent.internalPointer());
    return showsChildren(*node) ? int(node->children.size()) : 0;
}

int DeviceTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant DeviceTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto* node = static_cast<const TreeNode*>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
        return textOfNode(*node);
    case Qt::DecorationRole: {
        const QString name = imageNameOfNode(*node);
        if (name.isEmpty())
            return {};
        // An icon is drawn at the view's icon size.
        return QIcon(KOVImages::imageNamed(name));
    }
    default:
        return {};
    }
}

Qt::ItemFlags DeviceTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (draggedNodeOf(nodeOfIndex(index)))
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList DeviceTreeModel::mimeTypes() const { return { TreeNode::kPlainTextType }; }

// The first row that can be dragged supplies the data and the remaining ones are ignored. The
// caller owns the result, hence release(). Null tells DeviceOutlineView::startDrag() to start no
// drag.
QMimeData* DeviceTreeModel::mimeData(const QModelIndexList& indexes) const
{
    for (const QModelIndex& index : indexes) {
        if (const auto dragged = draggedNodeOf(nodeOfIndex(index)))
            return dragged->createMimeData().release();
    }
    return nullptr;
}

Qt::DropActions DeviceTreeModel::supportedDragActions() const { return Qt::CopyAction; }
