#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

TEST(UserDefaults, ValuesKeepTheirTypesAcrossAReopen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.ini"));
    const QVariantMap layout { { "cells", 16 }, { "names", QStringList { "a", "b" } } };
    const QString folderKey = QStringLiteral("/home/op/Movies/100%/rec");
    {
        UserDefaults defaults(file);
        defaults.setObject(QStringLiteral("/home/op/Movies"), QStringLiteral("bookmarkDataPath"));
        // A folder path is itself a key: slashes and "%" must not make groups or escapes.
        defaults.setObject(QByteArray("\x00\xff bookmark", 11), folderKey);
        defaults.setObject(QStringLiteral("other"), QStringLiteral("home/op/Movies/100%/rec"));
        defaults.setObject(layout, QStringLiteral("layout"));
        defaults.setObject(true, QStringLiteral("flag"));
        defaults.setObject(qlonglong(1) << 40, QStringLiteral("big"));
        defaults.setObject(QStringLiteral("gone"), QStringLiteral("removed"));
        defaults.removeObjectForKey(QStringLiteral("removed"));
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("bookmarkDataPath")), QStringLiteral("/home/op/Movies"));
    EXPECT_EQ(reopened.dataForKey(folderKey), QByteArray("\x00\xff bookmark", 11));
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("home/op/Movies/100%/rec")), QStringLiteral("other"));
    EXPECT_EQ(reopened.objectForKey(QStringLiteral("layout")).toMap(), layout);
    EXPECT_EQ(reopened.objectForKey(QStringLiteral("flag")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(reopened.boolForKey(QStringLiteral("flag")));
    EXPECT_EQ(reopened.integerForKey(QStringLiteral("big")), qlonglong(1) << 40);
    EXPECT_FALSE(reopened.contains(QStringLiteral("removed")));
    EXPECT_FALSE(reopened.objectForKey(QStringLiteral("missing")).isValid());
    EXPECT_TRUE(reopened.dataForKey(QStringLiteral("bookmarkDataPath")).isEmpty()); // a string is not data
}

TEST(UserDefaults, DamagedEntriesReadAsMissingAndUnwritableFilesAreReported)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.ini"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nlayout=@ByteArray(\\a\\xff\\xff\\xff\\xff)\ntext=plain\n");
    }
    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("layout")).isValid());
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("text")).isValid());

    UserDefaults unwritable(dir.filePath(QStringLiteral("no/such/folder/defaults.ini")));
    QFile blocker(dir.filePath(QStringLiteral("no")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    unwritable.setObject(1, QStringLiteral("k"));
    EXPECT_FALSE(unwritable.synchronize());
}

TEST(UserDefaults, StandardDefaultsLieInTheConfigurationFolder)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(QStringLiteral("x"), QStringLiteral("standardCheck"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(QFile::exists(Paths::configuration() + QStringLiteral("/defaults.ini")));
    defaults.removeObjectForKey(QStringLiteral("standardCheck"));
}
