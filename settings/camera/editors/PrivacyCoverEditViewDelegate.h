#pragma once

// Optional receiver of the rectangle editing view's selection changes.

#include "platform/foundation/NotificationCenter.h"

class PrivacyCoverEditViewDelegate {
public:
    virtual ~PrivacyCoverEditViewDelegate() = default;
    // `notification` is named "selected area did change"; its object is the view.
    virtual void selectedAreaDidChange(const Notification& notification) = 0;
};
