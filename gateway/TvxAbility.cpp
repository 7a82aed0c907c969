/*
 * Turns two differently laid out library records, a camera's product record and a recorder
 * channel's ability record, into one set of int flags, so that later code need not know which kind
 * of device they came from.
 */
#include "gateway/TvxAbility.h"

// Most fields are copied as they are. The LED flag is one entry of extFlags, and focusFlag is the
// masked bit of lensFlags[1], which keeps the mask's value: test it against 0, not for equality
// with 1.
TvxAbility::TvxAbility(const ProductAllInfo& info)
    : model(info.model)
    , wifiType(info.wifiType)
    , sdFlag(info.sdFlag)
    , outdoorFlag(info.outdoorFlag)
    , ptFlag(info.ptFlag)
    , zoomFlag(info.zoomFlag)
    , rs485Flag(info.rs485Flag)
    , ioAlarmFlag(info.ioAlarmFlag)
    , onvifFlag(info.onvifFlag)
    , p2pFlag(info.p2pFlag)
    , wpsFlag(info.wpsFlag)
    , audioFlag(info.audioFlag)
    , talkFlag(info.talkFlag)
    , sensorType(info.sensorType)
    , isEnableLedOnOff(info.extFlags[PRODUCT_EXT_STATUS_LED_INDEX])
    , focusFlag(info.lensFlags[1] & PRODUCT_LENS_FOCUS)
{
}

// The record's fields are unsigned; the flags are read as the ints the panes compare.
TvxAbility::TvxAbility(const NvrChannelAbility& ability)
    : model(static_cast<int>(ability.model))
    , wifiType(static_cast<int>(ability.wifiType))
    , sdFlag(static_cast<int>(ability.sdFlag))
    , outdoorFlag(static_cast<int>(ability.outdoorFlag))
    , ptFlag(static_cast<int>(ability.ptFlag))
    , zoomFlag(static_cast<int>(ability.zoomFlag))
    , rs485Flag(static_cast<int>(ability.rs485Flag))
    , ioAlarmFlag(static_cast<int>(ability.ioAlarmFlag))
    , onvifFlag(static_cast<int>(ability.onvifFlag))
    , p2pFlag(static_cast<int>(ability.p2pFlag))
    , wpsFlag(static_cast<int>(ability.wpsFlag))
    , audioFlag(static_cast<int>(ability.audioFlag))
    , talkFlag(static_cast<int>(ability.talkFlag))
    , sensorType(static_cast<int>(ability.sensorType))
{
}
