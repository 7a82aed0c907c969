// The bookmark of a chosen folder: made for folders only, resolved while the
// folder is there, stale when the folder was made anew, and nothing for data
// that is not a bookmark.

#include "platform/foundation/FolderBookmark.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FolderBookmark, ResolvesTheFolderItWasMadeFor)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Recordings 录像 %1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray data = FolderBookmark::bookmarkDataForFolder(folder);
    ASSERT_FALSE(data.isEmpty());
    auto resolved = FolderBookmark::resolve(data);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, QDir::cleanPath(folder));
    EXPECT_FALSE(resolved->stale);
    EXPECT_TRUE(FolderBookmark::startAccessing(resolved->path));

    // Replaced by another folder at the same path: still found, but stale. (The
    // other folder is made while the first exists, so it cannot reuse its inode.)
    const QString other = root.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(FolderBookmark::resolve(data));
    ASSERT_TRUE(QDir().rename(other, folder));
    resolved = FolderBookmark::resolve(data);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->stale);
}

TEST(FolderBookmark, OnlyFoldersAndOnlyItsOwnData)
{
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("plain.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(FolderBookmark::bookmarkDataForFolder(file).isEmpty());
    EXPECT_TRUE(FolderBookmark::bookmarkDataForFolder(root.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(FolderBookmark::bookmarkDataForFolder(QString()).isEmpty());

    const QByteArray good = FolderBookmark::bookmarkDataForFolder(root.path());
    QByteArray otherVersion = good;
    otherVersion.replace("\"version\":1", "\"version\":2");
    QByteArray relative = good;
    relative.replace(QFile::encodeName(root.path()), "relative/path");
    const QByteArray refused[] = { QByteArray(), "not json", "[1,2]", R"({"kind":"other","version":1})",
        otherVersion, relative, QByteArray(FolderBookmark::kMaxDataBytes + 1, ' ') + good };
    for (const QByteArray& data : refused)
        EXPECT_FALSE(FolderBookmark::resolve(data)) << data.left(80).constData();
}

} // namespace
