#pragma once

// The reader and writer of the settings file (kov.ini): sections of "key=value"
// lines, matched by prefix, read and rewritten whole for every key. A section
// header is a "[" at a line start with its name up to a "]" on the same line. Texts are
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
// the old file as it was. 1 on success; 0, leaving the file as it was, when the entry
// could not be found again (a line end in any part, "]" in the section, "=" in the key,
// a key starting with a blank, ";" or "[", text that is not UTF-8), when the file cannot
// be read whole (larger than kIniMaxFileBytes, holding a NUL or 0xFF byte, or there but
// unreadable), when the new text exceeds kIniMaxFileBytes, or when it cannot be written.
int write_profile_string(const char* section, const char* key, const char* value, const char* file);
