#pragma once

// The connection state a video cell shows, set by the screen that owns the grid
// and by the cell's own connection notices. Any other value is kept like
// VideoStatePlaying, with an empty state text.
enum VideoState : unsigned long long {
    VideoStateNoVideo = 0,
    VideoStateConnecting = 1,
    VideoStatePlaying = 2,
    VideoStateConnectFailed = 3,
    VideoStateLostConnection = 4,
};
