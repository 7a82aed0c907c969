#pragma once

// The channel an area or mask editor shows: the device's channel at index `chn`, or no
// channel (a black picture) when the index lies outside the device's channel list.
// Main thread.

#include "core/model/CDevice.h"

#include <cstdint>
#include <memory>

class EditorChannel {
public:
    static constexpr std::int64_t kNoChannel = -1;

    static std::int64_t idAt(const std::shared_ptr<CDevice>& device, int chn)
    {
        if (!device || chn < 0 || chn >= device->children.size() || !device->children.at(chn))
            return kNoChannel;
        return device->children.at(chn)->uniqueId;
    }
};
