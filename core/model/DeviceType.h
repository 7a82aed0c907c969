#pragma once

// Kind of a stored device, as kept in the type column of t_device and in CDevice::type.
enum DeviceType : int {
    DeviceTypeIPC = 0, // camera
    DeviceTypeNVR = 1, // recorder
};
