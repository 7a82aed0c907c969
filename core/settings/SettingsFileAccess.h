#pragma once

// Small helpers shared by the two settings objects: one key of the settings file
// read or written with QString texts.

#include <QString>

namespace SettingsFileAccess {

// The longest folder path the settings file gives back whole, in UTF-8 bytes: a longer
// one is read back cut, naming another folder.
inline constexpr int kMaxPathBytes = 255;

// A text key read into a buffer of `bufferBytes` (the value cut to bufferBytes - 1 bytes).
QString readText(
    const char* section, const char* key, const QString& fallback, int bufferBytes, const QString& path);
int readNumber(const char* section, const char* key, int fallback, const QString& path);
bool write(const char* section, const char* key, const QByteArray& value, const QString& path);

} // namespace SettingsFileAccess
