#pragma once

// Byte layout of the system's recording files (.kov): a 286-byte header, a
// 3,600-entry index and then the media blocks, all little-endian, without gaps.
// Stored files depend on every value here: bump kRecordFileVersion for any change.

#include <array>
#include <cstddef>
#include <cstdint>

// Format version written into every file.
inline constexpr std::int32_t kRecordFileVersion = 0x10000;

inline constexpr std::size_t kRecordFileHeadSize = 286;
inline constexpr std::int32_t RECORD_FILE_INDEX_LEN = 3600;
inline constexpr std::size_t kRecordFileIndexEntrySize = 8;
inline constexpr std::size_t kRecordFileIndexSize
    = 8 + RECORD_FILE_INDEX_LEN * kRecordFileIndexEntrySize; // 28,808
inline constexpr std::size_t kRecordFileIndexOffset = kRecordFileHeadSize; // 286
inline constexpr std::size_t kRecordFileDataOffset = kRecordFileHeadSize + kRecordFileIndexSize; // 29,094
inline constexpr std::size_t kRecordFileBlockHeadSize = 9;

inline constexpr std::size_t kRecordFileIPSize = 20;
inline constexpr std::size_t kRecordFileChannelNameSize = 200;

// Frame type of a block (and of the frames the local-file player delivers).
enum FileFrameType : int {
    FILE_FRAME_AUDIO = 0, // PCM audio as the device sent it
    FILE_FRAME_VIDEO = 1, // H.264 in Annex B form (4-byte start codes)
};

// Recording kind of a file: header RecordType, the file name's first number and
// the index of the channel recorder's writer. The RecordTypeMask bit of kind n is 1 << n.
enum RecordFileType : int {
    RecordFileScheduled = 0,
    RecordFileManual = 1,
    RecordFileAlarm = 2,
};

// File header (offset 0, 286 bytes).
struct RECORD_FILE_HEAD_INFO {
    std::int32_t Ver = 0;
    std::int32_t Len = 0; // file length, final only in a closed file
    std::int8_t RecordType = 0;
    std::int8_t EncodeType = 0;
    std::int32_t ChannelID = 0;
    double StartTime = 0.0; // OLE automation date, final only in a closed file
    double EndTime = 0.0; // OLE automation date, final only in a closed file
    double fps = 0.0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t BitsPerSample = 0;
    std::uint32_t Channel = 0;
    std::uint32_t UnUse1 = 0;
    std::uint32_t UnUse2 = 0;
    std::uint32_t UnUse3 = 0;
    std::uint32_t UnUse4 = 0;
    std::array<char, kRecordFileIPSize> IP {};
    std::array<char, kRecordFileChannelNameSize> ChannelName {}; // UTF-8, zero-terminated
};

// One index entry: where the blocks of one appended buffer begin.
struct RECORD_FILE_INDEX_DATA {
    std::uint32_t TimeOffset = 0; // ms since boot of the buffer's begin, modulo 2^32
    std::uint32_t FileOffset = 0; // offset of the buffer's first block
};

// The index (offset 286, 28,808 bytes).
struct RECORD_FILE_INDEX_INFO {
    std::int32_t Size = RECORD_FILE_INDEX_LEN;
    std::int32_t Count = 0;
    std::array<RECORD_FILE_INDEX_DATA, RECORD_FILE_INDEX_LEN> Index {};
};

// Header in front of every block's payload (9 bytes).
struct RECORD_FILE_BLOCK_HEAD {
    std::int8_t DataType = 0; // FileFrameType
    std::uint32_t TimeStamp = 0; // ms since boot when the frame was packed, modulo 2^32
    std::int32_t DataLen = 0; // payload length, above 0
};
