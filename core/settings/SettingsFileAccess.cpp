/*
 * Adapts the INI functions, which work on C strings, to Qt: values and fallbacks travel as UTF-8,
 * file names in Qt's encoding for paths.
 */
#include "core/settings/SettingsFileAccess.h"

#include "core/INI/inifile.h"

#include <QFile>

#include <vector>

namespace SettingsFileAccess {

QString readText(
    const char* section, const char* key, const QString& fallback, int bufferBytes, const QString& path)
{
    // Filled with zeros, so a buffer left untouched reads as an empty text.
    std::vector<char> buffer(size_t(bufferBytes), '\0');
    const QByteArray fallbackBytes = fallback.toUtf8();
    read_profile_string(section, key, fallbackBytes.constData(), buffer.data(), bufferBytes,
        QFile::encodeName(path).constData());
    return QString::fromUtf8(buffer.data());
}

int readNumber(const char* section, const char* key, int fallback, const QString& path)
{
    return read_profile_int(section, key, fallback, QFile::encodeName(path).constData());
}

bool write(const char* section, const char* key, const QByteArray& value, const QString& path)
{
    // Exactly 1 counts as success; another return value is reported as a failure.
    return write_profile_string(section, key, value.constData(), QFile::encodeName(path).constData()) == 1;
}

} // namespace SettingsFileAccess
