#pragma once

// The simulated camera and recorder that the simulator's fuzz target talks to
// and that the seed program's capture runs against: a PTZ camera with an SD
// card and talk-back, and a recorder with four bound channels, both with the
// factory account "admin" without a password.

#include "devsim/model/DeviceProfile.h"

#include <string>

namespace kovfuzz {

inline kov::devsim::DeviceProfile simulatedCamera()
{
    kov::devsim::DeviceProfile p;
    p.kind = kov::devsim::DeviceKind::Camera;
    p.modelName = "IPC-FZ";
    p.name = "Door";
    p.mac = "0012FF00AA01";
    p.serial = "KOVFUZZCAM01";
    p.capabilities.panTilt = true;
    p.capabilities.zoom = true;
    p.capabilities.sd = true;
    p.capabilities.talk = true;
    return p;
}

inline kov::devsim::DeviceProfile simulatedRecorder()
{
    kov::devsim::DeviceProfile p;
    p.kind = kov::devsim::DeviceKind::Recorder;
    p.modelName = "NVR-FZ";
    p.name = "Yard";
    p.mac = "0012FF00AA02";
    p.serial = "KOVFUZZNVR01";
    p.channelCount = 4;
    for (int i = 0; i < p.channelCount; ++i) {
        kov::devsim::ChannelProfile channel;
        channel.index = i;
        channel.enabled = true;
        channel.connected = true;
        channel.name = "Cam " + std::to_string(i + 1);
        channel.cameraAddress = "127.0.0." + std::to_string(10 + i);
        channel.capabilities.panTilt = true;
        p.channels.push_back(channel);
    }
    return p;
}

} // namespace kovfuzz
