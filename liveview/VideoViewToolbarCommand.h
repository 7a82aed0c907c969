#pragma once

// The command a cell's toolbar notice carries ("videoViewToolbarCommand").
enum VideoViewToolbarCommand : int {
    VideoViewToolbarCommandSnap = 0,
    VideoViewToolbarCommandListen = 1,
    VideoViewToolbarCommandRecord = 2,
    VideoViewToolbarCommandClose = 3,
    VideoViewToolbarCommandTalk = 4,
};

// The tags of the toolbar buttons, from 1.
enum VideoViewToolbarTag : int {
    VideoViewToolbarTagSnap = 1,
    VideoViewToolbarTagListen = 2,
    VideoViewToolbarTagTalk = 3,
    VideoViewToolbarTagRecord = 4,
    VideoViewToolbarTagClose = 5,
};
