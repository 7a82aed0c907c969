#pragma once

// Helpers shared by the recording file tests: a temporary recording root, a
// delegate that consents or refuses, packed buffers with chosen time stamps,
// and little-endian field reads of a file's bytes.

#include "libplay/recording/file/RecordFileFormat.h"
#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/VideoFileWriter.h"
#include "libplay/recording/file/VideoFileWriterDelegate.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace recordfiletest {

// While it lives, no file of the process grows beyond `bytes`: a write beyond
// fails (EFBIG, SIGXFSZ ignored) as on a full disk, the bytes before it written.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes)
        : m_previousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    void (*m_previousHandler)(int);
    rlimit m_saved {};
    bool m_set = false;
};

class RecordingDelegate : public VideoFileWriterDelegate {
public:
    void willWriteToDisk(const Notification& notification, bool* stop) override
    {
        notifications.push_back(notification);
        *stop = refuse;
    }
    bool refuse = false;
    std::vector<Notification> notifications;
};

struct Block {
    int type = FILE_FRAME_VIDEO;
    std::uint32_t timeStamp = 0;
    QByteArray payload;
};

inline QByteArray packBlocks(const std::vector<Block>& blocks)
{
    QByteArray out;
    for (const Block& b : blocks) {
        unsigned char head[kRecordFileBlockHeadSize];
        RecordFileLayout::encodeBlockHead(
            { static_cast<std::int8_t>(b.type), b.timeStamp, static_cast<std::int32_t>(b.payload.size()) },
            head, sizeof head);
        out.append(reinterpret_cast<const char*>(head), sizeof head);
        out.append(b.payload);
    }
    return out;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline std::uint32_t u32At(const QByteArray& bytes, qsizetype offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return v;
}

inline std::int32_t i32At(const QByteArray& bytes, qsizetype offset)
{
    return static_cast<std::int32_t>(u32At(bytes, offset));
}

inline double f64At(const QByteArray& bytes, qsizetype offset)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

inline void putI32(QByteArray& bytes, qsizetype offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
}

inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A writer with a consenting delegate, a fixed boot time and a clock the test moves.
struct WriterFixture {
    explicit WriterFixture(int type)
        : writer(type)
    {
        writer.setDelegate(&delegate);
        writer.setClock([this] { return now; }, [this] { return boot; });
    }
    QString root() const { return dir.path() + QStringLiteral("/com.kov.client.recordings"); }
    std::uint32_t msSinceBoot(const QDateTime& date) const
    {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(boot.msecsTo(date)));
    }
    // One buffer of `count` video blocks 40 ms apart from `begin`, like a recorder packs them.
    QByteArray buffer(const QDateTime& begin, int count, int payloadSize = 100) const
    {
        std::vector<Block> blocks;
        for (int i = 0; i < count; ++i)
            blocks.push_back({ FILE_FRAME_VIDEO, msSinceBoot(begin.addMSecs(40 * i)),
                QByteArray(payloadSize, static_cast<char>('a' + (i % 26))) });
        return packBlocks(blocks);
    }

    QTemporaryDir dir;
    RecordingDelegate delegate;
    VideoFileWriter writer;
    QDateTime boot = QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0), Qt::LocalTime);
    QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0), Qt::LocalTime);
    QDateTime now = start;
};

} // namespace recordfiletest
