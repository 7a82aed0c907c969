#include "libplay/recording/file/VideoFileReader.h"

#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/RecordFileTime.h"

#include "core/model/Channel.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <vector>

VideoFileReader::VideoFileReader(const QString& path)
    : m_path(path)
{
}

VideoFileReader::~VideoFileReader() { close(); }

bool VideoFileReader::open()
{
    if (m_file)
        return true;
    if (m_path.isEmpty())
        return false;
    m_file = std::fopen(QFile::encodeName(m_path).constData(), "rb");
    if (!m_file) {
        qWarning() << "Failed to open file" << m_path;
        return false;
    }
    struct stat st { };
    std::vector<unsigned char> raw(kRecordFileDataOffset);
    const bool whole = ::fstat(::fileno(m_file), &st) == 0 && S_ISREG(st.st_mode)
        && static_cast<std::uint64_t>(st.st_size) >= kRecordFileDataOffset
        && std::fread(raw.data(), 1, raw.size(), m_file) == raw.size();
    const auto head = whole ? RecordFileLayout::decodeHead(raw.data(), raw.size()) : std::nullopt;
    const auto index = whole ? RecordFileLayout::decodeIndex(
                           raw.data() + kRecordFileIndexOffset, raw.size() - kRecordFileIndexOffset)
                             : std::nullopt;
    if (!head || !index || index->Size != RECORD_FILE_INDEX_LEN || index->Count < 0
        || index->Count > RECORD_FILE_INDEX_LEN) {
        qWarning() << "Not a recording file" << m_path;
        close();
        return false;
    }
    m_head = *head;
    m_index = *index;
    m_fileLength = static_cast<std::uint64_t>(st.st_size);
    m_position = kRecordFileDataOffset;
    const QDateTime start = RecordFileTime::dateWithOleTimeStamp(m_head.StartTime);
    m_startSeconds = start.isValid() ? RecordFileTime::secondsSince1970(start) : 0.0;
    m_base = 0;
    if (m_index.Count > 0) {
        m_base = m_index.Index[0].TimeOffset;
    } else {
        // No index (a file that was never closed): the first block is the reference.
        RECORD_FILE_BLOCK_HEAD first;
        if (blockAt(kRecordFileDataOffset, &first))
            m_base = first.TimeStamp;
    }
    return true;
}

void VideoFileReader::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_streamOffset = kUnknownOffset;
    m_fileLength = 0;
    m_position = 0;
    m_base = 0;
    m_head = RECORD_FILE_HEAD_INFO {};
    m_index = RECORD_FILE_INDEX_INFO {};
}

bool VideoFileReader::isOpen() const { return m_file != nullptr; }

QDateTime VideoFileReader::begin() const
{
    if (!m_file)
        return {};
    const QDateTime date = RecordFileTime::dateWithOleTimeStamp(m_head.StartTime);
    qDebug().noquote() << QStringLiteral("Begin = %1").arg(date.toString(Qt::ISODateWithMs));
    return date;
}

QDateTime VideoFileReader::end() const
{
    if (!m_file)
        return {};
    const QDateTime date = RecordFileTime::dateWithOleTimeStamp(m_head.EndTime);
    qDebug().noquote() << QStringLiteral("End = %1").arg(date.toString(Qt::ISODateWithMs));
    return date;
}

int VideoFileReader::type() const { return m_file ? m_head.RecordType : 0; }

int VideoFileReader::channelId() const { return m_file ? m_head.ChannelID : 0; }

QString VideoFileReader::channelName() const
{
    return m_file ? RecordFileLayout::channelName(m_head) : QString();
}

std::shared_ptr<Channel> VideoFileReader::channel() const
{
    if (!m_file)
        return nullptr;
    return std::make_shared<Channel>(m_head.ChannelID, RecordFileLayout::channelName(m_head), 0, 0, 0, 0,
        QString(), QString(), -1, nullptr);
}

bool VideoFileReader::readAt(std::uint64_t offset, void* out, std::uint64_t length)
{
    if (!m_file || offset > m_fileLength || length > m_fileLength - offset || length > SIZE_MAX)
        return false;
    // Blocks are read one after the other: the stream usually stands at the offset already, and a
    // seek there would still ask the system where the file stands, once for every read.
    if (offset != m_streamOffset) {
        m_streamOffset = kUnknownOffset;
        if (::fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0)
            return false;
    }
    if (std::fread(out, 1, static_cast<std::size_t>(length), m_file) != length) {
        m_streamOffset = kUnknownOffset;
        return false;
    }
    m_streamOffset = offset + length;
    return true;
}

bool VideoFileReader::blockAt(std::uint64_t offset, RECORD_FILE_BLOCK_HEAD* block)
{
    unsigned char raw[kRecordFileBlockHeadSize];
    if (offset < kRecordFileDataOffset || !readAt(offset, raw, sizeof raw))
        return false;
    const auto head = RecordFileLayout::decodeBlockHead(raw, sizeof raw);
    if (!head || !RecordFileLayout::isWholeBlock(*head, m_fileLength - offset - sizeof raw))
        return false;
    *block = *head;
    return true;
}

std::uint64_t VideoFileReader::read(void* buffer, std::uint64_t size, int* type, double* time)
{
    RECORD_FILE_BLOCK_HEAD block;
    if (!buffer || !blockAt(m_position, &block))
        return 0;
    const auto length = static_cast<std::uint64_t>(block.DataLen);
    if (length > size || !readAt(m_position + kRecordFileBlockHeadSize, buffer, length))
        return 0;
    m_position += kRecordFileBlockHeadSize + length;
    if (type)
        *type = block.DataType;
    if (time)
        *time = m_startSeconds + double(std::uint32_t(block.TimeStamp - m_base)) / 1000.0;
    return length;
}

std::uint64_t VideoFileReader::read(void* buffer, std::uint64_t size)
{
    RECORD_FILE_BLOCK_HEAD block;
    if (!buffer || size < kRecordFileBlockHeadSize || !blockAt(m_position, &block))
        return 0;
    const std::uint64_t whole = kRecordFileBlockHeadSize + static_cast<std::uint64_t>(block.DataLen);
    if (whole > size || !readAt(m_position, buffer, whole))
        return 0;
    m_position += whole;
    return whole;
}

std::uint64_t VideoFileReader::position() const { return m_file ? m_position : 0; }

bool VideoFileReader::walkTo(std::uint64_t offset, std::uint32_t target, std::uint64_t stop,
    std::uint64_t* budget, std::uint64_t* found)
{
    RECORD_FILE_BLOCK_HEAD block;
    const std::uint64_t start = offset;
    while (blockAt(offset, &block)) {
        if (std::uint32_t(block.TimeStamp - m_base) >= target) {
            *found = offset;
            // An index entry whose block already lies beyond the target does not
            // start the buffer it names: earlier blocks may lie before it.
            return offset != start || start == kRecordFileDataOffset
                || std::uint32_t(block.TimeStamp - m_base) == target;
        }
        // From `stop` on a walk broke off already; and no file holds more blocks than the budget.
        if (offset == stop || *budget == 0) {
            *found = offset;
            return false;
        }
        --*budget;
        offset += kRecordFileBlockHeadSize + static_cast<std::uint64_t>(block.DataLen);
    }
    // Every block was earlier: the end, provided the blocks run up to it.
    *found = offset;
    return offset == m_fileLength;
}

void VideoFileReader::seekWithDate(const QDateTime& date)
{
    if (!m_file)
        return;
    double offsetSeconds = date.isValid() ? RecordFileTime::secondsSince1970(date) - m_startSeconds : 0.0;
    if (!std::isfinite(offsetSeconds) || offsetSeconds < 0.0)
        offsetSeconds = 0.0;
    // Moments are kept modulo 2^32 ms: a target beyond that range is beyond any block.
    const double targetMs = std::min(std::floor(offsetSeconds * 1000.0), double(UINT32_MAX));
    const auto target = static_cast<std::uint32_t>(targetMs);

    // Index entries at or before the target that start a whole block, latest
    // first, then the first block; from each in turn the blocks are walked to the
    // target, until one walk reaches it without the blocks breaking off. Entries
    // are looked at from the latest back and only as far as that takes (the
    // first walk usually reaches the target), each at an offset before the ones
    // tried already. A walk ends where the one before it started: that one broke
    // off, and from there this one would walk the same blocks to the same break.
    // Every block is longer than its head, so no walks of one seek together pass
    // over more blocks than the file could hold (a hostile index included).
    std::int32_t latest = -1;
    for (std::int32_t i = 0; i < m_index.Count; ++i) {
        if (std::uint32_t(m_index.Index[static_cast<std::size_t>(i)].TimeOffset - m_base) > target)
            break;
        latest = i;
    }
    RECORD_FILE_BLOCK_HEAD block;
    std::uint64_t found = kRecordFileDataOffset;
    std::uint64_t fallback = 0;
    std::uint64_t below = UINT64_MAX; // the start of the last walk, which broke off
    std::uint64_t budget = m_fileLength / kRecordFileBlockHeadSize;
    for (std::int32_t i = latest; i >= 0; --i) {
        const std::uint64_t offset = m_index.Index[static_cast<std::size_t>(i)].FileOffset;
        if (offset <= kRecordFileDataOffset || offset >= below || !blockAt(offset, &block))
            continue;
        const std::uint64_t stop = below;
        below = offset;
        if (walkTo(offset, target, stop, &budget, &found)) {
            m_position = found;
            return;
        }
        // Broken off: from the first block, where the blocks end is the end.
        fallback = std::max(fallback, found);
    }
    if (walkTo(kRecordFileDataOffset, target, below, &budget, &found)) {
        m_position = found;
        return;
    }
    m_position = std::max(fallback, found);
}

QString VideoFileReader::path() const { return m_path; }

void VideoFileReader::setPath(const QString& path) { m_path = path; }
