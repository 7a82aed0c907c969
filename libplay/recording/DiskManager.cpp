#include "libplay/recording/DiskManager.h"

#include "platform/host/HostStatistics.h"

#include <QDir>
#include <QFileInfo>

double DiskManager::diskUsage(const QString& folder)
{
    if (folder.isEmpty())
        return 0.0;
    QString probe = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The recording folder is made with the first file: until then its volume is its parent's.
    while (!QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            return 0.0;
        probe = parent;
    }
    const std::int64_t total = HostStatistics::totalBytes(probe);
    const std::int64_t free = HostStatistics::freeBytes(probe);
    if (total <= 0 || free < 0)
        return 0.0;
    return 100.0 * (double(total) - double(free)) / double(total);
}
