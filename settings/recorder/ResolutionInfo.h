#pragma once

// One resolution a recorder lists in its stream reply: the title shown ("1920X1080")
// and its pixel count, by which the list is sorted. A plain value.

#include <QString>

#include <cstdint>

class ResolutionInfo {
public:
    void setStringResolution(const QString& title) { m_resolution = title; }
    QString getStringResolution() const { return m_resolution; }
    // Width times height, 64-bit: two sides of the recorder's range never overflow it.
    void setIntResolution(std::uint64_t pixels) { m_uResolution = pixels; }
    std::uint64_t getIntResolution() const { return m_uResolution; }

private:
    QString m_resolution;
    std::uint64_t m_uResolution = 0;
};
