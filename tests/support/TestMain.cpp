// Entry point of every test program: a temporary home, the dummy audio
// driver, and a Qt application object that lives for the whole run.

#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace kovtest {
void setHomeDir(const QString& path);
}

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kov-test-home-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString root = home.path();
    const char* folders[][2] = {
        { "HOME", "" },
        { "XDG_DATA_HOME", "/.local/share" },
        { "XDG_STATE_HOME", "/.local/state" },
        { "XDG_CONFIG_HOME", "/.config" },
        { "XDG_CACHE_HOME", "/.cache" },
        { "XDG_PICTURES_DIR", "/Pictures" },
        { "XDG_VIDEOS_DIR", "/Videos" },
    };
    for (const auto& f : folders) {
        const QString path = root + QString::fromLatin1(f[1]);
        QDir().mkpath(path);
        qputenv(f[0], path.toLocal8Bit());
    }
    kovtest::setHomeDir(root);
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest only lists the tests during discovery: no application object needed.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith("--gtest_list_tests"))
            return RUN_ALL_TESTS();
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
