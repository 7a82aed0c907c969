#pragma once

// The speed steps of recorder playback: the speed factor after a press of the
// fast, slow or backward button, and the command that sets it on the recorder.
// Forward speeds cycle 1, 4, 8, 16, 32, 1 with fast and 1, 1/2 .. 1/32, 1 with
// slow; backward cycles 4, 8, 16, 32, 1, 2, 4 ... A negative factor plays
// backward. Stateless.

#include <QString>

class NvrPlaybackSpeed {
public:
    enum class Button { Backward, Fast, Slow };

    struct Step {
        float ratio = 1; // the new factor
        int command = 0; // NVR_PB_CMD_FAST, NVR_PB_CMD_SLOW or NVR_PB_CMD_BACKWARD
        int value = 1; // its whole-number value
    };

    static Step next(float ratio, Button button);
    // ">>4x", ">>1/8x", "<<2x": the direction, then the factor.
    static QString label(float ratio);
};
