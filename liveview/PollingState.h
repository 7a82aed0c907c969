#pragma once

// A polling group's state in the live view: the cell it runs on, which of its
// entries is on show and the pending step timer. The group it was started with
// stays here (its entries as loaded then), so it can be stopped even after it
// left the tree. Main thread.

#include "liveview/PreviewObjState.h"

#include <memory>

class Group;
class LiveViewTimer;

class PollingState : public PreviewObjState {
public:
    static const QString kClassName;

    QString className() const override { return kClassName; }

    int sequenceNum = -1; // the entry on show; -1 before the first step
    std::shared_ptr<LiveViewTimer> timer; // the pending step
    std::shared_ptr<Group> group; // the group as started, with its entries
};
