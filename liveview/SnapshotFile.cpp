#include "liveview/SnapshotFile.h"

#include "core/widgets/ImageSaveAsJpegWithName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SnapshotFile::writeBmp(const QImage& image, const QString& folder, const QString& baseName, QString* error)
{
    if (image.isNull())
        return {};
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1").arg(folder);
        return {};
    }
    if (!QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("%1 is not a folder").arg(folder);
        return {};
    }
    for (int n = 0; n <= kMaxSuffix; ++n) {
        const QString name = n == 0 ? baseName : QStringLiteral("%1_%2").arg(baseName).arg(n);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".bmp");
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (claim.exists())
                continue;
            return {};
        }
        claim.close();
        if (ImageSaveAsJpegWithName::saveAsBmpWithName(image, path))
            return path;
        QFile::remove(path);
        return {};
    }
    return {};
}
