/*
 * Checks that the configuration, database and log paths lie in the support and state folders
 * beneath the test home, and that the folders exist once they have been asked for. The two
 * failures differ: a client log folder that cannot be made gives an empty path, while a missing
 * support folder ends the process. Both are provoked by pointing an XDG variable at an unusable
 * place.
 */
#include "core/settings/KOVPathManager.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(KOVPathManager, FilesLieDirectlyInTheSupportFolderOfTheHome)
{
    const QString support = kovtest::homeDir() + QStringLiteral("/.local/share/kov");
    EXPECT_EQ(KOVPathManager::applicationSupportDirectory(), support);
    EXPECT_TRUE(QFileInfo(support).isDir());
    EXPECT_EQ(KOVPathManager::kovConfPath(false), support + QStringLiteral("/kov.ini"));
    EXPECT_EQ(KOVPathManager::kovDatabasePath(true), support + QStringLiteral("/kov.db"));
    EXPECT_EQ(KOVPathManager::kovLogsDir(), kovtest::homeDir() + QStringLiteral("/.local/state/kov"));
    const QString clientLogs = KOVPathManager::kovClientLogsDir();
    EXPECT_EQ(clientLogs, kovtest::homeDir() + QStringLiteral("/.local/state/kov/kov_client_logs"));
    EXPECT_TRUE(QFileInfo(clientLogs).isDir());
    EXPECT_EQ(KOVPathManager::kovClientLogsDir(), clientLogs); // an existing folder is no error
}

TEST(KOVPathManager, ClientLogsFolderThatCannotBeMadeIsEmpty)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    // A regular file stands where the parent folder should be, so nothing can be created beneath
    // it.
    const QString blocked = kovtest::homeDir() + QStringLiteral("/state-is-a-file");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_STATE_HOME", blocked.toLocal8Bit());
    EXPECT_TRUE(KOVPathManager::kovClientLogsDir().isEmpty());
    qputenv("XDG_STATE_HOME", saved);
}

TEST(KOVPathManagerDeathTest, NoSupportFolderEndsTheProcessWithAFailureStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable is changed inside the statement, so only the child process that is expected to
    // exit sees it.
    EXPECT_EXIT(
        {
            qputenv("XDG_DATA_HOME", "/proc/kov-no-such-folder");
            KOVPathManager::kovConfPath(false);
        },
        testing::ExitedWithCode(1), "创建KOV 支持文件夹 失败，退出应用程序");
}
