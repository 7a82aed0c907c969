#pragma once

#include <QString>

// The name of the root account: it cannot be deleted, and only it may change itself.
inline constexpr char kRootUserName[] = "admin";

// A local account (a row of t_user). A plain value; the password is in clear here and protected at rest
// by the database.
struct KOVUser {
    KOVUser() = default;
    KOVUser(
        int uniqueId, const QString& userName, const QString& password, const QString& remark, int groupId)
        : uniqueId(uniqueId)
        , userName(userName)
        , password(password)
        , remark(remark)
        , groupId(groupId)
    {
    }

    int uniqueId = -1;
    QString userName;
    QString password;
    QString remark;
    int groupId = -1; // id of the account's UserGroup
};
