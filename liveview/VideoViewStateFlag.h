#pragma once

// The bits of a cell's view state, kept per channel by its grid so that they
// follow the channel from cell to cell.
enum VideoViewStateFlag : int {
    VideoViewStateListen = 0x02, // listen button on
    VideoViewStateTalk = 0x10, // talk button on
    VideoViewStateAlarming = 0x20, // alarm icon shown
};
