#pragma once

// A recorder's disks as its disk read reports them (NVR_CFG_DISK_CONFIG): the DiskInfo
// record with the spaces as 64-bit kilobytes beside it (a disk of 4 TB or more does not
// fit the record's int32), the reading of that reply and the text of a space. Plain
// values and functions; any thread.

#include "sdk/include/TarvexNetSDK.h"
#include "settings/recorder/RecorderReply.h"

#include <QString>

#include <array>
#include <cstdint>

struct RecorderDisks {
    // The record; its int32 spaces hold the spaces below, clamped to the int32 range.
    DiskInfo info {};
    // Spaces of disks 1..3 in kilobytes.
    std::array<int64_t, NVR_DISK_MAX> totalSpace {};
    std::array<int64_t, NVR_DISK_MAX> freeSpace {};

    // Disk `row` of the list may be formatted now.
    bool formattable(int row) const
    {
        return row >= 0 && row < info.diskCnt && info.canFormat[size_t(row)] != 0;
    }
};

// The record of a disk reply: the options, then disks 1, 2, 3 up to the first whose
// "d<n>Status" is 0 or missing (that and the later ones are not listed).
RecorderDisks disksFromReply(const RecorderReply& reply);

// A space in kilobytes: from 2097152 "%.2fGB" of v / 1048576, from 2048 "%.2fMB" of
// v / 1024, else "%dKB"; a negative or unreadable value "0KB".
QString capacityString(int64_t kilobytes);

// A space element of a reply, in kilobytes: decimal digits only (blanks around allowed);
// anything else, a negative value included, reads 0.
int64_t spaceValue(const QString& text);
