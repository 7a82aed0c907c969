/*
 * Builds the program's file paths from the platform's application-support and log folders. The
 * settings file and the database go through one helper that ends the process when the support
 * folder cannot be had, while the log folder methods report failure with an empty string that the
 * caller has to check.
 */
#include "core/settings/KOVPathManager.h"

#include "platform/foundation/Paths.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The support folder is where the settings and the database live: without it the
// system cannot run at all.
QString supportFileOrExit(const char* name)
{
    const QString folder = KOVPathManager::applicationSupportDirectory();
    if (folder.isEmpty()) {
        std::fprintf(stderr, "%s\n", "创建KOV 支持文件夹 失败，退出应用程序");
        std::fflush(stderr);
        // std::exit does not unwind the stack, so locals of the callers are not destroyed.
        std::exit(EXIT_FAILURE);
    }
    return folder + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

QString KOVPathManager::applicationSupportDirectory()
{
    const QString folder = Paths::applicationSupport();
    return Paths::ensureFolder(folder) ? folder : QString();
}

QString KOVPathManager::kovConfPath(bool) { return supportFileOrExit("kov.ini"); }

QString KOVPathManager::kovDatabasePath(bool) { return supportFileOrExit("kov.db"); }

QString KOVPathManager::kovLogsDir() { return Paths::logs(); }

QString KOVPathManager::kovClientLogsDir()
{
    const QString logs = kovLogsDir();
    if (logs.isEmpty())
        return QString();
    // The check above matters here: an empty log folder would otherwise give "/kov_client_logs" at
    // the root of the file system.
    const QString folder = logs + QStringLiteral("/kov_client_logs");
    return Paths::ensureFolder(folder) ? folder : QString();
}
