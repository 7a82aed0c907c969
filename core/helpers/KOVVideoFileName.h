#pragma once

#include <QDateTime>
#include <QString>

// Names of recording files: "<kind>__<begin>___<end>.kov", both times "yyyy-MM-dd_HH-mm-ss" in local
// time. Stateless; safe on any thread.
class KOVVideoFileName {
public:
    static constexpr int kMaxNameBytes = 63;
    static constexpr int kTimeLength = 19;
    static const QString kTimePattern; // "yyyy-MM-dd_HH-mm-ss"
    static const QString kExtension; // ".kov"

    // Reads a file's last path component as "%d__%19s___%19s" (blanks before the number and before
    // each time are skipped, anything after the end time is ignored). On success writes the kind and
    // both times (a time that does not fit the pattern is written invalid) and answers true. A name
    // that does not fit, is longer than 63 bytes or holds a character outside ASCII writes nothing.
    // A time of the hour repeated when summer time ends is read as its earlier moment, except an end
    // that would then lie before its begin: it takes its later moment.
    static bool getVideoType(const QString& name, int* type, QDateTime* beginDate, QDateTime* endDate);

    // The final name of a recording of that kind; empty when either time is invalid.
    static QString videoFileName(int type, const QDateTime& beginDate, const QDateTime& endDate);
};
