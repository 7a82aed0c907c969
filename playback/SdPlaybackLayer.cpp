/*
 * Holds one decoded picture between the thread that delivers it and the widget that draws it.
 * putData() overwrites the buffer and its sizes together under the lock; paintGL() takes the same
 * lock and runs the base class drawing, which fetches the picture through getData().
 */
#include "playback/SdPlaybackLayer.h"

#include <cstring>

SdPlaybackLayer::SdPlaybackLayer(QWidget* parent)
    : OpenGLVidGridLayer(parent)
{
}

void SdPlaybackLayer::putData(const char* data, int dataLen, int width, int height)
{
    if (!data || dataLen <= 0 || width <= 0 || height <= 0
        || int64_t(width) * int64_t(height) * 3 / 2 != int64_t(dataLen))
        return;
    // The buffer grows but does not shrink here, so after a smaller picture only its first
    // m_videoDataLen bytes are current.
    std::lock_guard lock(m_lock);
    if (m_videoData.size() < size_t(dataLen))
        m_videoData.resize(size_t(dataLen));
    std::memcpy(m_videoData.data(), data, size_t(dataLen));
    m_videoWidth = width;
    m_videoHeight = height;
    m_videoDataLen = dataLen;
}

void SdPlaybackLayer::freeData()
{
    std::lock_guard lock(m_lock);
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<char>().swap(m_videoData);
    m_videoDataLen = 0;
    m_videoWidth = 0;
    m_videoHeight = 0;
}

bool SdPlaybackLayer::getData(void** data, int* pitch, int* width, int* height)
{
    // Called from paintGL with the lock held.
    if (m_videoDataLen <= 0 || m_videoData.empty())
        return false;
    *data = m_videoData.data();
    *pitch = m_videoWidth;
    *width = m_videoWidth;
    *height = m_videoHeight;
    // The pointer handed out stays good only while paintGL() holds the lock. The mutex is not
    // recursive, so locking here would deadlock.
    return true;
}

void SdPlaybackLayer::paintGL()
{
    std::lock_guard lock(m_lock);
    OpenGLVidGridLayer::paintGL();
}

int SdPlaybackLayer::videoWidth() const
{
    std::lock_guard lock(m_lock);
    return m_videoWidth;
}

int SdPlaybackLayer::videoHeight() const
{
    std::lock_guard lock(m_lock);
    return m_videoHeight;
}

int SdPlaybackLayer::videoDataLen() const
{
    std::lock_guard lock(m_lock);
    return m_videoDataLen;
}

std::vector<char> SdPlaybackLayer::pictureBytes() const
{
    std::lock_guard lock(m_lock);
    return std::vector<char>(m_videoData.begin(), m_videoData.begin() + m_videoDataLen);
}
