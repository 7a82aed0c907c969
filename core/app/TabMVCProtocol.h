#pragma once

// A tab controller of the main window (live view, local playback, recorder
// playback). The shell makes it by class name (ClassRegistry<TabMVCProtocol>)
// when its tab is first shown, parents its view into the window while the tab is
// shown, and releases it by the tab's rule. Main thread.
//
// The controller owns its view and deletes it when it is destroyed; the shell
// takes the view out of the window before it releases the controller.

class QObject;
class QWidget;

class TabMVCProtocol {
public:
    virtual ~TabMVCProtocol() = default;

    // The tab's content, made with the controller; never null.
    virtual QWidget* view() = 0;

    // Asked before the tab is left, with `*stop` false: setting it true keeps the
    // tab (the tab shows its own alert). The sender is always null.
    virtual void willTab(QObject* sender, bool* stop)
    {
        (void)sender;
        (void)stop;
    }

    // Sent when the recorder playback tab is left, before its controller is released.
    virtual void uninit() { }

    // Sent to the live view at termination while a user is logged in: it saves its
    // layout and preview state.
    virtual void archive() { }
};
