#pragma once

#include "core/model/TreeNode.h"

#include <memory>

class Group;

// One entry of a polling group (a row of t_poll): which channel it shows and for how long. Entries
// are kept in their group's children; the group is a weak back-reference.
class Poll : public TreeNode {
public:
    Poll() = default;
    Poll(int uniqueId, const std::shared_ptr<Group>& group, int channelId, int waitSec, int sequenceNum);

    std::weak_ptr<Group> group;
    int channelId = -1;
    int waitSec = 0; // dwell time in seconds
    int sequenceNum = 0; // position within the group
};
