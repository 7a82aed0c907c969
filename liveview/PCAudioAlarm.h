#pragma once

// Reading a camera's PC-audio alarm notice: its payload is the device library's
// PCAudioAlarmParam (5 bytes; byte 2 the alarm mask, bit n = channel n + 1;
// byte 4 the channel counted from 1, 0 = any). Stateless; any thread.

#include "sdk/include/TarvexNetSDK.h"

#include <QByteArray>

#include <optional>

class PCAudioAlarm {
public:
    // The highest channel a mask byte can name.
    static constexpr int kMaskChannels = 8;

    // The record at the start of a payload; none for one shorter than the record.
    static std::optional<PCAudioAlarmParam> paramFromPayload(const QByteArray& payload);
    // Channel 0: any alarm bit; channel 1..8: that channel's bit; a higher
    // channel lies outside the mask and never sounds.
    static bool soundsAlarm(const PCAudioAlarmParam& param);
};
