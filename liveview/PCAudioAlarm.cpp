/*
 * Copies an alarm record out of a raw notice payload and decides from its mask and channel whether
 * it sounds.
 */
#include "liveview/PCAudioAlarm.h"

#include <cstring>

std::optional<PCAudioAlarmParam> PCAudioAlarm::paramFromPayload(const QByteArray& payload)
{
    if (payload.size() < qsizetype(sizeof(PCAudioAlarmParam)))
        return std::nullopt;
    PCAudioAlarmParam param;
    std::memcpy(&param, payload.constData(), sizeof param);
    return param;
}

bool PCAudioAlarm::soundsAlarm(const PCAudioAlarmParam& param)
{
    if (param.channel == 0)
        return param.alarmMask != 0;
    if (param.channel > kMaskChannels)
        return false;
    // Channel 3 tests bit 2, so mask 0x04 gives true.
    return (param.alarmMask >> (param.channel - 1)) & 1;
}
