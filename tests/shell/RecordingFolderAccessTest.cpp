// The recording folder's access at start-up: from the path under
// "bookmarkDataPath" and the bookmark under that path.

#include "core/shell/RecordingFolderAccess.h"
#include "platform/foundation/FolderBookmark.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(RecordingFolderAccess, RestoresTheChosenFolderWhenItsBookmarkResolves)
{
    QTemporaryDir root;
    UserDefaults defaults(root.filePath(QStringLiteral("defaults.ini")));
    const QString folder = root.filePath(QStringLiteral("Movies/KOV"));
    ASSERT_TRUE(QDir().mkpath(folder));

    EXPECT_TRUE(RecordingFolderAccess::restore(defaults).isEmpty()); // nothing chosen yet
    defaults.setObject(folder, RecordingFolderAccess::kBookmarkDataPathKey);
    EXPECT_TRUE(RecordingFolderAccess::restore(defaults).isEmpty()); // a path without its bookmark
    defaults.setObject(FolderBookmark::bookmarkDataForFolder(folder), folder);
    EXPECT_EQ(RecordingFolderAccess::restore(defaults), QDir::cleanPath(folder));

    // The folder went away: start-up goes on without it.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(RecordingFolderAccess::restore(defaults).isEmpty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be reached"), std::string::npos);
}

} // namespace
