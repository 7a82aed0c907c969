/*
 * Stores a bitmap under the first free name in a folder, creating the folder first. Each candidate
 * name is claimed by an exclusive open, filled by writeAll(), and removed again if writing or
 * closing fails.
 */
#include "liveview/SnapshotFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        // A signal interrupted the call before any byte was written, so the same range is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // write() may take only part: after 400 of 1000 bytes, the next round sends the remaining
        // 600.
        data += n;
        length -= size_t(n);
    }
    return true;
}

} // namespace

QString SnapshotFile::writeBmp(
    const QByteArray& bmp, const QString& folder, const QString& baseName, QString* error)
{
    if (bmp.isEmpty())
        return {};
    const std::filesystem::path dir(QFile::encodeName(folder).toStdString());
    std::error_code failure;
    std::filesystem::create_directories(dir, failure);
    if (failure || !std::filesystem::is_directory(dir, failure)) {
        if (error)
            *error = QString::fromStdString(failure ? failure.message() : std::string("not a folder"));
        return {};
    }
    // With "shot.bmp" and "shot_1.bmp" taken, the third round creates "shot_2.bmp".
    for (int n = 0; n <= kMaxSuffix; ++n) {
        const QString name = n == 0 ? baseName : QStringLiteral("%1_%2").arg(baseName).arg(n);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".bmp");
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a taken name moves on to the next suffix; other errors end the attempt.
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool written = writeAll(fd, bmp.constData(), size_t(bmp.size()));
        // Closed even after a failed write, so the descriptor does not leak. The result counts
        // because some file systems report write errors only at close.
        const bool closed = ::close(fd) == 0;
        if (written && closed)
            return path;
        ::unlink(encoded.constData());
        return {};
    }
    return {};
}
