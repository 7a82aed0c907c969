#pragma once

// Told of a PTZButton's press and of its release. Both members are optional. Main thread.

class PTZButton;

class PTZButtonDelegate {
public:
    virtual ~PTZButtonDelegate() = default;
    virtual void ptzButtonDown(PTZButton* button) { (void)button; }
    virtual void ptzButtonUp(PTZButton* button) { (void)button; }
};
