/*
 * Fills one fixed area from the front, by copying or by counting bytes already placed at tail().
 */
#include "libplay/recording/VideoBuffer.h"

#include <cstring>

VideoBuffer::VideoBuffer(std::uint64_t size)
    : m_capacity(size)
    , m_bytes(size > 0 ? std::make_unique<unsigned char[]>(size) : nullptr)
{
}

bool VideoBuffer::appendBytes(const void* bytes, std::uint64_t length)
{
    if (!bytes || !m_bytes || length == 0 || length >= kMaxAppendLength)
        return false;
    // The subtraction cannot wrap because m_length never exceeds m_capacity; with 90 of 100 bytes
    // used, 10 fit and 11 are refused.
    if (length > m_capacity - m_length)
        return false;
    std::memcpy(m_bytes.get() + m_length, bytes, length);
    m_length += length;
    return true;
}

bool VideoBuffer::commit(std::uint64_t length)
{
    if (!m_bytes || length > freeSpace())
        return false;
    m_length += length;
    return true;
}

void VideoBuffer::clear()
{
    m_length = 0;
    m_full = false;
}
