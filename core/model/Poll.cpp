/*
 * Builds a polling entry, a node with an empty name that refers to its channel by id.
 */
#include "core/model/Poll.h"

#include "core/model/Group.h"

Poll::Poll(int uniqueId, const std::shared_ptr<Group>& group, int channelId, int waitSec, int sequenceNum)
    : TreeNode(uniqueId, QString())
    , group(group)
    , channelId(channelId)
    , waitSec(waitSec)
    , sequenceNum(sequenceNum)
{
}
