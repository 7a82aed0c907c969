#pragma once

// The administration area's classes in the class registries: the preferences window with its
// scenes, the operation-log viewer the shell opens by class name, and the two group sheets the
// live view makes by class name. The program calls it once at
// start-up, before the shell opens any window. Main thread.
class AdminClasses {
public:
    static void registerClasses();
};
