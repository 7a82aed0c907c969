#pragma once

// Turns the records of the recording file format into their little-endian bytes
// and back. Decoding never reads beyond the bytes it is given.

#include "libplay/recording/file/RecordFileFormat.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class RecordFileLayout {
public:
    static QByteArray encodeHead(const RECORD_FILE_HEAD_INFO& head);
    static RECORD_FILE_HEAD_INFO decodeHead(const unsigned char* bytes); // kRecordFileHeadSize bytes

    static QByteArray encodeIndex(const RECORD_FILE_INDEX_INFO& index);
    static RECORD_FILE_INDEX_INFO decodeIndex(const unsigned char* bytes); // kRecordFileIndexSize bytes

    static void encodeBlockHead(const RECORD_FILE_BLOCK_HEAD& block, unsigned char* bytes); // 9 bytes
    static RECORD_FILE_BLOCK_HEAD decodeBlockHead(const unsigned char* bytes); // 9 bytes

    // Stores `name` as UTF-8 cut at the last whole character within 199 bytes,
    // zero-terminated, the rest of the field zero.
    static void setChannelName(RECORD_FILE_HEAD_INFO& head, const QString& name);
    // The name up to its zero byte, never beyond the field.
    static QString channelName(const RECORD_FILE_HEAD_INFO& head);

    // The longest prefix of `utf8` within `maxBytes` that ends on a whole character.
    static QByteArray cutUtf8(const QByteArray& utf8, qsizetype maxBytes);
};
