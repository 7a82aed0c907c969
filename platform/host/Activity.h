#pragma once

// A long-running, latency-critical activity (the desktop is asked not to idle
// the process). A no-op where the desktop offers no such request.

#include <QString>

class Activity {
public:
    static void begin(const QString& reason);
    static void end();
};
