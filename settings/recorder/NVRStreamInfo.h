#pragma once

// What the recorder encoding pane knows of one stream of the channel it shows: three
// parallel lists by supported resolution (titles, the bit-rate title of each one's
// maximum, each one's maximum frame rate) and the current values the stream read
// (NVR_CFG_STREAM_PARAM) answered. A plain value, made on the request's thread and
// handed to the main thread by copy.

#include <QString>
#include <QStringList>

#include <vector>

class NVRStreamInfo {
public:
    // Empty lists, every number 0.
    void myInit() { *this = NVRStreamInfo(); }
    void clean() { }

    QStringList& getResolutionArray() { return m_resolutions; }
    const QStringList& getResolutionArray() const { return m_resolutions; }
    QStringList& getBitRateArray() { return m_bitRates; }
    const QStringList& getBitRateArray() const { return m_bitRates; }
    // Each a whole number 1..120 (a maximum the recorder gave otherwise is kept as 30).
    std::vector<int>& getFrameRateArray() { return m_frameRates; }
    const std::vector<int>& getFrameRateArray() const { return m_frameRates; }

    // The current resolution's title; empty when the read gave none.
    void setCurrentResolution(const QString& title) { m_currentResolution = title; }
    QString getCurrentResolution() const { return m_currentResolution; }
    // The current values as read: bits per second, frames per second (negative: the
    // stream's rate cannot be told), GOP length, rate control.
    void setCurrentBitrate(int bitRate) { m_bitRate = bitRate; }
    int getCurrentBitRate() const { return m_bitRate; }
    void setCurrentFramerate(int frameRate) { m_frameRate = frameRate; }
    int getCurrentFrameRate() const { return m_frameRate; }
    void setCurrentGop(int gop) { m_gop = gop; }
    int getCurrentGop() const { return m_gop; }
    void setCurrentIsVBR(int isVbr) { m_isVbr = isVbr; }
    int getCurrentIsVBR() const { return m_isVbr; }
    // The current width and height as read (the resolution written back when the
    // operator picks none).
    void setCurrentSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    int getCurrentWidth() const { return m_width; }
    int getCurrentHeight() const { return m_height; }

private:
    QStringList m_resolutions;
    QStringList m_bitRates;
    std::vector<int> m_frameRates;
    QString m_currentResolution;
    int m_bitRate = 0;
    int m_frameRate = 0;
    int m_gop = 0;
    int m_isVbr = 0;
    int m_width = 0;
    int m_height = 0;
};
