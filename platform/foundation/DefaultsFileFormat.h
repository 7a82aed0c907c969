#pragma once

// The file form of UserDefaults, as a QSettings format: the ini text QSettings' own ini form
// writes for byte values ("[General]", then key=@ByteArray(...) lines with its escapes), read
// and written here. QSettings' own ini reader hands any "@Variant(...)" value to Qt's QVariant
// stream, which bounds neither nesting nor counts, when the file is first touched; this reader
// never does. A value comes back as the bytes between "@ByteArray(" and ")"; lines of any
// other form, and entries outside [General], are skipped (and not written back).

#include <QSettings>

class DefaultsFileFormat {
public:
    // Registered with QSettings on the first call; any thread.
    static QSettings::Format format();

    static bool read(QIODevice& device, QSettings::SettingsMap& map);
    static bool write(QIODevice& device, const QSettings::SettingsMap& map);
};
