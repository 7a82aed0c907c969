#include "libplay/recording/file/VideoFileWriter.h"

#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/RecordFileRecovery.h"
#include "libplay/recording/file/RecordFileTime.h"
#include "libplay/recording/file/VideoFileWriterDelegate.h"

#include "core/model/Channel.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {
constexpr std::int64_t kBytesPerMiB = std::int64_t(1) << 20;
// Index offsets and the header's Len are 32-bit: a file stops growing before
// its blocks would lie beyond them.
constexpr std::uint64_t kMaxFileLength = UINT32_MAX;
// Longest time span a date addition is given, in ms (about 285,000 years).
constexpr double kMaxSpanMs = 9.0e15;
} // namespace

VideoFileWriter::VideoFileWriter(int type)
    : m_type(type)
    , m_now([] { return QDateTime::currentDateTime(); })
    , m_bootDate([] { return RecordFileTime::bootDate(); })
{
}

VideoFileWriter::~VideoFileWriter() { close(); }

QString VideoFileWriter::errMsg(unsigned code)
{
    switch (code) {
    case VIDEO_FILE_NO_ERR:
        return QStringLiteral("NO err");
    case VIDEO_FILE_BAD_POINTER:
        return QStringLiteral("Bad pointer");
    case VIDEO_FILE_NOT_CREATED:
        return QStringLiteral("File not created");
    case VIDEO_FILE_BEYOND_CONSTRAINTS:
        return QStringLiteral("Beyond file constraints");
    case VIDEO_FILE_NULL_CHANNEL:
        return QStringLiteral("Null channel");
    case VIDEO_FILE_INVALID_PATH:
        return QStringLiteral("Invalid path");
    case VIDEO_FILE_EMPTY_PATH:
        return QStringLiteral("Empty path");
    case VIDEO_FILE_OPEN_FAILED:
        return QStringLiteral("Failed to open file");
    case VIDEO_FILE_INVALID_END_DATE:
        return QStringLiteral("Invalid end date");
    case VIDEO_FILE_ALREADY_OPENED:
        return QStringLiteral("File already opened");
    case VIDEO_FILE_DISK_SPACE:
        return QStringLiteral("Disk space not enough");
    default:
        return QStringLiteral("Unknow err");
    }
}

bool VideoFileWriter::askDelegate(bool withLength, std::size_t elementSize, bool consentByDefault)
{
    if (!m_delegate)
        return true;
    Notification note;
    note.name = QString::fromLatin1(kVideoDataWillWriteToDiskNotification);
    note.object = this;
    if (withLength)
        note.userInfo.insert(
            QString::fromLatin1(kVideoDataLengthKey), QVariant::fromValue<qulonglong>(elementSize));
    bool stop = !consentByDefault;
    m_delegate->willWriteToDisk(note, &stop);
    return !stop;
}

std::size_t VideoFileWriter::fwriteWithBuffer(
    const void* buffer, std::size_t size, std::size_t count, std::FILE* stream)
{
    std::lock_guard guard(m_lock);
    // The delegate's answer starts as a refusal: it must let the write through.
    if (!stream || !buffer || !askDelegate(true, size, false))
        return 0;
    return std::fwrite(buffer, size, count, stream);
}

bool VideoFileWriter::writeAll(const QByteArray& bytes, bool throughDelegate)
{
    const auto size = static_cast<std::size_t>(bytes.size());
    if (throughDelegate)
        return fwriteWithBuffer(bytes.constData(), size, 1, m_file) == 1;
    return std::fwrite(bytes.constData(), 1, size, m_file) == size;
}

bool VideoFileWriter::cutBackTo(std::uint64_t position)
{
    std::clearerr(m_file);
    const bool cut = ::ftruncate(::fileno(m_file), static_cast<off_t>(position)) == 0;
    const bool placed = ::fseeko(m_file, static_cast<off_t>(position), SEEK_SET) == 0;
    return cut && placed;
}

void VideoFileWriter::dropFile()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_beginDate = {};
    m_endDate = {};
}

QString VideoFileWriter::placeholderPath() const
{
    std::lock_guard guard(m_lock);
    if (!m_file)
        return {};
    return m_path + QLatin1Char('/') + RecordFilePaths::placeholderName(m_type);
}

unsigned VideoFileWriter::createFileForChannel(const Channel* channel, const QString& root)
{
    std::lock_guard guard(m_lock);
    if (!channel)
        return VIDEO_FILE_NULL_CHANNEL;
    return createFileForChannel(channel->uniqueId, channel->name, root);
}

unsigned VideoFileWriter::createFileForChannel(int channelId, const QString& channelName, const QString& root)
{
    std::lock_guard guard(m_lock);
    if (root.isEmpty())
        return VIDEO_FILE_EMPTY_PATH;
    if (m_file)
        return VIDEO_FILE_ALREADY_OPENED;
    if (!askDelegate(false, 0, true))
        return VIDEO_FILE_DISK_SPACE;

    const QString folder
        = root + QLatin1Char('/') + RecordFilePaths::channelFolderName(channelId, channelName);
    const QString placeholder = folder + QLatin1Char('/') + RecordFilePaths::placeholderName(m_type);
    if (!QDir().mkpath(folder))
        qWarning().noquote() << QStringLiteral("failed to create recode directory %1").arg(folder);

    // The name must be free of recorded blocks before the new file empties it.
    if (RecordFileRecovery::freePlaceholder(placeholder) == RecordFileRecovery::Outcome::Failed)
        return VIDEO_FILE_OPEN_FAILED;
    m_file = std::fopen(QFile::encodeName(placeholder).constData(), "w+b");
    if (!m_file)
        return VIDEO_FILE_OPEN_FAILED;
    // Appends are whole buffers of up to 1 MiB: unbuffered, a failed write is
    // seen at once and nothing of it lingers in the stream to be written later.
    std::setvbuf(m_file, nullptr, _IONBF, 0);

    m_path = folder;
    m_head.Ver = kRecordFileVersion;
    m_head.RecordType = static_cast<std::int8_t>(m_type);
    m_head.EncodeType = 0;
    m_head.ChannelID = channelId;
    m_head.fps = 0.0;
    m_head.SamplesPerSec = m_head.BitsPerSample = m_head.Channel = 0;
    m_head.UnUse1 = m_head.UnUse2 = m_head.UnUse3 = m_head.UnUse4 = 0;
    m_head.IP.fill('\0');
    RecordFileLayout::setChannelName(m_head, channelName);
    m_index = RECORD_FILE_INDEX_INFO {};

    const bool written = writeAll(RecordFileLayout::encodeHead(m_head), true)
        && writeAll(RecordFileLayout::encodeIndex(m_index), true) && std::fflush(m_file) == 0;
    if (!written) {
        // A file without its whole header and index would misplace every block
        // appended to it: give it up now; it holds nothing recorded yet.
        std::fclose(m_file);
        m_file = nullptr;
        QFile::remove(placeholder);
        return VIDEO_FILE_DISK_SPACE;
    }
    return VIDEO_FILE_NO_ERR;
}

unsigned VideoFileWriter::writeFileWithBuffer(
    const void* buffer, std::uint64_t length, const QDateTime& begin, const QDateTime& end)
{
    std::lock_guard guard(m_lock);
    // Both dates name the file and place its index entry: without them the append is not made.
    if (!buffer || length == 0 || !begin.isValid() || !end.isValid())
        return VIDEO_FILE_BAD_POINTER;
    if (!m_file)
        return VIDEO_FILE_NOT_CREATED;

    // The limits count from the file's begin, which the first successful append sets.
    const QDateTime fileBegin = m_beginDate.isValid() ? m_beginDate : begin;
    const QDateTime now = m_now();
    // A span beyond what a date can hold (or not a number) sets no time limit;
    // it is clamped before it becomes an integer.
    const double spanMs = m_constraint.time_interval_max * 1000.0;
    const bool unlimited = std::isnan(spanMs) || spanMs >= kMaxSpanMs;
    const auto clampedMs = static_cast<qint64>(std::clamp(unlimited ? 0.0 : spanMs, -kMaxSpanMs, kMaxSpanMs));
    const std::uint64_t size = fileSize();
    const bool inTime = unlimited || now < fileBegin.addMSecs(clampedMs);
    const bool inSize = std::int64_t(size) < std::int64_t(m_constraint.length_max) * kBytesPerMiB;
    bool allowed = true;
    switch (m_constraint.type) {
    case 1:
        allowed = inTime;
        break;
    case 2:
        allowed = inSize;
        break;
    case 3:
        allowed = inTime && inSize;
        break;
    default:
        break;
    }
    if (!allowed || m_index.Count >= RECORD_FILE_INDEX_LEN || length > kMaxFileLength - size)
        return VIDEO_FILE_BEYOND_CONSTRAINTS;

    const std::uint64_t position = size;
    const std::uint32_t timeOffset = RecordFileTime::millisecondsSince(m_bootDate(), begin);
    const bool written = length <= SIZE_MAX && fwriteWithBuffer(buffer, std::size_t(length), 1, m_file) == 1
        && std::fflush(m_file) == 0;
    if (!written) {
        // Nothing of the buffer stays. A file that holds blocks already is closed
        // under its final name now: a later buffer appended to it would hide the
        // lost one inside it, so the next buffer begins a new file.
        const QString placeholder = placeholderPath();
        qWarning() << "failed to append" << length << "bytes to recording file" << placeholder;
        if (!cutBackTo(position))
            qWarning() << "failed to cut recording file back to" << position;
        if (m_endDate.isValid()) {
            const unsigned closed = close();
            if (closed != VIDEO_FILE_NO_ERR)
                qWarning() << "failed to close recording file" << placeholder << "after a failed append";
        }
        return VIDEO_FILE_DISK_SPACE;
    }
    if (!m_beginDate.isValid())
        m_beginDate = begin;
    m_endDate = end;
    m_index.Index[static_cast<std::size_t>(m_index.Count)]
        = { timeOffset, static_cast<std::uint32_t>(position) };
    ++m_index.Count;
    return VIDEO_FILE_NO_ERR;
}

unsigned VideoFileWriter::close()
{
    std::lock_guard guard(m_lock);
    if (!m_file)
        return VIDEO_FILE_UNKNOWN_ERR;
    if (!m_endDate.isValid()) {
        // Nothing appended: the placeholder keeps only its header and empty
        // index, and the next file of this kind reuses the name.
        dropFile();
        return VIDEO_FILE_INVALID_END_DATE;
    }

    const QDateTime begin = m_beginDate;
    const QDateTime end = m_endDate;
    m_head.Len = static_cast<std::int32_t>(static_cast<std::uint32_t>(fileSize()));
    m_head.StartTime = RecordFileTime::oleTimeStamp(begin);
    m_head.EndTime = RecordFileTime::oleTimeStamp(end);
    // These rewrite bytes in place, so they are not put to the delegate.
    bool written = ::fseeko(m_file, 0, SEEK_SET) == 0 && writeAll(RecordFileLayout::encodeHead(m_head), false)
        && writeAll(RecordFileLayout::encodeIndex(m_index), false);
    written = (std::fflush(m_file) == 0) && written;
    written = (std::fclose(m_file) == 0) && written;
    m_file = nullptr;
    m_beginDate = {};
    m_endDate = {};

    const QString placeholder = m_path + QLatin1Char('/') + RecordFilePaths::placeholderName(m_type);
    if (!written) {
        // The blocks stay in the placeholder; the next creation of this kind
        // rebuilds its header and index and gives it a final name.
        qWarning() << "failed to finish recording file" << placeholder;
        return VIDEO_FILE_DISK_SPACE;
    }
    const QString finalName = RecordFilePaths::finalName(m_type, begin, end);
    const QString finalPath = m_path + QLatin1Char('/') + finalName;
    // No begin date (dropped through setBeginDate): no name to give; the blocks
    // stay in the placeholder for the next creation to recover.
    if (finalName.isEmpty() || RecordFilePaths::moveToFreeName(placeholder, finalPath).isEmpty()) {
        qWarning() << "failed to rename recording file" << placeholder << "to" << finalPath;
        return VIDEO_FILE_DISK_SPACE;
    }
    return VIDEO_FILE_NO_ERR;
}

std::uint64_t VideoFileWriter::fileSize() const
{
    std::lock_guard guard(m_lock);
    if (!m_file)
        return 0;
    const off_t pos = ::ftello(m_file);
    return pos < 0 ? 0 : static_cast<std::uint64_t>(pos);
}

TAG_VIDEO_FILE_CONSTRAINT VideoFileWriter::constraint() const
{
    std::lock_guard guard(m_lock);
    return m_constraint;
}

void VideoFileWriter::setConstraint(const TAG_VIDEO_FILE_CONSTRAINT& constraint)
{
    std::lock_guard guard(m_lock);
    m_constraint = constraint;
}

int VideoFileWriter::type() const
{
    std::lock_guard guard(m_lock);
    return m_type;
}

void VideoFileWriter::setType(int type)
{
    std::lock_guard guard(m_lock);
    m_type = type;
}

VideoFileWriterDelegate* VideoFileWriter::delegate() const
{
    std::lock_guard guard(m_lock);
    return m_delegate;
}

void VideoFileWriter::setDelegate(VideoFileWriterDelegate* delegate)
{
    std::lock_guard guard(m_lock);
    m_delegate = delegate;
}

QString VideoFileWriter::path() const
{
    std::lock_guard guard(m_lock);
    return m_path;
}

void VideoFileWriter::setPath(const QString& path)
{
    std::lock_guard guard(m_lock);
    m_path = path;
}

QDateTime VideoFileWriter::beginDate() const
{
    std::lock_guard guard(m_lock);
    return m_beginDate;
}

void VideoFileWriter::setBeginDate(const QDateTime& date)
{
    std::lock_guard guard(m_lock);
    m_beginDate = date;
}

QDateTime VideoFileWriter::endDate() const
{
    std::lock_guard guard(m_lock);
    return m_endDate;
}

void VideoFileWriter::setEndDate(const QDateTime& date)
{
    std::lock_guard guard(m_lock);
    m_endDate = date;
}

void VideoFileWriter::setClock(std::function<QDateTime()> now, std::function<QDateTime()> bootDate)
{
    std::lock_guard guard(m_lock);
    if (now)
        m_now = std::move(now);
    if (bootDate)
        m_bootDate = std::move(bootDate);
}
