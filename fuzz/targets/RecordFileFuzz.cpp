// Fuzz target: the recording file reader and the recovery of placeholders that
// a crash left behind. Input: a .kov file in the compact form of RecordFileImage.
//
// The reader reads, after opening and after a seek to no date, exactly the blocks
// that lie one behind the other from the first (it may stop at a block of an
// unknown type). Where the index only points at blocks (or inside them) and the
// blocks' times do not step back, a seek to a block's time lands on a block at
// or before it and reads on to the same end, and a seek past the last block's
// time reads nothing. Recovery keeps a file it cannot recover byte for byte, and
// a recovered file holds the blocks it found, under a name that spans no more
// than the blocks' own times.

#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/RecordFileImage.h"

#include "core/helpers/KOVVideoFileName.h"
#include "libplay/recording/file/RecordFileFormat.h"
#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/RecordFileRecovery.h"
#include "libplay/recording/file/VideoFileReader.h"

#include <QDateTime>
#include <QDir>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using kovfuzz::FileBlock;

struct ReadBlock {
    int type = 0;
    QByteArray payload;
    double time = 0.0;
};

std::vector<ReadBlock> readToEnd(VideoFileReader& reader, QByteArray& buffer, size_t most)
{
    std::vector<ReadBlock> blocks;
    for (;;) {
        int type = -1;
        double time = 0.0;
        const std::uint64_t n = reader.read(buffer.data(), std::uint64_t(buffer.size()), &type, &time);
        if (n == 0)
            break;
        KOV_FUZZ_CHECK(n <= std::uint64_t(buffer.size()), QStringLiteral("a block larger than the buffer"));
        blocks.push_back({ type, buffer.left(qsizetype(n)), time });
        KOV_FUZZ_CHECK(blocks.size() <= most, QStringLiteral("more blocks than the file can hold"));
    }
    return blocks;
}

bool same(const ReadBlock& read, const FileBlock& block)
{
    return read.type == block.type && read.payload == block.payload;
}

bool isPrefix(const std::vector<ReadBlock>& read, const std::vector<FileBlock>& blocks)
{
    if (read.size() > blocks.size())
        return false;
    for (size_t i = 0; i < read.size(); ++i) {
        if (!same(read[i], blocks[i]))
            return false;
    }
    return true;
}

bool isSuffix(const std::vector<ReadBlock>& tail, const std::vector<ReadBlock>& all)
{
    if (tail.size() > all.size())
        return false;
    const size_t from = all.size() - tail.size();
    for (size_t i = 0; i < tail.size(); ++i) {
        if (tail[i].type != all[from + i].type || tail[i].payload != all[from + i].payload)
            return false;
    }
    return true;
}

RECORD_FILE_INDEX_INFO indexOf(const QByteArray& file)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData());
    return RecordFileLayout::decodeIndex(
        bytes + kRecordFileIndexOffset, size_t(file.size()) - kRecordFileIndexOffset)
        .value_or(RECORD_FILE_INDEX_INFO {});
}

// True when every index entry either starts one of the readable blocks and
// carries its time stamp, or points where no block can start (inside a block,
// before the blocks, beyond the file), the first entry starts the first block,
// and the blocks' times never step back: then the reader's seeks have one answer.
bool seeksAreDetermined(const QByteArray& file, const std::vector<FileBlock>& loose, size_t readable)
{
    if (readable == 0)
        return false;
    const RECORD_FILE_INDEX_INFO index = indexOf(file);
    for (std::int32_t i = 0; i < index.Count; ++i) {
        const RECORD_FILE_INDEX_DATA& entry = index.Index[size_t(i)];
        bool starts = false;
        bool inside
            = entry.FileOffset < kRecordFileDataOffset || entry.FileOffset >= std::uint64_t(file.size());
        for (size_t b = 0; b < loose.size() && !starts && !inside; ++b) {
            const std::uint64_t begin = loose[b].offset;
            const std::uint64_t end
                = begin + kRecordFileBlockHeadSize + std::uint64_t(loose[b].payload.size());
            if (entry.FileOffset == begin) {
                if (b >= readable || entry.TimeOffset != loose[b].stamp)
                    return false;
                starts = true;
            } else if (entry.FileOffset > begin && entry.FileOffset < end) {
                inside = true;
            }
        }
        if (!starts && !inside)
            return false; // behind the last block: a block the walk did not reach may start there
        if (i == 0 && !(starts && entry.FileOffset == loose[0].offset))
            return false;
    }
    for (size_t b = 1; b < readable; ++b) {
        if (std::uint32_t(loose[b].stamp - loose[0].stamp)
            < std::uint32_t(loose[b - 1].stamp - loose[0].stamp))
            return false;
    }
    return true;
}

QDateTime dateAtMs(double ms) { return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC); }

void checkReader(const QString& path, const QByteArray& file)
{
    VideoFileReader reader(path);
    if (!reader.open())
        return; // refused: short, or not an index of this format
    const std::vector<FileBlock> loose = kovfuzz::walkBlocks(file, false);
    const std::vector<FileBlock> typed = kovfuzz::walkBlocks(file, true);
    QByteArray buffer(file.size() + 1, '\0');
    const size_t most = size_t(file.size()) / (kRecordFileBlockHeadSize + 1) + 1;

    const std::vector<ReadBlock> all = readToEnd(reader, buffer, most);
    KOV_FUZZ_CHECK(isPrefix(all, loose) && all.size() >= typed.size(),
        QStringLiteral("after opening the reader read %1 blocks that are not the file's first %2 (%3 typed)")
            .arg(all.size())
            .arg(loose.size())
            .arg(typed.size()));

    reader.seekWithDate(QDateTime());
    const std::vector<ReadBlock> again = readToEnd(reader, buffer, most);
    KOV_FUZZ_CHECK(again.size() == all.size() && isSuffix(again, all),
        QStringLiteral("a seek to no date read %1 blocks, not the %2 from the first")
            .arg(again.size())
            .arg(all.size()));

    if (!seeksAreDetermined(file, loose, all.size()))
        return;
    const double start = all.front().time;
    if (!(std::fabs(start) < 1e10) || !(std::fabs(all.back().time) < 1e10))
        return;
    const size_t picks[] = { 0, all.size() / 2, all.size() - 1 };
    for (const size_t k : picks) {
        const double targetMs = std::floor(all[k].time * 1000.0) - 1.0;
        reader.seekWithDate(dateAtMs(targetMs));
        const std::vector<ReadBlock> tail = readToEnd(reader, buffer, most);
        const size_t landed = all.size() - tail.size();
        KOV_FUZZ_CHECK(!tail.empty() && isSuffix(tail, all) && landed <= k
                && all[landed].time * 1000.0 >= targetMs - 2.0,
            QStringLiteral(
                "a seek to block %1 of %2 read %3 blocks that are not the file's last ones from there")
                .arg(k)
                .arg(all.size())
                .arg(tail.size()));
    }
    if (all.size() != loose.size())
        return;
    double last = start;
    for (const ReadBlock& b : all)
        last = std::max(last, b.time);
    if ((last - start) * 1000.0 + 2000.0 >= double(UINT32_MAX))
        return;
    reader.seekWithDate(dateAtMs(std::ceil(last * 1000.0) + 1000.0));
    const std::vector<ReadBlock> beyond = readToEnd(reader, buffer, most);
    KOV_FUZZ_CHECK(
        beyond.empty(), QStringLiteral("a seek past the last block read %1 blocks again").arg(beyond.size()));
}

void checkRecovery(const QString& root, const QByteArray& file)
{
    const QString folder = root + QStringLiteral("/5_Door");
    QDir().mkpath(folder);
    const QString placeholder = folder + QStringLiteral("/0__PlaceHolder");
    kovfuzz::writeFile(placeholder, file);
    const RecordFileRecovery::Outcome outcome = RecordFileRecovery::freePlaceholder(placeholder);
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    using Outcome = RecordFileRecovery::Outcome;
    switch (outcome) {
    case Outcome::Absent:
        kovfuzz::fail(__FILE__, __LINE__, "outcome != Absent", QStringLiteral("the placeholder was there"));
    case Outcome::Empty:
        KOV_FUZZ_CHECK(files == QStringList { QStringLiteral("0__PlaceHolder") },
            QStringLiteral("an empty placeholder left %1").arg(files.join(u' ')));
        return;
    case Outcome::Failed:
        KOV_FUZZ_CHECK(
            kovfuzz::readFile(placeholder) == file, QStringLiteral("a failed recovery changed the file"));
        return;
    case Outcome::MovedAside:
        KOV_FUZZ_CHECK(files.size() == 1
                && files.front().startsWith(QStringLiteral("0__PlaceHolder.damaged-"))
                && kovfuzz::readFile(folder + u'/' + files.front()) == file,
            QStringLiteral("a placeholder moved aside is not kept as it was: %1").arg(files.join(u' ')));
        return;
    case Outcome::Recovered:
        break;
    }
    KOV_FUZZ_CHECK(files.size() == 1, QStringLiteral("recovery left %1").arg(files.join(u' ')));
    int type = -1;
    QDateTime begin;
    QDateTime end;
    KOV_FUZZ_CHECK(KOVVideoFileName::getVideoType(files.front(), &type, &begin, &end) && begin.isValid()
            && end.isValid(),
        QStringLiteral("a recovered file's name does not parse: %1").arg(files.front()));
    const RECORD_FILE_HEAD_INFO head = RecordFileLayout::decodeHead(
        reinterpret_cast<const unsigned char*>(file.constData()), size_t(file.size()))
                                           .value_or(RECORD_FILE_HEAD_INFO {});
    KOV_FUZZ_CHECK(type == head.RecordType, QStringLiteral("the recovered name has kind %1").arg(type));

    const std::vector<FileBlock> typed = kovfuzz::walkBlocks(file, true);
    double stepsMs = 0.0;
    for (size_t i = 1; i < typed.size(); ++i)
        stepsMs += std::fabs(double(std::int32_t(typed[i].stamp - typed[i - 1].stamp)));
    const qint64 span = begin.secsTo(end);
    KOV_FUZZ_CHECK(span >= 0 && double(span) <= std::ceil(stepsMs / 1000.0) + 1.0,
        QStringLiteral("recovered as %1: %2 s for blocks %3 ms apart")
            .arg(files.front())
            .arg(span)
            .arg(stepsMs));

    VideoFileReader reader(folder + u'/' + files.front());
    KOV_FUZZ_CHECK(reader.open(), QStringLiteral("a recovered file does not open"));
    QByteArray buffer(file.size() + 1, '\0');
    const std::vector<ReadBlock> blocks = readToEnd(reader, buffer, typed.size() + 1);
    KOV_FUZZ_CHECK(blocks.size() == typed.size() && isPrefix(blocks, typed),
        QStringLiteral("a recovered file reads %1 blocks of the %2 it held")
            .arg(blocks.size())
            .arg(typed.size()));
}

} // namespace

void kovfuzz::setUpTarget() { }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kovfuzz::RunFolder folder;
    const QByteArray file
        = kovfuzz::expandRecordFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString path = folder.path() + QStringLiteral("/1__2024-05-01_10-00-00___2024-05-01_10-15-00.kov");
    kovfuzz::writeFile(path, file);
    checkReader(path, file);
    checkRecovery(folder.path(), file);
    return 0;
}
