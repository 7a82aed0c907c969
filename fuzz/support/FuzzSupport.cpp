/*
 * Gives the targets one common process state and the tools to run an input in it. The set-up makes
 * the temporary home, on which the run folders depend, and then points HOME at it and sets the
 * time zone. The reader's methods all move one offset that stays within the input, so they can be
 * called in any order on cut or empty data.
 */
#include "fuzz/support/FuzzSupport.h"

#include "tests/support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#ifndef KOV_FUZZ_SOURCE_DIR
#define KOV_FUZZ_SOURCE_DIR "."
#endif

// Sanitizer settings of every target, so that a run needs no environment of its
// own: leaks in system libraries are suppressed as in the test suites, an
// allocation beyond 2 GiB is a fault (a count taken from the input), and an abort
// (a broken invariant) shows its stack.
extern "C" {
__attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=0:max_allocation_size_mb=2048:handle_abort=1";
}
__attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "suppressions=" KOV_FUZZ_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}
__attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
}

namespace kovfuzz {

namespace {

    QTemporaryDir& homeFolder()
    {
        // Made at the first call and removed when the static is destroyed, which happens at a
        // normal exit but not after abort().
        static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kov-fuzz-home-XXXXXX"));
        return folder;
    }

    void quiet(QtMsgType, const QMessageLogContext&, const QString&) { }

    struct StackWork {
        const std::function<void()>* work;
    };

    void* runWork(void* argument)
    {
        (*static_cast<StackWork*>(argument)->work)();
        return nullptr;
    }

} // namespace

void setUpProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!homeFolder().isValid()) {
        std::fprintf(stderr, "kov fuzz: no temporary home\n");
        std::abort();
    }
    kovtest::pointHomeAt(homeFolder().path());
    useTimeZone("UTC");
    if (!qEnvironmentVariableIsSet("KOV_FUZZ_VERBOSE"))
        qInstallMessageHandler(quiet);
}

QString homeDir() { return homeFolder().path(); }

void useTimeZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

RunFolder::RunFolder()
    : QTemporaryDir(homeDir() + QStringLiteral("/run-XXXXXX"))
{
}

void fail(const char* file, int line, const char* condition, const QString& detail)
{
    std::fprintf(stderr, "\n%s:%d: invariant broken: %s\n  %s\n", file, line, condition,
        detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

uint8_t ByteReader::u8() { return m_offset < m_size ? m_data[m_offset++] : 0; }

uint16_t ByteReader::u16()
{
    // The low byte is read in a statement of its own, because the operands of | may be evaluated
    // in either order. Bytes 34 12 give 0x1234.
    const uint16_t low = u8();
    return uint16_t(low | uint16_t(u8()) << 8);
}

uint32_t ByteReader::u32()
{
    const uint32_t low = u16();
    return low | uint32_t(u16()) << 16;
}

QByteArray ByteReader::bytes(size_t count)
{
    // Capping the count keeps m_offset at or below m_size; otherwise the subtraction in
    // remaining() would wrap around.
    const size_t n = std::min(count, remaining());
    QByteArray out(reinterpret_cast<const char*>(m_data + m_offset), qsizetype(n));
    m_offset += n;
    return out;
}

QByteArray ByteReader::untilZero()
{
    size_t end = m_offset;
    while (end < m_size && m_data[end] != 0)
        ++end;
    QByteArray out = bytes(end - m_offset);
    // Steps over the zero, which is not part of the result; at the end of the input there is none
    // to step over.
    if (!atEnd())
        ++m_offset;
    return out;
}

void runOnStack(size_t stackBytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    // Lives in this frame, which is sound only because the join below waits for the thread to
    // finish.
    StackWork argument { &work };
    pthread_t thread;
    const int rc = pthread_create(&thread, &attributes, runWork, &argument);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        std::fprintf(stderr, "kov fuzz: no thread for the parse\n");
        std::abort();
    }
    pthread_join(thread, nullptr);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The flush counts towards the result, since write() may only fill QFile's buffer and a disk
    // error would show later.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

} // namespace kovfuzz
