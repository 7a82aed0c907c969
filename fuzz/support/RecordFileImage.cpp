/*
 * Converts recordings between their full form and the compact fuzz form, and lists their blocks.
 * Both conversions read the entry count through the same clamp, so a compact input that holds all
 * its entries survives expansion and compaction unchanged.
 */
#include "fuzz/support/RecordFileImage.h"

#include "libplay/recording/file/RecordFileFormat.h"
#include "libplay/recording/file/RecordFileLayout.h"

#include <algorithm>
#include <cstring>

namespace kovfuzz {

namespace {

    constexpr qsizetype kCountsEnd = qsizetype(kRecordFileHeadSize) + 8;

    int entryCount(const QByteArray& bytes)
    {
        std::int32_t count = 0;
        // Copied bytewise because the field lies at 286 + 4 = 290, which is not aligned for a
        // 32-bit read.
        std::memcpy(&count, bytes.constData() + kRecordFileHeadSize + 4, sizeof count);
        return std::clamp<std::int32_t>(count, 0, RECORD_FILE_INDEX_LEN);
    }

} // namespace

QByteArray expandRecordFile(const QByteArray& compact)
{
    if (compact.size() < kCountsEnd)
        return compact;
    // Count may promise more entries than the input holds; then all the bytes left are index and
    // no block follows.
    const qsizetype entries = std::min<qsizetype>(
        entryCount(compact) * qsizetype(kRecordFileIndexEntrySize), compact.size() - kCountsEnd);
    QByteArray file = compact.left(kCountsEnd + entries);
    file.append(QByteArray(qsizetype(kRecordFileDataOffset) - file.size(), '\0'));
    file.append(compact.mid(kCountsEnd + entries));
    return file;
}

QByteArray compactRecordFile(const QByteArray& file)
{
    // Cut to one byte below the expansion's threshold, so that expandRecordFile() returns it as a
    // short file instead of padding it.
    if (file.size() < qsizetype(kRecordFileDataOffset))
        return file.left(kCountsEnd - 1);
    const qsizetype entries = entryCount(file) * qsizetype(kRecordFileIndexEntrySize);
    return file.left(kCountsEnd + entries) + file.mid(qsizetype(kRecordFileDataOffset));
}

std::vector<FileBlock> walkBlocks(const QByteArray& file, bool typed)
{
    std::vector<FileBlock> blocks;
    const auto length = static_cast<std::uint64_t>(file.size());
    std::uint64_t offset = kRecordFileDataOffset;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData());
    // The offset is tested first, since the unsigned subtraction would wrap for a file that ends
    // before the first block.
    while (offset <= length && length - offset >= kRecordFileBlockHeadSize) {
        const RECORD_FILE_BLOCK_HEAD head = RecordFileLayout::decodeBlockHead(bytes + offset, length - offset)
                                                .value_or(RECORD_FILE_BLOCK_HEAD {});
        const std::uint64_t payload = head.DataLen > 0 ? std::uint64_t(head.DataLen) : 0;
        if (payload == 0 || payload > length - offset - kRecordFileBlockHeadSize)
            break;
        if (typed && head.DataType != FILE_FRAME_AUDIO && head.DataType != FILE_FRAME_VIDEO)
            break;
        blocks.push_back({ offset, head.DataType, head.TimeStamp,
            file.mid(qsizetype(offset + kRecordFileBlockHeadSize), qsizetype(payload)) });
        offset += kRecordFileBlockHeadSize + payload;
    }
    return blocks;
}

} // namespace kovfuzz
