#include "platform/host/HostStatistics.h"

#include <QFile>

#include <mutex>

#include <sys/statvfs.h>

namespace {

constexpr qint64 kMaxProcStatBytes = 256 * 1024;

QByteArray readProcStat()
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // /proc files report no size; read up to a bound.
    return file.read(kMaxProcStatBytes);
}

QByteArray lineStarting(const QByteArray& text, const QByteArray& prefix)
{
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

struct CpuSample {
    quint64 busy = 0;
    quint64 total = 0;
};

bool readCpuSample(CpuSample& sample)
{
    // "cpu  user nice system idle iowait irq softirq steal guest guest_nice"
    const QByteArray fields = lineStarting(readProcStat(), "cpu ").simplified();
    const QList<QByteArray> parts = fields.split(' ');
    if (parts.size() < 4)
        return false;
    quint64 total = 0;
    quint64 idle = 0;
    // guest times are already counted in user and nice.
    for (int i = 0; i < parts.size() && i < 8; ++i) {
        bool ok = false;
        const quint64 value = parts[i].toULongLong(&ok);
        if (!ok)
            return false;
        total += value;
        if (i == 3 || i == 4) // idle, iowait
            idle += value;
    }
    sample.total = total;
    sample.busy = total - idle;
    return true;
}

bool volumeOf(const QString& path, struct statvfs& info)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    return statvfs(native.constData(), &info) == 0;
}

} // namespace

double HostStatistics::processorLoad()
{
    static std::mutex mutex;
    static CpuSample previous;
    CpuSample now;
    if (!readCpuSample(now))
        return -1.0;
    std::lock_guard lock(mutex);
    const quint64 total = now.total >= previous.total ? now.total - previous.total : 0;
    const quint64 busy = now.busy >= previous.busy ? now.busy - previous.busy : 0;
    previous = now;
    if (total == 0)
        return 0.0;
    return qBound(0.0, double(busy) / double(total), 1.0);
}

QDateTime HostStatistics::bootTime()
{
    bool ok = false;
    const qint64 seconds = lineStarting(readProcStat(), "btime ").trimmed().toLongLong(&ok);
    if (!ok || seconds <= 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds);
}

std::int64_t HostStatistics::freeBytes(const QString& path)
{
    struct statvfs info { };
    if (!volumeOf(path, info))
        return -1;
    return std::int64_t(info.f_bavail) * std::int64_t(info.f_frsize);
}

std::int64_t HostStatistics::totalBytes(const QString& path)
{
    struct statvfs info { };
    if (!volumeOf(path, info))
        return -1;
    return std::int64_t(info.f_blocks) * std::int64_t(info.f_frsize);
}
