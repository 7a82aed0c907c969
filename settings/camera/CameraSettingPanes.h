#pragma once

// The camera settings panes of this area, registered by class name in the one pane
// registry, so that the settings sheet makes them from the "IPC_Cfg" pane list. main
// calls registerClasses() once, before the first window; tests call it too.

class CameraSettingPanes {
public:
    static void registerClasses();
};
