#include "libplay/recording/LoopRecording.h"

#include "libplay/recording/DiskManager.h"
#include "libplay/recording/file/RecordFilePaths.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

namespace {

// The recording centre's category: loop recording is part of its work.
Q_LOGGING_CATEGORY(lcLoop, "kov.recording.center", QtInfoMsg)

// Deep enough for RECORD_ROOT_FOLDER/<channel>/<file> and whatever a user put beside them.
constexpr int kMaxListingDepth = 16;

void collectFiles(const QString& folder, int depth, QList<RFile>& out)
{
    if (depth > kMaxListingDepth)
        return;
    // Hidden entries are left out by the filter; links are never followed.
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (!entry.fileName().startsWith(QLatin1Char('_')))
                collectFiles(entry.filePath(), depth + 1, out);
            continue;
        }
        if (!entry.isFile() || !entry.fileName().endsWith(QLatin1String(".kov")))
            continue;
        RFile file(entry.filePath());
        file.cache();
        if (!file.begin.isValid() || !file.end.isValid())
            continue;
        file.size = entry.size();
        out.append(file);
    }
}

} // namespace

LoopRecording::LoopRecording(Environment environment)
    : m_env(std::move(environment))
{
}

LoopRecording::~LoopRecording() { waitUntilIdle(); }

void LoopRecording::loopRecord()
{
    {
        std::lock_guard pass(m_passLock);
        if (m_passRunning)
            return; // the previous pass is still at work
        m_passRunning = true;
    }
    DispatchQueue::global().async([this] {
        runDiskCheck();
        std::lock_guard pass(m_passLock);
        m_passRunning = false;
        // Under the lock: a waiting destructor may go on as soon as it is let go.
        m_passEnded.notify_all();
    });
}

void LoopRecording::waitUntilIdle()
{
    std::unique_lock pass(m_passLock);
    m_passEnded.wait(pass, [this] { return !m_passRunning; });
}

void LoopRecording::runDiskCheck()
{
    const KOVRecordSetting settings = m_env.settings();
    const QString folder = settings.recordingPathName();
    const double usage = m_env.diskUsage(folder);
    if (usage < DiskManager::kDiskTolerancePercent) {
        m_ineffective.store(false);
        return;
    }
    if (!settings.enableLoopRecord() || m_ineffective.load()) {
        m_env.diskFull();
        return;
    }
    excuteLoopRecordTrickWithRecordSetting(settings);
    if (m_env.diskUsage(folder) >= usage) {
        // Deleting recordings does not free this volume (other data fills it):
        // stop deleting until the usage falls or the settings change.
        m_ineffective.store(true);
        qCWarning(lcLoop).noquote() << QStringLiteral("循环录像未能降低磁盘占用,停止删除录像");
        m_env.diskFull();
    }
}

QList<RFile> LoopRecording::videoFilesInPath(const QString& folder)
{
    QList<RFile> files;
    if (folder.isEmpty())
        return files;
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return files;
    collectFiles(info.absoluteFilePath(), 0, files);
    return files;
}

qint64 LoopRecording::excuteLoopRecordTrickWithRecordSetting(const KOVRecordSetting& settings)
{
    qCInfo(lcLoop).noquote() << QStringLiteral("开始执行循环录像");
    QElapsedTimer timer;
    timer.start();
    // Only the system's own recordings: the root folder under the recording folder.
    QList<RFile> files = videoFilesInPath(RecordFilePaths::rootFolder(settings.recordingPathName()));
    std::stable_sort(
        files.begin(), files.end(), [](const RFile& a, const RFile& b) { return a.begin < b.begin; });
    qCInfo(lcLoop).noquote()
        << QStringLiteral("sort cost %1").arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 6);

    qint64 toFree = qint64(std::max(0, settings.loopRecordDeleteFileSize())) << 20;
    qint64 freed = 0;
    for (const RFile& file : std::as_const(files)) {
        if (toFree <= 0)
            break;
        const QFileInfo info(file.url);
        if (!info.exists() || info.isSymLink() || !info.isFile()) {
            qCWarning(lcLoop).noquote() << QStringLiteral("remove file error:%1").arg(file.url);
            continue;
        }
        const qint64 size = info.size();
        if (!QFile::remove(file.url)) {
            qCWarning(lcLoop).noquote() << QStringLiteral("remove file error:%1").arg(file.url);
            continue;
        }
        toFree -= size;
        freed += size;
    }
    qCInfo(lcLoop).noquote()
        << QStringLiteral("complete cost %1").arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 6);
    qCInfo(lcLoop).noquote() << QStringLiteral("结束执行循环录像");
    return freed;
}
