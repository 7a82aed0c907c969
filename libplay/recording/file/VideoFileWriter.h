#pragma once

// Writes the recording files of one recording kind of one channel: creates a
// placeholder file, appends buffers of packed blocks with one index entry each,
// and at close writes the final header and index and gives the file its final
// name. Driven by the channel recorder's writer thread and its stop; every
// operation holds the writer's recursive lock.

#include "libplay/recording/file/RecordFileFormat.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>

class Channel;
class VideoFileWriterDelegate;

// Result codes of the writer; errMsg() gives their texts.
enum VideoFileWriterCode : unsigned {
    VIDEO_FILE_NO_ERR = 0,
    VIDEO_FILE_BAD_POINTER = 1,
    VIDEO_FILE_NOT_CREATED = 2,
    VIDEO_FILE_BEYOND_CONSTRAINTS = 3,
    VIDEO_FILE_NULL_CHANNEL = 4,
    VIDEO_FILE_INVALID_PATH = 5,
    VIDEO_FILE_EMPTY_PATH = 6,
    VIDEO_FILE_OPEN_FAILED = 7,
    VIDEO_FILE_INVALID_END_DATE = 8,
    VIDEO_FILE_ALREADY_OPENED = 9,
    VIDEO_FILE_UNKNOWN_ERR = 10,
    VIDEO_FILE_DISK_SPACE = 11,
};

// Rotation limit of a writer's files. type: 1 by time, 2 by size, 3 both, other no limit.
struct TAG_VIDEO_FILE_CONSTRAINT {
    std::int32_t type = 1;
    std::int32_t length_max = 100; // MiB
    double time_interval_max = 900.0; // seconds
};

class VideoFileWriter {
public:
    explicit VideoFileWriter(int type);
    ~VideoFileWriter(); // closes an open file as close() does

    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    // Opens a new placeholder file in the channel's folder under `root` (the
    // recording folder joined with RECORD_ROOT_FOLDER) and writes the header and
    // the empty index. A placeholder left by an earlier run that still holds
    // blocks is first turned into a closed file (or moved aside), never emptied.
    // Without a channel: VIDEO_FILE_NULL_CHANNEL.
    unsigned createFileForChannel(const Channel* channel, const QString& root);
    unsigned createFileForChannel(int channelId, const QString& channelName, const QString& root);

    // Appends one buffer of packed blocks and one index entry. Without bytes, or
    // with an invalid begin or end date: VIDEO_FILE_BAD_POINTER. A write that
    // fails or that the delegate refuses leaves nothing of the buffer and answers
    // VIDEO_FILE_DISK_SPACE; a file that holds blocks is then closed as close()
    // does, so the next append answers VIDEO_FILE_NOT_CREATED and no file hides
    // the lost buffer inside it.
    unsigned writeFileWithBuffer(
        const void* buffer, std::uint64_t length, const QDateTime& begin, const QDateTime& end);

    // Writes the final header and index and renames the file to its final name.
    unsigned close();

    static QString errMsg(unsigned code);

    // Current position in the open file; 0 without a file.
    std::uint64_t fileSize() const;

    // Writes `count` elements of `size` bytes after the delegate consented; the
    // number of elements written.
    std::size_t fwriteWithBuffer(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream);

    TAG_VIDEO_FILE_CONSTRAINT constraint() const;
    void setConstraint(const TAG_VIDEO_FILE_CONSTRAINT& constraint);
    int type() const;
    void setType(int type);
    VideoFileWriterDelegate* delegate() const;
    void setDelegate(VideoFileWriterDelegate* delegate);
    QString path() const;
    void setPath(const QString& path);
    QDateTime beginDate() const;
    void setBeginDate(const QDateTime& date);
    QDateTime endDate() const;
    void setEndDate(const QDateTime& date);

    // The present moment and the host's boot time, replaceable for tests.
    void setClock(std::function<QDateTime()> now, std::function<QDateTime()> bootDate);

    // Full path of the open placeholder file; empty without a file.
    QString placeholderPath() const;

private:
    bool askDelegate(bool withLength, std::size_t elementSize, bool consentByDefault);
    bool writeAll(const QByteArray& bytes, bool throughDelegate);
    bool cutBackTo(std::uint64_t position);
    void dropFile();

    mutable std::recursive_mutex m_lock;
    int m_type = 0;
    TAG_VIDEO_FILE_CONSTRAINT m_constraint;
    VideoFileWriterDelegate* m_delegate = nullptr;
    QString m_path;
    QDateTime m_beginDate;
    QDateTime m_endDate;
    std::FILE* m_file = nullptr;
    RECORD_FILE_HEAD_INFO m_head;
    RECORD_FILE_INDEX_INFO m_index;
    std::function<QDateTime()> m_now;
    std::function<QDateTime()> m_bootDate;
};
