#pragma once

// The two group sheets as the live view makes them: each registered in
// GroupEditorSheetRegistry under its class name, wrapping the sheet itself (the
// sheet stays the one place of its behaviour; this only answers the interface).
// Main thread.

class GroupEditorSheets {
public:
    static void registerClasses();
};
