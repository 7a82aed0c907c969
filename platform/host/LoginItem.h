#pragma once

// Start at login, through an XDG autostart entry ("kov.desktop" in Paths::autostart()).

#include <QString>

class LoginItem {
public:
    // Writes or removes the autostart entry; false when the file cannot be written or removed.
    static bool setEnabled(bool enabled, const QString& executable = QString());
    static bool isEnabled();
};
