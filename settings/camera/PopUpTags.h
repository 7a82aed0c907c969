#pragma once

// Pop-up items that carry their value as a tag (the item's data): a pane saves the
// selected item's tag and shows a value by selecting the item with that tag; a value
// no item carries leaves the selection as it is. Main thread.

#include <QComboBox>
#include <QString>

class PopUpTags {
public:
    static constexpr int kNoTag = -1;

    static void addItem(QComboBox* popup, const QString& title, int tag);
    // Empties the pop-up and adds "1" to "count", each tagged with its value.
    static void setNumbers(QComboBox* popup, int count);
    // False, and the selection unchanged, when no item carries the tag.
    static bool selectItemWithTag(QComboBox* popup, int tag);
    // The selected item's tag; kNoTag without a selection or a tag.
    static int selectedTag(const QComboBox* popup);
};
