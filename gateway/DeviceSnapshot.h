#pragma once

// The fields of a CDevice that the gateway needs, copied when a call arrives, so that work queued on
// a device's queue never reaches back into the caller's record.

#include "sdk/include/TarvexNetSDK.h"

#include <QString>

#include <vector>

class CDevice;

struct DeviceSnapshot {
    DeviceSnapshot() = default;
    explicit DeviceSnapshot(const CDevice& device);

    // Fills a zeroed login record (texts as UTF-8). False, with the record unusable, when a text does
    // not fit its field with its terminator.
    bool fillLoginParam(LoginParam& param, bool eventThread) const;

    int uniqueId = -1;
    int type = 0;
    QString ip;
    int port = 0;
    QString userName;
    QString userPsw;
    QString macAddress;
    QString serialNumber;
    int channelCount = 0;
    // Channel uniqueIds by channel index (the channels' logic ids), at least channelCount of them (at
    // most 32); -1 where the device has no channel record.
    std::vector<int> channelIds;
};
