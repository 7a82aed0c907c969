#pragma once

// The diagnostic log for developers: one time-stamped line per call on standard
// output, and appended to a log file once a path is set (the file is emptied when
// it reaches 5 MiB). Any thread may log; calls are serialised. Code running
// inside a logging call must not log again.
//
// Line: "YYYY/MM/DD hh:mm:ss.mmm tttttttt" (local time, thread), " I ", " W " or
// " E " for levels 0, 1 and 2 (" I " for any other), the prefix and a blank when
// one is set, then "- message (file, line)\n" with the file name after the last "/".

void SLog_Log(int level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Turns file output on, to `path` (cut to 511 bytes).
void SLog_SetPath(const char* path);

// A prefix for every line (cut to 31 bytes); an empty text removes it.
void SLog_SetPrefix(const char* prefix);
