#pragma once

// Plays a sound file (WAV) once, in the background, without blocking the caller.

#include <QString>

class SoundPlayer {
public:
    // False when the file cannot be read or no sound output is available.
    static bool play(const QString& path);
};
