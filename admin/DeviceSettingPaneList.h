#pragma once

// The pane lists of the device settings sheet: which groups the outline shows and
// which panes each group's tabs hold, read from a JSON resource compiled into the
// program (":/panes/IPC_Cfg.json" for cameras, ":/panes/NVR_Cfg.json" for
// recorders), and the capability filter's dropping of groups and panes by name.
//
// A list is {"Device Management Items": [{"Group": key, "Sub Items": [{"Class": name,
// "Nib": layout}, ...]}, ...]}. What cannot be used is skipped with a log line: a list
// without "Device Management Items", a group without "Sub Items", a value of the wrong
// type, and an item naming a class nobody registered. Main thread (the pane registry is);
// filter() and resourceForDeviceType() on any thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DeviceSettingPaneList {
public:
    struct Item {
        QString className;
        QString nibName;
        bool operator==(const Item&) const = default;
    };
    struct Group {
        QString name; // the group's localisation key
        QList<Item> items;
        bool operator==(const Group&) const = default;
    };

    // The largest list file read.
    static constexpr qint64 kMaxBytes = 1 << 20;

    // The compiled-in list of a device type (0 camera, 1 recorder); empty for another type.
    static QString resourceForDeviceType(int type);

    // The usable groups of the list at `path`, in order; `isKnownClass` says whether a
    // pane class can be made (the pane registry by default).
    static QList<Group> read(
        const QString& path, const std::function<bool(const QString&)>& isKnownClass = {});

    // The groups without the disabled names: a group whose name is disabled goes whole;
    // in the others the items whose class is disabled go and the rest keep their order.
    // A group that loses every item stays. Logs each group and item it looks at.
    static QList<Group> filter(const QList<Group>& groups, const QStringList& disabled);
};
