#pragma once

// One recording file found by loop recording: its location and the begin and
// end that its name carries. A plain value.

#include <QDateTime>
#include <QString>

class RFile {
public:
    RFile() = default;
    explicit RFile(const QString& url)
        : url(url)
    {
    }

    // Reads begin and end from the file's name when neither is set yet; both
    // stay absent when the name is not a recording file's.
    void cache();

    QString url;
    QDateTime begin;
    QDateTime end;
    qint64 size = 0; // bytes, when the listing read it
};
