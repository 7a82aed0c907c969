#pragma once

// The recorder playback screen's state of one channel of its tree: whether the
// channel is ticked for the next search, and the grid cell that shows it while
// it plays. A plain value, main thread.

struct NvrPbChannelState {
    bool isOlvChecked() const { return olvChecked; }

    bool olvChecked = false;
    int viewId = -1; // -1: no cell
};
