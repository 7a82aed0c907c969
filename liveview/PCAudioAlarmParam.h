#pragma once

// The payload of a camera's PC-audio alarm notice: five bytes, of which byte 2
// is the alarm mask (bit n = channel n + 1) and byte 4 the channel counted from
// 1 (0 = any). Plain value; any thread.

#include <QByteArray>

#include <cstdint>
#include <optional>

struct PCAudioAlarmParam {
    static constexpr int kSize = 5;
    // The highest channel a mask byte can name.
    static constexpr int kMaskChannels = 8;

    std::uint8_t bytes[kSize] = {};

    // The first five bytes of a payload; none for a shorter one.
    static std::optional<PCAudioAlarmParam> fromPayload(const QByteArray& payload);

    std::uint8_t alarmMask() const { return bytes[2]; }
    std::uint8_t channel() const { return bytes[4]; }
    // Channel 0: any alarm bit; channel 1..8: that channel's bit; a higher
    // channel lies outside the mask and never sounds.
    bool soundsAlarm() const;
};
