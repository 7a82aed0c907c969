#pragma once

// The host of the preference scenes (the preferences window): a scene asks it to go
// forward to another scene or back to the scene before it. Main thread.

class YRPreferenceViewController;

class YRPreferenceViewControllerDelegate {
public:
    virtual ~YRPreferenceViewControllerDelegate() = default;

    // `from` goes forward to `to` (to is shown; from stays behind it).
    virtual void preferencePanelWillForwardToPanel(
        YRPreferenceViewController* from, YRPreferenceViewController* to)
        = 0;
    // `from` (Done or Cancel) goes back to `to`, its back scene; `to` may be null.
    virtual void preferencePanelWillBackToPanel(
        YRPreferenceViewController* from, YRPreferenceViewController* to)
        = 0;
};
