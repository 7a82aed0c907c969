#pragma once

// What the live view keeps of one device at run time: whether it is online
// (its tree icon follows it). Never archived. Main thread.
class DeviceState {
public:
    bool isOnline() const { return online; }
    bool isConnecting() const { return connecting; }

    bool online = false;
    bool connecting = false; // kept for the record; nothing sets it
};
