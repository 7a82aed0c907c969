#pragma once

// A notice to the user outside the window (a freedesktop notification over
// D-Bus where a notification service runs; otherwise a line on standard error).

#include <QString>

class DesktopNotice {
public:
    // Returns true when a notification service took the notice.
    static bool show(const QString& title, const QString& text);
};
