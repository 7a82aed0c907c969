#pragma once

// The kind of an item of the live view's device tree, as a bit value, so that
// the tree's menus can test an item against a mask of kinds.
enum NodeType : int {
    NodeTypeNone = 1, // no item
    NodeTypeDeviceGroup = 2,
    NodeTypePollingGroup = 4,
    NodeTypeDevice = 8,
    NodeTypeRoot = 16,
    NodeTypeChannel = 32,
};
