/*
 * Folder paths are put together from environment variables, with fallbacks below the home folder.
 * An empty string means that a folder cannot be determined, and the helpers hand it on instead of
 * building a path from it. The application's own folders are a base directory plus one fixed
 * subfolder, while pictures and movies may also come from the desktop's user-dirs.dirs. Only
 * ensureFolder() creates anything, so a returned path need not exist.
 */
#include "platform/foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kApplicationFolder = QStringLiteral("kov");

// An XDG base-directory variable; relative values are ignored, as the XDG rules say.
QString xdgVariable(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return QString();
    return QDir::cleanPath(value);
}

// A usable variable wins even when HOME is unset. With HOME=/home/u and no XDG_DATA_HOME, the data
// base is /home/u/.local/share.
QString xdgBase(const char* name, const char* fallbackUnderHome)
{
    const QString value = xdgVariable(name);
    if (!value.isEmpty())
        return value;
    const QString home = Paths::home();
    if (home.isEmpty())
        return QString();
    return home + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}

QString configHome() { return xdgBase("XDG_CONFIG_HOME", ".config"); }

// A user folder ("XDG_PICTURES_DIR"): from the environment, else from the
// user-dirs.dirs file that the desktop keeps, else `fallback` under the home.
QString userFolder(const char* name, const char* fallback)
{
    const QString fromEnvironment = xdgVariable(name);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString home = Paths::home();
    if (home.isEmpty())
        return QString();
    const QString config = configHome();
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    constexpr qint64 kMaxUserDirsFile = 64 * 1024;
    // A file over 64 KiB is treated like a missing one, and the fallback applies.
    if (!config.isEmpty() && dirs.size() <= kMaxUserDirsFile && dirs.open(QIODevice::ReadOnly)) {
        const QByteArray prefix = QByteArray(name) + "=\"";
        for (QByteArray line : dirs.readAll().split('\n')) {
            line = line.trimmed();
            if (!line.startsWith(prefix) || !line.endsWith('"'))
                continue;
            QString value = QString::fromUtf8(line.mid(prefix.size(), line.size() - prefix.size() - 1));
            if (value.startsWith(QStringLiteral("$HOME")))
                value = home + value.mid(5);
            // A relative entry, or one that names the home folder itself, is passed over and the
            // search goes on; the first usable line wins.
            if (QDir::isAbsolutePath(value) && QDir::cleanPath(value) != QDir::cleanPath(home))
                return QDir::cleanPath(value);
        }
    }
    return home + QLatin1Char('/') + QLatin1String(fallback);
}

QString underBase(const QString& base)
{
    // Without this test an empty base would give "/kov", a folder at the root.
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + kApplicationFolder;
}

} // namespace

QString Paths::home()
{
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QString() : QDir::cleanPath(home);
}

QString Paths::applicationSupport() { return underBase(xdgBase("XDG_DATA_HOME", ".local/share")); }

QString Paths::logs() { return underBase(xdgBase("XDG_STATE_HOME", ".local/state")); }

QString Paths::configuration() { return underBase(configHome()); }

QString Paths::pictures() { return userFolder("XDG_PICTURES_DIR", "Pictures"); }

QString Paths::movies() { return userFolder("XDG_VIDEOS_DIR", "Videos"); }

QString Paths::autostart()
{
    const QString config = configHome();
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
}

bool Paths::ensureFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isDir())
        return true;
    // A regular file at this path makes the result false, since the path has to be a folder in the
    // end.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}
