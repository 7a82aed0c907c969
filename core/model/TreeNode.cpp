/*
 * Keeps a node's child list, its default identity and the data it offers to a drag.
 */
#include "core/model/TreeNode.h"

#include <QMimeData>

#include <functional>

const QString TreeNode::kPlainTextType = QStringLiteral("text/plain");

namespace {
const QString kQtImageType = QStringLiteral("application/x-qt-image");
const QString kPngImageType = QStringLiteral("image/png");
}

TreeNode::TreeNode(int uniqueId, const QString& name)
    : uniqueId(uniqueId)
    , name(name)
{
}

void TreeNode::addChildren(const QList<std::shared_ptr<TreeNode>>& nodes) { children.append(nodes); }

void TreeNode::removeChild(const TreeNode& node)
{
    // Looks at direct children only and skips null entries. The child's own isEqual() decides, so
    // a Channel goes by uniqueId and a node without an override by address.
    children.removeIf(
        [&node](const std::shared_ptr<TreeNode>& child) { return child && child->isEqual(node); });
}

// Pairs with hash(): a subclass that overrides one must override the other, or equal nodes could
// hash differently.
bool TreeNode::isEqual(const TreeNode& other) const { return this == &other; }

std::size_t TreeNode::hash() const { return std::hash<const TreeNode*>()(this); }

QStringList TreeNode::writableTypesForPasteboard() const
{
    // Uses the same image test as createMimeData(), so image types are announced just when an
    // image is supplied.
    QStringList types { kPlainTextType };
    if (!image.isNull())
        types << kQtImageType << kPngImageType;
    return types;
}

QString TreeNode::pasteboardPropertyListForType(const QString&) const { return name; }

std::unique_ptr<QMimeData> TreeNode::createMimeData() const
{
    auto data = std::make_unique<QMimeData>();
    data->setText(name);
    if (!image.isNull())
        data->setImageData(image);
    return data;
}
