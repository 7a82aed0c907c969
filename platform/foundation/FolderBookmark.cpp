/*
 * Turns a folder path into compact JSON and back. bookmarkDataForFolder() stores the path with the
 * numbers from folderIdentity(); resolve() checks the data's form, asks for the identity at that
 * path again and compares the two. startAccessing() works from a path alone and needs no earlier
 * call. Nothing is kept between calls.
 */
#include "platform/foundation/FolderBookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kKind = QStringLiteral("kov-folder-bookmark");
// Bump for any change to the data's layout.
constexpr int kVersion = 1;

struct Identity {
    qint64 device = 0;
    qint64 inode = 0;
};

// stat() follows symbolic links, so a link to a folder gives the identity of its target. A file,
// or a path that cannot be examined, gives nothing.
std::optional<Identity> folderIdentity(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return Identity { qint64(info.st_dev), qint64(info.st_ino) };
}

} // namespace

QByteArray FolderBookmark::bookmarkDataForFolder(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    // A relative path is fixed against the current directory now, because resolve() refuses paths
    // that are not absolute.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const auto identity = folderIdentity(path);
    if (!identity)
        return {};
    QJsonObject object;
    object.insert(QStringLiteral("kind"), kKind);
    object.insert(QStringLiteral("version"), kVersion);
    object.insert(QStringLiteral("path"), path);
    // As text: a JSON number is a double and would round large inode numbers.
    object.insert(QStringLiteral("device"), QString::number(identity->device));
    object.insert(QStringLiteral("inode"), QString::number(identity->inode));
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Keeps to the limit resolve() reads, so the caller gets an empty result now and not data that
    // would be refused later.
    return data.size() <= kMaxDataBytes ? data : QByteArray();
}

std::optional<FolderBookmark::Resolved> FolderBookmark::resolve(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaxDataBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Missing fields, or fields of another type, read as an empty text or 0 and so fail here too.
    if (object.value(QStringLiteral("kind")).toString() != kKind
        || object.value(QStringLiteral("version")).toInt() != kVersion)
        return std::nullopt;
    const QString path = object.value(QStringLiteral("path")).toString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    const auto identity = folderIdentity(path);
    if (!identity)
        return std::nullopt;
    bool deviceOk = false;
    bool inodeOk = false;
    const qint64 device = object.value(QStringLiteral("device")).toString().toLongLong(&deviceOk);
    const qint64 inode = object.value(QStringLiteral("inode")).toString().toLongLong(&inodeOk);
    Resolved resolved;
    resolved.path = path;
    // Numbers that do not parse make the bookmark stale, not invalid, so the caller still gets the
    // path. A stored inode of 120 against 345 on disk is stale in the same way.
    resolved.stale = !deviceOk || !inodeOk || device != identity->device || inode != identity->inode;
    return resolved;
}

bool FolderBookmark::startAccessing(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    // On a folder, read permission allows listing and execute permission allows entering. Write
    // permission is not tested.
    return folderIdentity(path).has_value() && ::access(native.constData(), R_OK | X_OK) == 0;
}
