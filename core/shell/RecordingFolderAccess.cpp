#include "core/shell/RecordingFolderAccess.h"

#include "platform/foundation/FolderBookmark.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdio>

const QString RecordingFolderAccess::kBookmarkDataPathKey = QStringLiteral("bookmarkDataPath");

QString RecordingFolderAccess::restore(UserDefaults& defaults)
{
    const QString path = defaults.stringForKey(kBookmarkDataPathKey);
    if (path.isEmpty())
        return {};
    const QByteArray data = defaults.dataForKey(path);
    if (data.isEmpty())
        return {};
    // Whether the bookmark is stale is not looked at: the folder there is the one
    // the operator chose by its path.
    const std::optional<FolderBookmark::Resolved> resolved = FolderBookmark::resolve(data);
    if (!resolved || !FolderBookmark::startAccessing(resolved->path)) {
        const QByteArray text = path.toUtf8();
        std::fprintf(stderr, "The recording folder %s cannot be reached\n", text.constData());
        std::fflush(stderr);
        return {};
    }
    return resolved->path;
}
