/*
 * Checks the folders derived from HOME, the XDG variables and the desktop's file of user folders,
 * and the making of folders. The tests change the environment and that file between calls and
 * expect the next call to follow, so no result may be kept from earlier. Changes to the
 * environment go through a guard object, as it is shared by the whole process. The first test
 * instead relies on the home folder that the test support sets up.
 */
#include "platform/foundation/Paths.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Sets environment variables for one test and puts the old values back after it.
class ScopedEnvironment {
public:
    void set(const char* name, const QString& value)
    {
        // The flag is kept beside the value because a variable that is unset and one that is set
        // to nothing both read as empty.
        m_saved.append({ name, qgetenv(name), qEnvironmentVariableIsSet(name) });
        // A null string unsets the variable, while an empty one that is not null sets it to
        // nothing.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment()
    {
        // Newest first, so a variable set twice ends with its oldest value. HOME is changed twice
        // in one test: undoing goes back to the temporary folder, then to the original.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        // Only the pointer is kept, so the name must live as long as the guard; the callers pass
        // literals.
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

} // namespace

TEST(Paths, FollowTheXdgVariablesOfTheTestHome)
{
    const QString home = kovtest::homeDir();
    EXPECT_EQ(Paths::home(), QDir::cleanPath(home));
    EXPECT_EQ(Paths::applicationSupport(), home + "/.local/share/kov");
    EXPECT_EQ(Paths::logs(), home + "/.local/state/kov");
    EXPECT_EQ(Paths::configuration(), home + "/.config/kov");
    EXPECT_EQ(Paths::autostart(), home + "/.config/autostart");
    EXPECT_EQ(Paths::pictures(), home + "/Pictures");
    EXPECT_EQ(Paths::movies(), home + "/Videos");
}

TEST(Paths, FallBackToTheHomeAndTheDesktopsUserFolders)
{
    // Declared before the guard, so the environment is restored before this folder is deleted.
    QTemporaryDir other;
    const QString home = other.path();
    ScopedEnvironment env;
    env.set("HOME", home);
    for (const char* name :
        { "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "XDG_VIDEOS_DIR" })
        env.set(name, QString());
    EXPECT_EQ(Paths::applicationSupport(), home + "/.local/share/kov");
    EXPECT_EQ(Paths::logs(), home + "/.local/state/kov");
    EXPECT_EQ(Paths::configuration(), home + "/.config/kov");
    EXPECT_EQ(Paths::pictures(), home + "/Pictures");
    EXPECT_EQ(Paths::movies(), home + "/Videos");

    // The desktop's own list of user folders, as it writes it.
    ASSERT_TRUE(QDir().mkpath(home + "/.config"));
    QFile dirs(home + "/.config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // $HOME is written literally and Paths has to replace it. The Bilder folder is never created,
    // so a listed folder need not exist to be returned.
    dirs.write("# written by the desktop\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/\"\n");
    dirs.close();
    EXPECT_EQ(Paths::pictures(), home + "/Bilder");
    EXPECT_EQ(Paths::movies(), home + "/Videos"); // the home itself means "not set"

    // Relative XDG values are ignored, as the XDG rules say.
    env.set("XDG_DATA_HOME", QStringLiteral("relative/data"));
    EXPECT_EQ(Paths::applicationSupport(), home + "/.local/share/kov");

    // With no home to build on, the result is empty and not a path relative to the working folder.
    env.set("HOME", QString());
    EXPECT_TRUE(Paths::applicationSupport().isEmpty());
    EXPECT_TRUE(Paths::pictures().isEmpty());
}

TEST(Paths, EnsureFolderMakesParentsAndReportsFailure)
{
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    EXPECT_TRUE(Paths::ensureFolder(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(Paths::ensureFolder(deep)); // an existing folder is no error

    QFile file(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(Paths::ensureFolder(file.fileName()));
    // A plain file can be neither the folder itself nor a parent of it.
    EXPECT_FALSE(Paths::ensureFolder(file.fileName() + QStringLiteral("/below")));
    EXPECT_FALSE(Paths::ensureFolder(QString()));
}
