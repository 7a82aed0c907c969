#pragma once

#include "core/model/TreeNode.h"

#include <memory>

class CDevice;

// One video channel of a device (a row of t_channel). Channels compare equal by uniqueId, so two
// objects read separately from the database are the same key. The device is a weak back-reference.
class Channel : public TreeNode {
public:
    Channel() = default;
    Channel(int uniqueId, const QString& name, int type, int logicId, int unused1, int unused2,
        const QString& mapX, const QString& mapY, int patrolGroupId, const std::shared_ptr<CDevice>& device);

    // A new channel with the same fields and the same device; neither image nor children.
    std::shared_ptr<Channel> copy() const;

    // Equal to any Channel (or subclass) with the same uniqueId.
    bool isEqual(const TreeNode& other) const override;
    std::size_t hash() const override;

    // The name given to channel index (0-based) of a new device: a camera's channel takes the
    // device's name, recorder channel i takes "<device name>_CH<i+1>".
    static QString defaultName(const CDevice& device, int index);

    int type = 0; // stored, always 0
    int logicId = 0; // index on the device (the SDK channel number)
    int unused1 = 0;
    int unused2 = 0;
    QString mapX;
    QString mapY;
    int patrolGroupId = -1; // group_id column; -1 for none
    std::weak_ptr<CDevice> device;
};
