/*
 * Turns a notice payload into five stored bytes and takes the alarm decision from them.
 */
#include "liveview/PCAudioAlarmParam.h"

#include <cstring>

std::optional<PCAudioAlarmParam> PCAudioAlarmParam::fromPayload(const QByteArray& payload)
{
    if (payload.size() < kSize)
        return std::nullopt;
    PCAudioAlarmParam param;
    std::memcpy(param.bytes, payload.constData(), kSize);
    return param;
}

bool PCAudioAlarmParam::soundsAlarm() const
{
    if (channel() == 0)
        return alarmMask() != 0;
    // Channels from 33 up would otherwise shift a 32-bit int out of range.
    if (channel() > kMaskChannels)
        return false;
    return (alarmMask() >> (channel() - 1)) & 1;
}
