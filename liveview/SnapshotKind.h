#pragma once

// The first number of a snapshot's file name.
enum SnapshotKind : int {
    SnapshotKindManual = 0, // the snapshot button
    SnapshotKindAlarm = 1, // the grid's alarm snapshot
};
