/*
 * Turns a parsed disk reply into the disk record, and sizes into text. The numbered elements are
 * read disk by disk. Each space goes through one strict 64-bit parse and is then stored twice, in
 * full and cut to the record's int32.
 */
#include "settings/recorder/RecorderDisks.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int64_t kKilobytesPerMegabyte = 1024;
constexpr int64_t kKilobytesPerGigabyte = 1024 * 1024;
// A space is shown in a unit once it reaches two of that unit.
constexpr int64_t kShowMegabytesFrom = 2 * kKilobytesPerMegabyte;
constexpr int64_t kShowGigabytesFrom = 2 * kKilobytesPerGigabyte;

QString diskKey(const char* format, int disk) { return QString::asprintf(format, disk); }

int32_t clamped(int64_t value)
{
    // Only the upper end needs a cut, as spaceValue() gives no negatives: 4294967296 KB (4 TB)
    // becomes 2147483647.
    return int32_t(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

} // namespace

int64_t spaceValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QChar c : trimmed) {
        // isDigit() also accepts the digits of other scripts, which the second test turns away. A
        // sign fails here too, so "-5" reads 0.
        if (!c.isDigit() || c.unicode() > '9')
            return 0;
    }
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // An empty text passes the loop and fails in toLongLong(), as does a number beyond 64 bits.
    return ok ? int64_t(value) : 0;
}

RecorderDisks disksFromReply(const RecorderReply& reply)
{
    RecorderDisks disks;
    DiskInfo& info = disks.info;
    info.diskConfig.diskRewrite = reply.intValue(QStringLiteral("diskRewrite"));
    info.diskConfig.previewTime = reply.intValue(QStringLiteral("previewTime"));
    for (int n = 1; n <= NVR_DISK_MAX; ++n) {
        const int status = reply.intValue(diskKey("d%dStatus", n));
        if (status == 0)
            break;
        // The count before its increment is the index, so disk 1 lands in slot 0.
        const auto i = size_t(info.diskCnt++);
        info.status[i] = status;
        info.type[i] = reply.intValue(diskKey("d%dType", n));
        disks.freeSpace[i] = spaceValue(reply.text(diskKey("d%dFreeSpace", n)));
        disks.totalSpace[i] = spaceValue(reply.text(diskKey("d%dTotalSpace", n)));
        info.freeSpace[i] = clamped(disks.freeSpace[i]);
        info.totolSpace[i] = clamped(disks.totalSpace[i]);
        info.canFormat[i] = reply.intValue(diskKey("d%dCanFormat", n));
        info.isBusy[i] = reply.intValue(diskKey("d%dBusy", n));
    }
    return disks;
}

QString capacityString(int64_t kilobytes)
{
    if (kilobytes >= kShowGigabytesFrom)
        return QString::asprintf("%.2fGB", double(kilobytes) / double(kKilobytesPerGigabyte));
    if (kilobytes >= kShowMegabytesFrom)
        return QString::asprintf("%.2fMB", double(kilobytes) / double(kKilobytesPerMegabyte));
    return QStringLiteral("%1KB").arg(kilobytes < 0 ? 0 : kilobytes);
}
