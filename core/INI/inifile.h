#pragma once

// The reader and writer of the settings file (kov.ini): sections of "key=value"
// lines, matched by prefix, read and rewritten whole for every key. Texts are
// NUL-terminated byte strings (UTF-8). Any thread may call them: writers in this
// process take turns, and since a write replaces the file whole, a reader sees
// either the old file or the new one (another process is not locked out).

// The largest file the functions handle, in bytes; reading stops there.
constexpr int kIniMaxFileBytes = 16383;

// 1 when the key was found: `value` (of `size` bytes, at least 1) then holds the
// value's first size - 1 bytes at most, NUL-terminated. 0 when the file cannot be
// read or the key is not found: `value` then holds `defaultValue` cut the same
// way, or stays untouched when `defaultValue` is nullptr.
int read_profile_string(
    const char* section, const char* key, const char* defaultValue, char* value, int size, const char* file);

// The value as a decimal number (leading blanks, an optional sign, digits up to the
// first other character; no digits give 0), or `defaultValue` when the key is missing.
int read_profile_int(const char* section, const char* key, int defaultValue, const char* file);

// Writes one key: its value replaced in place, else a new line at the start of the
// section's body, else a new section at the end of the file. The new text goes to
// a temporary file that is then renamed over the old one, so a failed write leaves
// the old file as it was. 1 on success; 0 when the file cannot be written, when the
// value holds a line end, or when the file (before or after) exceeds kIniMaxFileBytes.
int write_profile_string(const char* section, const char* key, const char* value, const char* file);
