#pragma once

// Writes a snapshot's BMP bytes to a file under a name no other file has: the
// name asked for, or that name followed by "_1", "_2" ... when it is taken. The
// name is claimed by creating the file exclusively, so two writers never share
// one and no file is ever overwritten. Plain system calls only, so that it runs
// on any thread without Qt's thread bookkeeping.

#include <QByteArray>
#include <QString>

class SnapshotFile {
public:
    // Names tried after the first before giving up.
    static constexpr int kMaxSuffix = 999;

    // Makes `folder` (with its parents) when missing and writes `bmp` as
    // "<folder>/<baseName>.bmp" or the first free "<baseName>_<n>.bmp". The path
    // written, or empty; when the folder cannot be made `error` says why.
    static QString writeBmp(
        const QByteArray& bmp, const QString& folder, const QString& baseName, QString* error);
};
