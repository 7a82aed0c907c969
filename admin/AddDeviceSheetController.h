#pragma once

// The add-device sheet. Its class-level part stores a device for every way a
// device comes in: the sheet itself and the automatic network search.

#include <memory>

class CDevice;

class AddDeviceSheetController {
public:
    // Stores a new device with its channels, each channel's recording and alarm
    // plans and its alarm link, all or nothing. On success the device has its id
    // and its channels as children; on failure nothing is stored and the device is
    // as it was. Any thread (the database serialises its callers).
    static bool insertDevice(const std::shared_ptr<CDevice>& device);
};
