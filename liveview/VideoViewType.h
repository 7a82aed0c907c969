#pragma once

// The kind of a video cell: the live view's cells, or the pictures-only cells of
// the playback screens.
enum VideoViewType : int {
    VideoViewTypePlayback = 0,
    VideoViewTypeLive = 1,
};
