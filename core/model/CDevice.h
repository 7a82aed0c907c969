#pragma once

#include "core/model/DeviceType.h"
#include "core/model/TreeNode.h"

#include <memory>

class Group;

// One stored device (a row of t_device); its children are its Channel objects once they are read.
// The group it sits in is a weak back-reference: whoever holds the group keeps it alive.
class CDevice : public TreeNode {
public:
    CDevice() = default;
    CDevice(int uniqueId, const QString& name, DeviceType type, const QString& ip, int port,
        const QString& userName, const QString& userPsw, int rtspPort, const QString& macAddress,
        const QString& serialNumber, int decoderType, int channelCount, const std::shared_ptr<Group>& group);

    // A new device with the same fields and copies of its channels (each pointing back to the copy), for
    // work that reads the record on another thread while its owner may change the original.
    std::shared_ptr<CDevice> copy() const;

    bool isOnline() const { return online; }
    void setOnline(bool value) { online = value; }

    DeviceType type = DeviceTypeIPC;
    QString ip; // address or host name; empty when reached by serial number
    int port = 0; // web port, used for the login
    QString userName;
    QString userPsw; // in clear; the database protects it at rest
    int rtspPort = 0; // stored only
    QString macAddress; // recognises a device found by a network search as already added
    QString serialNumber; // P2P identifier; empty when reached by address and port
    int decoderType = 0; // stored, always 0
    int channelCount = 0;
    std::weak_ptr<Group> group;
    bool online = false; // run-time state, never stored
};
