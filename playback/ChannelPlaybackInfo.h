#pragma once

// What the local playback screen knows of one database channel while it plays:
// the view id of the grid cell it is shown in, -1 when none.
struct ChannelPlaybackInfo {
    int port = -1;
};
