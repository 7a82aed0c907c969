/*
 * Builds and copies groups; the copy is a detached node with the source's row id.
 */
#include "core/model/Group.h"

Group::Group(int uniqueId, const QString& name, GroupType type, const QString& remark)
    : TreeNode(uniqueId, name)
    , type(type)
    , remark(remark)
{
}

std::shared_ptr<Group> Group::copy() const { return std::make_shared<Group>(uniqueId, name, type, remark); }
