#pragma once

// Capability flags of one camera or of one recorder channel: which settings panes, PTZ controls,
// talk button and SD-card features the device offers. A plain value; copies carry every field.

#include "sdk/include/TarvexNetSDK.h"

class TvxAbility {
public:
    TvxAbility() = default;
    // From a camera's product record (NET_CFG_PRODUCT_ALL_INFO).
    explicit TvxAbility(const ProductAllInfo& info);
    // From a recorder channel's capability event; isEnableLedOnOff and focusFlag stay 0.
    explicit TvxAbility(const NvrChannelAbility& ability);

    static TvxAbility initWithProductAllInfo(const ProductAllInfo& info) { return TvxAbility(info); }
    static TvxAbility initWithNvrAbility(const NvrChannelAbility& ability) { return TvxAbility(ability); }

    bool operator==(const TvxAbility&) const = default;

    int model = 0;
    int wifiType = 0;
    int sdFlag = 0;
    int outdoorFlag = 0;
    int ptFlag = 0;
    int zoomFlag = 0;
    int rs485Flag = 0;
    int ioAlarmFlag = 0;
    int onvifFlag = 0;
    int p2pFlag = 0;
    int wpsFlag = 0;
    int audioFlag = 0;
    int talkFlag = 0;
    int sensorType = 0;
    int isEnableLedOnOff = 0;
    int focusFlag = 0;
};
