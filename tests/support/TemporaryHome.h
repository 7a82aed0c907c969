#pragma once

// Points HOME and this platform's XDG folders into `root` (each folder made, the
// runtime folder readable by the user alone), so that a test or fuzz program
// reads and writes nothing of the user's. Header only: the test programs and
// the fuzz targets both use it.

#include <QDir>
#include <QFile>
#include <QString>

namespace kovtest {

inline void pointHomeAt(const QString& root)
{
    const char* folders[][2] = {
        { "HOME", "" },
        { "XDG_DATA_HOME", "/.local/share" },
        { "XDG_STATE_HOME", "/.local/state" },
        { "XDG_CONFIG_HOME", "/.config" },
        { "XDG_CACHE_HOME", "/.cache" },
        { "XDG_PICTURES_DIR", "/Pictures" },
        { "XDG_VIDEOS_DIR", "/Videos" },
    };
    for (const auto& f : folders) {
        const QString path = root + QString::fromLatin1(f[1]);
        QDir().mkpath(path);
        qputenv(f[0], path.toLocal8Bit());
    }
    const QString runtime = root + QStringLiteral("/.runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
}

} // namespace kovtest
