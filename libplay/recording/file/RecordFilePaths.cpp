#include "libplay/recording/file/RecordFilePaths.h"

#include "libplay/recording/file/RecordFileLayout.h"

#include "core/helpers/KOVVideoFileName.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Longest file name the usual Linux file systems accept, in bytes.
constexpr qsizetype kMaxComponentBytes = 255;
// Variants of a taken final name tried before giving up.
constexpr int kMaxNameVariants = 100;
} // namespace

QString RecordFilePaths::rootFolder(const QString& recordingPathName)
{
    QString root = recordingPathName;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QLatin1Char('/') + QLatin1String(RECORD_ROOT_FOLDER);
}

QString RecordFilePaths::channelFolderName(int channelId, const QString& channelName)
{
    QString safe;
    safe.reserve(channelName.size());
    for (const QChar c : channelName) {
        const char16_t u = c.unicode();
        const bool unsafe
            = u == u'/' || u == u'\\' || u < 0x20 || u == 0x7F || c.category() == QChar::Other_Control;
        safe.append(unsafe ? QChar(u'_') : c);
    }
    const QByteArray utf8 = (QString::number(channelId) + QLatin1Char('_') + safe).toUtf8();
    return QString::fromUtf8(RecordFileLayout::cutUtf8(utf8, kMaxComponentBytes));
}

QString RecordFilePaths::placeholderName(int type) { return QStringLiteral("%1__PlaceHolder").arg(type); }

QString RecordFilePaths::formatFileDate(const QDateTime& date)
{
    return date.toLocalTime().toString(KOVVideoFileName::kTimePattern);
}

QString RecordFilePaths::finalName(int type, const QDateTime& begin, const QDateTime& end)
{
    // Names count whole seconds. A recording whose end falls in the second it began
    // in (or before it, the clock set back) is named to end at the next second, so
    // that its name still spans time and the day search lists it.
    if (begin.isValid() && end.isValid() && end.toSecsSinceEpoch() <= begin.toSecsSinceEpoch())
        return KOVVideoFileName::videoFileName(type, begin, begin.addSecs(1));
    return KOVVideoFileName::videoFileName(type, begin, end);
}

namespace {

// 0 moved, EEXIST when `to` is taken, another errno value for other failures.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: a hard link fails on a taken name too.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

QString RecordFilePaths::moveToFreeName(const QString& from, const QString& to)
{
    const QByteArray source = from.toLocal8Bit();
    const bool hasSuffix = to.endsWith(QLatin1String(".kov"));
    const QString stem = hasSuffix ? to.left(to.size() - 4) : to;
    for (int variant = 0; variant <= kMaxNameVariants; ++variant) {
        QString candidate = variant == 0 ? to : stem + QStringLiteral("-%1").arg(variant);
        if (variant != 0 && hasSuffix)
            candidate += QLatin1String(".kov");
        const int result = renameNoReplace(source, candidate.toLocal8Bit());
        if (result == 0)
            return candidate;
        if (result != EEXIST)
            return {};
    }
    return {};
}
