#pragma once

// The folders of this platform that the system uses. Each follows the XDG
// variable named, falling back to the usual folder under $HOME, so that tests
// redirect everything by pointing HOME (or the variables) at a temporary folder.
// Values are read at each call; nothing is cached.

#include <QString>

class Paths {
public:
    static QString home(); // $HOME
    static QString applicationSupport(); // $XDG_DATA_HOME/kov (~/.local/share/kov)
    static QString logs(); // $XDG_STATE_HOME/kov (~/.local/state/kov)
    static QString configuration(); // $XDG_CONFIG_HOME/kov (~/.config/kov)
    static QString pictures(); // $XDG_PICTURES_DIR, else ~/Pictures
    static QString movies(); // $XDG_VIDEOS_DIR, else ~/Videos
    static QString autostart(); // $XDG_CONFIG_HOME/autostart

    // Makes the folder and its parents; false when it cannot be made.
    static bool ensureFolder(const QString& path);
};
