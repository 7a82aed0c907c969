/*
 * Turns a leftover placeholder into a closed recording by trusting only its blocks.
 * freePlaceholder checks the file and its header, then scanBlocks walks the blocks from the data
 * offset and collects the end of the last whole one, the time covered and a new index. From these
 * the tail is cut, header and index are rewritten in place, and the file is renamed to its final
 * name. A file that fails a step after the size check goes to moveAside, so its blocks are kept
 * and the placeholder name becomes free if that move succeeds.
 */
#include "libplay/recording/file/RecordFileRecovery.h"

#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/RecordFileTime.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Distance between two rebuilt index entries: the writer makes one per buffer,
// which at usual bit rates spans about a second or more.
constexpr std::uint32_t kRebuiltEntrySpacingMs = 1000;

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct Scan {
    std::uint64_t validEnd = kRecordFileDataOffset;
    // The time the blocks cover: the sum of the steps forward from one block's
    // stamp to the next. A step back (the clock set back while recording) adds
    // nothing, so the span never exceeds the blocks' own times.
    std::int64_t spanMs = 0;
    bool any = false;
    RECORD_FILE_INDEX_INFO index;
};

Scan scanBlocks(std::FILE* file, std::uint64_t fileLength)
{
    Scan scan;
    scan.index.Size = RECORD_FILE_INDEX_LEN;
    scan.index.Count = 0;
    std::uint64_t pos = kRecordFileDataOffset;
    std::uint32_t lastEntryStamp = 0;
    std::uint32_t lastStamp = 0;
    // The caller guarantees fileLength is above the data offset, and isWholeBlock keeps pos from
    // passing fileLength, so this unsigned subtraction can't wrap.
    while (fileLength - pos >= kRecordFileBlockHeadSize) {
        unsigned char raw[kRecordFileBlockHeadSize];
        if (::fseeko(file, static_cast<off_t>(pos), SEEK_SET) != 0
            || std::fread(raw, 1, sizeof raw, file) != sizeof raw)
            break;
        const auto head = RecordFileLayout::decodeBlockHead(raw, sizeof raw);
        // A torn last block (or bytes that are no block) ends the scan.
        if (!head || !RecordFileLayout::isWholeBlock(*head, fileLength - pos - kRecordFileBlockHeadSize))
            break;
        const RECORD_FILE_BLOCK_HEAD& block = *head;
        const std::uint64_t payload = static_cast<std::uint32_t>(block.DataLen);
        // The unsigned difference survives the wrap of the stamps: 704 after 4,294,967,000 gives
        // 1,000 and starts an entry. A step back gives a huge difference and starts one too.
        const bool newEntry
            = !scan.any || std::uint32_t(block.TimeStamp - lastEntryStamp) >= kRebuiltEntrySpacingMs;
        // Once the index is full, or pos no longer fits the 32-bit FileOffset, blocks still count
        // towards validEnd and spanMs; a reader reaches them by walking on from an earlier entry.
        if (newEntry && scan.index.Count < RECORD_FILE_INDEX_LEN && pos <= UINT32_MAX) {
            scan.index.Index[static_cast<std::size_t>(scan.index.Count++)]
                = { block.TimeStamp, static_cast<std::uint32_t>(pos) };
            lastEntryStamp = block.TimeStamp;
        }
        // Stamps are ms modulo 2^32: the step between two is a signed 32-bit difference.
        if (scan.any)
            scan.spanMs += std::max<std::int64_t>(0, static_cast<std::int32_t>(block.TimeStamp - lastStamp));
        scan.any = true;
        lastStamp = block.TimeStamp;
        pos += kRecordFileBlockHeadSize + payload;
        scan.validEnd = pos;
    }
    return scan;
}

RecordFileRecovery::Outcome moveAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    if (RecordFilePaths::moveToFreeName(path, aside).isEmpty()) {
        qWarning() << "failed to move aside recording placeholder" << path;
        return RecordFileRecovery::Outcome::Failed;
    }
    qWarning() << "moved aside unreadable recording placeholder" << path;
    return RecordFileRecovery::Outcome::MovedAside;
}

} // namespace

RecordFileRecovery::Outcome RecordFileRecovery::freePlaceholder(const QString& placeholderPath)
{
    const QByteArray native = placeholderPath.toLocal8Bit();
    struct stat st { };
    // lstat doesn't follow a symbolic link, so a link is moved aside itself and its target is
    // never rewritten.
    if (::lstat(native.constData(), &st) != 0)
        return Outcome::Absent;
    if (!S_ISREG(st.st_mode))
        return moveAside(placeholderPath);
    const auto fileLength = static_cast<std::uint64_t>(st.st_size);
    if (fileLength <= kRecordFileDataOffset)
        return Outcome::Empty;

    FilePtr file(std::fopen(native.constData(), "r+b"));
    if (!file)
        return moveAside(placeholderPath);
    unsigned char rawHead[kRecordFileHeadSize];
    if (std::fread(rawHead, 1, sizeof rawHead, file.get()) != sizeof rawHead)
        return moveAside(placeholderPath);
    const auto decoded = RecordFileLayout::decodeHead(rawHead, sizeof rawHead);
    if (!decoded || decoded->Ver != kRecordFileVersion)
        return moveAside(placeholderPath);
    RECORD_FILE_HEAD_INFO head = *decoded;
    const Scan scan = scanBlocks(file.get(), fileLength);
    if (!scan.any)
        return moveAside(placeholderPath);

    // Must be read before the truncation and rewrite below, which change the modification time. A
    // file last changed at 12:00:10 with a span of 8,000 ms begins at 12:00:02.
    const QDateTime end = QFileInfo(placeholderPath).lastModified();
    const QDateTime begin = end.addMSecs(-scan.spanMs);
    head.Len = static_cast<std::int32_t>(static_cast<std::uint32_t>(scan.validEnd));
    head.StartTime = RecordFileTime::oleTimeStamp(begin);
    head.EndTime = RecordFileTime::oleTimeStamp(end);

    bool written = true;
    // Blocks must run up to the file's end: VideoFileReader::walkTo takes any other stop as a
    // break in the blocks.
    if (scan.validEnd < fileLength)
        written = ::ftruncate(::fileno(file.get()), static_cast<off_t>(scan.validEnd)) == 0;
    const QByteArray headBytes = RecordFileLayout::encodeHead(head);
    const QByteArray indexBytes = RecordFileLayout::encodeIndex(scan.index);
    // Header and index fill exactly the 29,094 bytes in front of the first block, so no block is
    // overwritten. The seek is also required by C between reading and writing one stream.
    written = written && ::fseeko(file.get(), 0, SEEK_SET) == 0
        && std::fwrite(headBytes.constData(), 1, headBytes.size(), file.get())
            == std::size_t(headBytes.size())
        && std::fwrite(indexBytes.constData(), 1, indexBytes.size(), file.get())
            == std::size_t(indexBytes.size());
    // Flush and close stand first in their expressions so that they run even after a failure; a
    // buffered write may report its error only here.
    written = (std::fflush(file.get()) == 0) && written;
    // fclose ends the stream even when it fails, so release() keeps FilePtr from closing it again.
    written = (std::fclose(file.release()) == 0) && written;
    if (!written)
        return moveAside(placeholderPath);

    const QString folder = QFileInfo(placeholderPath).path();
    const QString finalPath = RecordFilePaths::moveToFreeName(
        placeholderPath, folder + QLatin1Char('/') + RecordFilePaths::finalName(head.RecordType, begin, end));
    if (finalPath.isEmpty())
        return moveAside(placeholderPath);
    qWarning() << "recovered recording placeholder" << placeholderPath << "as" << finalPath;
    return Outcome::Recovered;
}
