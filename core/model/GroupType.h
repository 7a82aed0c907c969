#pragma once

// Kind of a Group. Only device and polling groups are stored; the other two are in-memory tree roots.
enum GroupType : int {
    GroupTypeNone = 0, // root node "NVR" of the recorder playback tree
    GroupTypeDevice = 1, // holds devices
    GroupTypePolling = 2, // holds Poll entries
    GroupTypeRoot = 3, // root node of the live-view device tree
};
