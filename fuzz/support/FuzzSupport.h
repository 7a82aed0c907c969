#pragma once

// What every fuzz target shares: the process set-up (a temporary home, Qt's
// messages kept quiet), invariant checks that end the process as a crash would,
// a bounded cursor over the input, and running a parse on a small stack.
// Targets are built twice: with libFuzzer (make fuzz) and with the plain driver
// that replays stored inputs under the test suites' sanitizers (make test).

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kovfuzz {

// Once per process (before a target's first input, and by the seed program):
// HOME and the XDG folders point into a temporary folder, the local time zone is
// UTC, and Qt's messages are dropped unless KOV_FUZZ_VERBOSE is set (a reader's
// warning per input would drown the engine's output).
void setUpProcess();
// The temporary home made by setUpProcess().
QString homeDir();
// Sets the process's local time zone.
void useTimeZone(const char* zone);

// Defined by each target: what it needs before its first input (a time zone,
// encoded clips), called after setUpProcess() by the engine's set-up hook.
void setUpTarget();

// A fresh folder in the temporary home for one input, removed with the object.
class RunFolder : public QTemporaryDir {
public:
    RunFolder();
};

// Reports a broken invariant and aborts, which the engine records as a crash.
[[noreturn]] void fail(const char* file, int line, const char* condition, const QString& detail);

// A bounded cursor over the input: reads past the end give zeros and empty bytes.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool atEnd() const { return m_offset >= m_size; }
    size_t remaining() const { return m_size - m_offset; }
    uint8_t u8();
    uint16_t u16(); // little-endian
    uint32_t u32(); // little-endian
    // Up to `count` bytes (fewer at the end).
    QByteArray bytes(size_t count);
    QByteArray rest() { return bytes(remaining()); }
    // The bytes up to the next zero byte (which is consumed), or to the end.
    QByteArray untilZero();

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

// Runs `work` on a thread of its own with a stack of `stackBytes` and waits for
// it. A parse that recurses once per nesting level overflows a small stack with
// a few kilobytes of input, where the main thread's 8 MiB would take megabytes.
void runOnStack(size_t stackBytes, const std::function<void()>& work);
constexpr size_t kSmallStack = 512 * 1024;

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace kovfuzz

#define KOV_FUZZ_CHECK(condition, detail)                                                                    \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::kovfuzz::fail(__FILE__, __LINE__, #condition, (detail));                                       \
    } while (0)
