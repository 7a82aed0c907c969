#pragma once

// The administration area's classes in the class registries: the preferences window with its
// scenes, and the operation-log viewer the shell opens by class name. The program calls it once at
// start-up, before the shell opens any window. Main thread.
class AdminClasses {
public:
    static void registerClasses();
};
