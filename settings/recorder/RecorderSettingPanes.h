#pragma once

// The recorder settings panes of this area, registered by class name in the one pane
// registry, so that the settings sheet makes them from the "NVR_Cfg" pane list. main
// calls registerClasses() once, before the first window; tests call it too.

class RecorderSettingPanes {
public:
    static void registerClasses();
};
