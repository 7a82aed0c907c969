#pragma once

// The archived layout of a video grid: page size, first cell of the page,
// selected cell and whether the toolbars are hidden. Kept in the user defaults
// under "layout" as a keyed archive of class "LayoutConfig" whose four values
// are numbers under "pageSize", "startViewId", "selectedViewId" and
// "hideToolbar". Plain value; any thread.

#include <QByteArray>
#include <QString>

#include <optional>

class LayoutConfig {
public:
    static const QString kDefaultsKey; // "layout"
    static const QString kClassName; // "LayoutConfig"

    LayoutConfig() = default;
    LayoutConfig(int pageSize, int startViewId, int selectedViewId, bool hideToolbar);

    QByteArray archivedData() const;
    // None for data that is no archive of this class or lacks a number.
    static std::optional<LayoutConfig> fromArchivedData(const QByteArray& data);

    int pageSize = 0;
    int startViewId = 0;
    int selectedViewId = 0;
    bool hideToolbar = false;
};
