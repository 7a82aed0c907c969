#pragma once

// Kinds of local recording as bits. A recording file stores its kind n (0 scheduled, 1 manual, 2 alarm),
// whose bit here is 1 << n.
enum RecordTypeMask : int {
    RecordTypeScheduled = 1,
    RecordTypeManual = 2,
    RecordTypeAlarm = 4,
    RecordTypeAll = 7,
};
