#pragma once

#include <QString>

// What the credential dialog hands back: the factory account it replaces ("admin" with an empty
// password) and the account the operator chose. A plain value; the passwords are in clear, in memory only.
class ModifyLoginInfo {
public:
    QString usrName; // the old user name, always "admin"
    QString pwd; // the old password, always empty
    QString modifiedName;
    QString modifiedPwd;
};
