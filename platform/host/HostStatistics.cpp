/*
 * Takes processor counters and the boot time from /proc/stat, and volume sizes from statvfs. Each
 * call reads the system afresh; processorLoad() alone keeps state, its previous sample, because a
 * load is the difference between two readings. It and processorTicks() parse their lines with
 * readProcessorLine(), so both sort the kernel's fields into the same four kinds.
 */
#include "platform/host/HostStatistics.h"

#include <QFile>

#include <mutex>

#include <sys/statvfs.h>

namespace {

constexpr qint64 kMaxProcStatBytes = 256 * 1024;
// More processors than any host has: a longer list is not a processor list.
constexpr std::size_t kMaxProcessors = 8192;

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
        // The first match wins. The blank in a prefix such as "cpu " matters: without it "cpu0"
        // would match too.
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

struct CpuSample {
    quint64 busy = 0;
    quint64 total = 0;
};

// "cpuN user nice system idle iowait irq softirq steal ...": the fields after the name.
bool readProcessorLine(const QByteArray& fields, ProcessorTicks& ticks)
{
    const QList<QByteArray> parts = fields.simplified().split(' ');
    if (parts.size() < 4)
        return false;
    // Four fields are enough; those a shorter line lacks stay 0, and those after the eighth are
    // ignored.
    std::uint64_t values[8] = {};
    for (int i = 0; i < parts.size() && i < 8; ++i) {
        bool ok = false;
        values[i] = parts[i].toULongLong(&ok);
        if (!ok)
            return false;
    }
    ticks.user = values[0];
    ticks.nice = values[1];
    // Fields 10 1 5 80 4 1 2 3 give user 10, nice 1, system 5+1+2+3 = 11 and idle 80+4 = 84;
    // readCpuSample() then has total 106 and busy 22.
    ticks.system = values[2] + values[5] + values[6] + values[7];
    ticks.idle = values[3] + values[4];
    return true;
}

bool readCpuSample(CpuSample& sample)
{
    // The "cpu " line: the sum over all processors. Guest times are already
    // counted in user and nice.
    ProcessorTicks ticks;
    if (!readProcessorLine(lineStarting(readProcStat(), "cpu "), ticks))
        return false;
    sample.total = ticks.user + ticks.nice + ticks.system + ticks.idle;
    sample.busy = sample.total - ticks.idle;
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
    // One sample serves all callers, so a second caller shortens the interval the first one
    // measures.
    static std::mutex mutex;
    static CpuSample previous;
    CpuSample now;
    if (!readCpuSample(now))
        return -1.0;
    std::lock_guard lock(mutex);
    // A counter that went back counts as no progress; the unsigned subtraction would otherwise
    // wrap to a huge number. Total 1000 to 1200 with busy 300 to 350 gives 50/200 = 0.25.
    const quint64 total = now.total >= previous.total ? now.total - previous.total : 0;
    const quint64 busy = now.busy >= previous.busy ? now.busy - previous.busy : 0;
    previous = now;
    if (total == 0)
        return 0.0;
    return qBound(0.0, double(busy) / double(total), 1.0);
}

std::optional<std::vector<ProcessorTicks>> HostStatistics::processorTicks()
{
    const QByteArray text = readProcStat();
    if (text.isEmpty())
        return std::nullopt;
    std::vector<ProcessorTicks> processors;
    for (const QByteArray& line : text.split('\n')) {
        // "cpu " is the sum of all; "cpu0", "cpu1" ... are the processors.
        if (!line.startsWith("cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9')
            continue;
        const qsizetype blank = line.indexOf(' ');
        ProcessorTicks ticks;
        // One malformed processor line voids the whole result, since leaving it out would shift
        // the positions of the later processors.
        if (blank < 0 || !readProcessorLine(line.mid(blank + 1), ticks))
            return std::nullopt;
        if (processors.size() == kMaxProcessors)
            return std::nullopt;
        processors.push_back(ticks);
    }
    if (processors.empty())
        return std::nullopt;
    return processors;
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
    // statvfs counts blocks in units of f_frsize; f_bavail leaves out the blocks reserved for the
    // superuser.
    return std::int64_t(info.f_bavail) * std::int64_t(info.f_frsize);
}

std::int64_t HostStatistics::totalBytes(const QString& path)
{
    struct statvfs info { };
    if (!volumeOf(path, info))
        return -1;
    return std::int64_t(info.f_blocks) * std::int64_t(info.f_frsize);
}
