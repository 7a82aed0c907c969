#pragma once

// Reads a recording file block by block and seeks in it by date. Files are
// outside input: the header's Size and Count, the file length and every block
// length are checked before anything is read, and a bad block reads as the
// end of the file. The reader's position is where the next read is made: the
// start of a block, or where the readable blocks end; only a block read whole
// moves it. No lock: one reader belongs to one thread.

#include "libplay/recording/file/RecordFileFormat.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>

class Channel;

class VideoFileReader {
public:
    explicit VideoFileReader(const QString& path = {});
    ~VideoFileReader();

    VideoFileReader(const VideoFileReader&) = delete;
    VideoFileReader& operator=(const VideoFileReader&) = delete;

    // Opens the file and reads its header and index; true when it is open.
    // A file shorter than header and index, or whose Size is not 3600 or whose
    // Count lies outside 0..3600, is not opened.
    bool open();
    void close();
    bool isOpen() const;

    QDateTime begin() const; // StartTime; invalid while not open
    QDateTime end() const; // EndTime; invalid while not open
    int type() const; // RecordType; 0 while not open
    int channelId() const; // ChannelID; 0 while not open
    QString channelName() const; // ChannelName; empty while not open
    // A new channel with ChannelID and ChannelName, the other fields at their
    // defaults and no device; none while not open.
    std::shared_ptr<Channel> channel() const;

    // Places the reader at the first block at or after `date` (an invalid date:
    // the first block); past the last block, at the end. Index entries that do
    // not start a whole block, or from which the blocks break off before that
    // block, are passed over for the entry before them.
    void seekWithDate(const QDateTime& date);

    // The next block's payload into `buffer`: its length, or 0 at the end of the
    // file, for a bad block or a block larger than `size` (the reader then stays
    // in front of that block). `time` is the block's moment in seconds since 1970.
    std::uint64_t read(void* buffer, std::uint64_t size, int* type, double* time);

    // The next block whole (9-byte header and payload): its length or 0.
    std::uint64_t read(void* buffer, std::uint64_t size);

    // Offset of the block the next read returns (or of the end); 0 while not open.
    std::uint64_t position() const;

    QString path() const;
    void setPath(const QString& path);

private:
    // Exactly `length` bytes at `offset`, or false.
    bool readAt(std::uint64_t offset, void* out, std::uint64_t length);
    // The header of the whole block at `offset`, or false; the position stays.
    bool blockAt(std::uint64_t offset, RECORD_FILE_BLOCK_HEAD* block);
    // Walks the blocks from `offset` to the first one at or after `target` (ms
    // after the base): its offset, or the end of the last block when every block
    // is earlier. False when the blocks break off before the end of the file, or
    // when the block at `offset` (other than the first of the file) is already
    // beyond the target. Also false, `found` where it stands, when it comes to a
    // block before the target at `stop`, or has passed over `budget` blocks
    // (counted down).
    bool walkTo(std::uint64_t offset, std::uint32_t target, std::uint64_t stop, std::uint64_t* budget,
        std::uint64_t* found);

    static constexpr std::uint64_t kUnknownOffset = UINT64_MAX;

    QString m_path;
    std::FILE* m_file = nullptr;
    // Where the stream stands after the last read through readAt(); unknown after a failure.
    std::uint64_t m_streamOffset = kUnknownOffset;
    std::uint64_t m_fileLength = 0;
    std::uint64_t m_position = 0;
    std::uint32_t m_base = 0;
    double m_startSeconds = 0.0;
    RECORD_FILE_HEAD_INFO m_head;
    RECORD_FILE_INDEX_INFO m_index;
};
