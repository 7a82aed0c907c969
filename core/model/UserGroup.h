#pragma once

#include "core/model/UserLevel.h"

#include <QString>

// A user group (a row of t_user_group): "admin", "operator" or "guest" and the level that decides
// what its members may do. A plain value.
struct UserGroup {
    UserGroup() = default;
    UserGroup(
        int uniqueId, const QString& groupName, const QString& remark, const QString& right, UserLevel level)
        : uniqueId(uniqueId)
        , groupName(groupName)
        , remark(remark)
        , right(right)
        , level(level)
    {
    }

    int uniqueId = -1;
    QString groupName;
    QString remark;
    QString right; // carried through; nothing interprets it
    UserLevel level = UserLevelAdmin;
};
