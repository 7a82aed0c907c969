#pragma once

// The receiver of a click on a home-scene item (the home scene). Main thread.

class QObject;
class YRCVPrototype;

class YRCVPrototypeDelegate {
public:
    virtual ~YRCVPrototypeDelegate() = default;

    // The item's button was clicked; `notification` is always null.
    virtual void cvPrototypeDidClickedNotification(YRCVPrototype* item, QObject* notification) = 0;
};
