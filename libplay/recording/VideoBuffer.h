#pragma once

// A fixed-size area that a channel recorder fills with packed blocks (block
// header plus frame) until the next frame does not fit; it is then written out
// whole to every active kind's file. Used under its recorder's lock only.

#include <QDateTime>

#include <cstdint>
#include <memory>

class VideoBuffer {
public:
    // Appends of this size or more are refused whatever the capacity.
    static constexpr std::uint64_t kMaxAppendLength = 5242880;

    explicit VideoBuffer(std::uint64_t size); // size 0: no area at all
    VideoBuffer(const VideoBuffer&) = delete;
    VideoBuffer& operator=(const VideoBuffer&) = delete;

    // Copies the bytes behind the used part when they fit; otherwise nothing.
    // Only present bytes of 1 to kMaxAppendLength - 1 bytes are taken.
    bool appendBytes(const void* bytes, std::uint64_t length);

    // The free part behind the used one, for filling in place; commit() then
    // counts the bytes written there (at most the free part).
    unsigned char* tail() { return m_bytes ? m_bytes.get() + m_length : nullptr; }
    std::uint64_t freeSpace() const { return m_capacity - m_length; }
    bool commit(std::uint64_t length);

    // Empties the buffer and takes away its full mark; the dates stay. The old
    // content is never read again (length bounds every read), so it is not zeroed.
    void clear();

    std::uint64_t capacity() const { return m_capacity; }
    std::uint64_t length() const { return m_length; }
    const unsigned char* bytes() const { return m_bytes.get(); }
    std::int64_t idx() const { return m_idx; }
    void setIdx(std::int64_t idx) { m_idx = idx; }
    bool isEmpty() const { return m_length == 0; }
    bool isFull() const { return m_full; }
    void setFull(bool full) { m_full = full; }

    // Moments, in milliseconds since 1970, at which the first and the last frame
    // now in the buffer were packed.
    qint64 beginMSecs() const { return m_begin; }
    qint64 endMSecs() const { return m_end; }
    void setBeginMSecs(qint64 ms) { m_begin = ms; }
    void setEndMSecs(qint64 ms) { m_end = ms; }
    QDateTime beginDate() const { return QDateTime::fromMSecsSinceEpoch(m_begin); }
    QDateTime endDate() const { return QDateTime::fromMSecsSinceEpoch(m_end); }

private:
    std::uint64_t m_capacity = 0;
    std::uint64_t m_length = 0;
    std::unique_ptr<unsigned char[]> m_bytes;
    std::int64_t m_idx = 0;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    bool m_full = false;
};
