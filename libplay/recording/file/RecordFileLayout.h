#pragma once

// Turns the records of the recording file format into their little-endian bytes
// and back, through the bounded cursors of platform/bytes: decoding never reads
// beyond the bytes it is given (fewer bytes than the record's size decode as
// nothing), encoding never writes beyond the room it is given.

#include "libplay/recording/file/RecordFileFormat.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

class RecordFileLayout {
public:
    static QByteArray encodeHead(const RECORD_FILE_HEAD_INFO& head); // kRecordFileHeadSize bytes
    // The header from the first kRecordFileHeadSize of `length` bytes.
    static std::optional<RECORD_FILE_HEAD_INFO> decodeHead(const unsigned char* bytes, std::size_t length);

    static QByteArray encodeIndex(const RECORD_FILE_INDEX_INFO& index); // kRecordFileIndexSize bytes
    // The index from the first kRecordFileIndexSize of `length` bytes.
    static std::optional<RECORD_FILE_INDEX_INFO> decodeIndex(const unsigned char* bytes, std::size_t length);

    // Writes the 9-byte block header into `bytes`; false (nothing written) when
    // `capacity` is smaller.
    static bool encodeBlockHead(
        const RECORD_FILE_BLOCK_HEAD& block, unsigned char* bytes, std::size_t capacity);
    // The block header from the first 9 of `length` bytes.
    static std::optional<RECORD_FILE_BLOCK_HEAD> decodeBlockHead(
        const unsigned char* bytes, std::size_t length);
    // A block as the writer makes it: a known frame type and a payload of at
    // least one byte that lies within the `payloadRoom` bytes behind its header.
    static bool isWholeBlock(const RECORD_FILE_BLOCK_HEAD& block, std::uint64_t payloadRoom);

    // Stores `name` as UTF-8 cut at the last whole character within 199 bytes,
    // zero-terminated, the rest of the field zero.
    static void setChannelName(RECORD_FILE_HEAD_INFO& head, const QString& name);
    // The name up to its zero byte, never beyond the field.
    static QString channelName(const RECORD_FILE_HEAD_INFO& head);

    // The longest prefix of `utf8` within `maxBytes` that ends on a whole character.
    static QByteArray cutUtf8(const QByteArray& utf8, qsizetype maxBytes);
};
