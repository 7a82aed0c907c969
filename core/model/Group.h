#pragma once

#include "core/model/GroupType.h"
#include "core/model/TreeNode.h"

#include <memory>

// A device group, a polling group (rows of t_group) or an in-memory tree root. A device group's
// children are its CDevice objects, a polling group's children its Poll entries once they are read.
class Group : public TreeNode {
public:
    Group() = default;
    Group(int uniqueId, const QString& name, GroupType type, const QString& remark);

    // A new group with the same id, name, type and remark; neither image nor children.
    std::shared_ptr<Group> copy() const;

    GroupType type = GroupTypeNone;
    QString remark;
};
