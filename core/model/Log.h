#pragma once

#include <QString>

// One operation-log entry (a row of t_log). A plain value.
struct Log {
    Log() = default;
    Log(int uniqueId, const QString& opt, const QString& date, const QString& type, const QString& event)
        : uniqueId(uniqueId)
        , opt(opt)
        , date(date)
        , type(type)
        , event(event)
    {
    }

    int uniqueId = -1;
    QString opt; // user name of the operator
    QString date; // "yyyy-MM-dd HH:mm:ss"
    QString type; // code of the operation
    QString event; // written empty
};
