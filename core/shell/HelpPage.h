#pragma once

// The help page ("TarvexKOV.htm", compiled into the program) as a file the
// desktop's browser can open: written out to the user's cache folder when asked.
// Main thread.

#include <QUrl>

class HelpPage {
public:
    // The page's file URL; invalid when it cannot be written.
    static QUrl fileUrl();
};
