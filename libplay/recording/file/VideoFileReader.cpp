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
    if (head && index) {
        m_head = *head;
        m_index = *index;
    }
    if (!head || !index || m_index.Size != RECORD_FILE_INDEX_LEN || m_index.Count < 0
        || m_index.Count > RECORD_FILE_INDEX_LEN) {
        qWarning() << "Not a recording file" << m_path;
        close();
        return false;
    }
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
        if (readBlockHeadAt(kRecordFileDataOffset, &first))
            m_base = first.TimeStamp;
        m_position = kRecordFileDataOffset;
    }
    return true;
}

void VideoFileReader::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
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

bool VideoFileReader::readBlockHeadAt(std::uint64_t offset, RECORD_FILE_BLOCK_HEAD* block)
{
    if (offset > m_fileLength || ::fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    m_position = offset;
    return readBlockHead(block);
}

bool VideoFileReader::readBlockHead(RECORD_FILE_BLOCK_HEAD* block)
{
    if (!m_file || m_position > m_fileLength || m_fileLength - m_position < kRecordFileBlockHeadSize)
        return false;
    unsigned char raw[kRecordFileBlockHeadSize];
    if (std::fread(raw, 1, sizeof raw, m_file) != sizeof raw)
        return false;
    m_position += kRecordFileBlockHeadSize;
    const auto head = RecordFileLayout::decodeBlockHead(raw, sizeof raw);
    if (!head)
        return false;
    *block = *head;
    // A payload must be present and lie wholly inside the file.
    return block->DataLen > 0 && static_cast<std::uint64_t>(block->DataLen) <= m_fileLength - m_position;
}

bool VideoFileReader::readPayload(void* buffer, std::uint64_t length)
{
    if (std::fread(buffer, 1, static_cast<std::size_t>(length), m_file) != length)
        return false;
    m_position += length;
    return true;
}

std::uint64_t VideoFileReader::read(void* buffer, std::uint64_t size, int* type, double* time)
{
    RECORD_FILE_BLOCK_HEAD block;
    if (!buffer || !readBlockHead(&block))
        return 0;
    const auto length = static_cast<std::uint64_t>(block.DataLen);
    if (length > size || !readPayload(buffer, length))
        return 0;
    if (type)
        *type = block.DataType;
    if (time)
        *time = m_startSeconds + double(std::uint32_t(block.TimeStamp - m_base)) / 1000.0;
    return length;
}

std::uint64_t VideoFileReader::read(void* buffer, std::uint64_t size)
{
    if (!buffer || size < kRecordFileBlockHeadSize || !m_file)
        return 0;
    RECORD_FILE_BLOCK_HEAD block;
    if (!readBlockHead(&block))
        return 0;
    const auto length = static_cast<std::uint64_t>(block.DataLen);
    if (length > size - kRecordFileBlockHeadSize)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    RecordFileLayout::encodeBlockHead(block, out, kRecordFileBlockHeadSize);
    if (!readPayload(out + kRecordFileBlockHeadSize, length))
        return 0;
    return length + kRecordFileBlockHeadSize;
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

    // The last index entry at or before the target; entries pointing outside the
    // file's blocks are not used.
    std::uint64_t start = kRecordFileDataOffset;
    for (std::int32_t i = 0; i < m_index.Count; ++i) {
        const RECORD_FILE_INDEX_DATA& entry = m_index.Index[static_cast<std::size_t>(i)];
        if (std::uint32_t(entry.TimeOffset - m_base) > target)
            break;
        if (entry.FileOffset >= kRecordFileDataOffset && entry.FileOffset < m_fileLength)
            start = entry.FileOffset;
    }

    std::uint64_t offset = start;
    RECORD_FILE_BLOCK_HEAD block;
    while (readBlockHeadAt(offset, &block)) {
        if (std::uint32_t(block.TimeStamp - m_base) >= target) {
            ::fseeko(m_file, static_cast<off_t>(offset), SEEK_SET);
            m_position = offset;
            return;
        }
        offset = m_position + static_cast<std::uint64_t>(block.DataLen);
    }
    ::fseeko(m_file, static_cast<off_t>(start), SEEK_SET);
    m_position = start;
}

QString VideoFileReader::path() const { return m_path; }

void VideoFileReader::setPath(const QString& path) { m_path = path; }
