#pragma once

// Writes a snapshot as a BMP file under a name no other file has: the name
// asked for, or that name followed by "_1", "_2" ... when it is taken. The name
// is claimed by creating the file exclusively, so two writers never share one.
// Any thread.

#include <QImage>
#include <QString>

class SnapshotFile {
public:
    // Names tried after the first before giving up.
    static constexpr int kMaxSuffix = 999;

    // Makes `folder` (with its parents) when missing and writes `image` as
    // "<folder>/<baseName>.bmp" or the first free "<baseName>_<n>.bmp". The path
    // written, or empty; when the folder cannot be made `error` says why.
    static QString writeBmp(const QImage& image, const QString& folder, const QString& baseName, QString* error);
};
