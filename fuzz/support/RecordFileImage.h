#pragma once

// The recording file targets' form of a .kov file: the file without the zero
// tail of its index. The header (286 bytes) and the index's Size and Count come
// first, then as many index entries as Count says (0 to 3,600), then the blocks.
// Expanded, the missing entries are zero, as in every file the writer makes,
// so a mutation lands on a field that matters instead of on 28 KiB of zeros.
// An input shorter than header, Size and Count is a short file as it stands.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace kovfuzz {

QByteArray expandRecordFile(const QByteArray& compact);
QByteArray compactRecordFile(const QByteArray& file);

struct FileBlock {
    std::uint64_t offset = 0;
    int type = 0;
    std::uint32_t stamp = 0;
    QByteArray payload;
};

// The blocks found one behind the other from the first block on, as long as
// each has a positive length that lies within the file and, when `typed`, an
// audio or video type.
std::vector<FileBlock> walkBlocks(const QByteArray& file, bool typed);

} // namespace kovfuzz
