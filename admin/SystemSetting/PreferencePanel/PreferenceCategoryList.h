#pragma once

// The category list of the preferences' home scene, read from the JSON resource
// "preference" compiled into the program (":/preferences/preference.json"): an array
// of entries in display order, each {"icon": image name, "name": localisation key of
// the title, "xib": class name of the scene}. What cannot be used is skipped with a
// log line: a file that is not such an array, an entry that is not an object, and a
// value of the wrong type. Any thread.

#include <QList>
#include <QString>

class PreferenceCategoryList {
public:
    struct Category {
        QString icon;
        QString name;
        QString xib;
        bool operator==(const Category&) const = default;
    };

    // The largest list file read.
    static constexpr qint64 kMaxBytes = 1 << 20;

    // The compiled-in list.
    static QString resourcePath();
    // The entries of the list at `path`, in order; empty when it cannot be read.
    static QList<Category> read(const QString& path = resourcePath());
};
