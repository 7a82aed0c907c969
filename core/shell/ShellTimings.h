#pragma once

// The intervals and delays of the shell: the program's values by default; tests
// shorten them.

#include <chrono>

struct ShellTimings {
    std::chrono::milliseconds resourceInterval { 1000 }; // status bar: processor load and disk usage
    std::chrono::milliseconds recordScanInterval { 10000 }; // recording plans and loop recording
    std::chrono::milliseconds searchInterval { 10000 }; // automatic device search
    std::chrono::milliseconds mainWindowDelay { 1000 }; // from the first login to the main window
    std::chrono::milliseconds autoLoginDelay { 1000 }; // from the start-up panel to its automatic login
    std::chrono::milliseconds tabFade { 250 }; // the cross-fade of a tab switch
    std::chrono::milliseconds slowTabFade { 1000 }; // the same with Shift held
    std::chrono::milliseconds statusNote { 5000 }; // how long a note stays in the status bar
};
