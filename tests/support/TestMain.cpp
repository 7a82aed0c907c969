// Entry point of every test program: a temporary home, the dummy audio
// driver, and a Qt application object that lives for the whole run.

#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

#ifndef KOV_TEST_GL
#define KOV_TEST_GL 0
#endif
#ifndef KOV_TEST_SOURCE_DIR
#define KOV_TEST_SOURCE_DIR "."
#endif

namespace kovtest {
void setHomeDir(const QString& path);
}

// Sanitizer settings for every test program, so that a test run needs no
// environment of its own. Leaks inside system libraries are suppressed by the
// list in tests/lsan.supp; leaks in our code fail the test.
extern "C" {
// No strict_string_checks: the X keyboard library strndup()s buffers that are
// not zero-terminated (legal, strndup stops at n), which that check reports as
// an overflow in every program on the xcb platform.
__attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=0";
}
__attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
#if KOV_TEST_GL
    // The leak check's thread walk now and then faults reading the dynamic
    // thread-local blocks that the GL stack leaves behind at exit; GL suites
    // therefore do not scan thread-local storage (our code keeps no heap
    // memory reachable only from there).
    return "suppressions=" KOV_TEST_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0:use_tls=0";
#else
    return "suppressions=" KOV_TEST_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
#endif
}
__attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
}

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kov-test-home-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString root = home.path();
    kovtest::pointHomeAt(root);
    kovtest::setHomeDir(root);
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", KOV_TEST_GL ? "xcb" : "offscreen");
    if (qEnvironmentVariableIsEmpty("KOV_SOURCE_DIR"))
        qputenv("KOV_SOURCE_DIR", KOV_TEST_SOURCE_DIR);

    // GoogleTest only lists the tests during discovery: no application object
    // (and no display) needed. Checked before InitGoogleTest removes the flag.
    bool listOnly = false;
    for (int i = 1; i < argc; ++i)
        listOnly = listOnly || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    ::testing::InitGoogleTest(&argc, argv);
    if (listOnly)
        return RUN_ALL_TESTS();
    // A test that needs a process without an application object (in a death-test child)
    // sets this before the child starts.
    if (qEnvironmentVariableIsSet("KOV_TEST_NO_APPLICATION"))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
