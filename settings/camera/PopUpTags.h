#pragma once

// The pop-ups of the settings panes whose items stand for device values: each item
// carries its value as a tag (the item's data). A pane fills the pop-up, selects the
// item of the value the device reported, and on Save sends back the selected item's tag.
//
// A reported value that no item carries selects nothing (never the first item, which
// Qt would otherwise leave selected), and Save sends it back as it was reported (never
// -1): a Save the operator changed nothing on writes back what was read. A list the
// operator rebuilds by a choice of their own may select its first item; that item is
// then their choice. Main thread.

#include <QComboBox>
#include <QPair>
#include <QString>
#include <QVector>

class PopUpTags {
public:
    using Item = QPair<QString, int>; // title, tag
    // What selectedTag gives with nothing selected for a caller that has no reported
    // value, e.g. to see that nothing is selected.
    static constexpr int kNoTag = -1;

    // Empties the pop-up and adds the items in order.
    static void fill(QComboBox* popup, const QVector<Item>& items);
    // Empties the pop-up and adds "1" to "count", each tagged with its value.
    static void setNumbers(QComboBox* popup, int count);
    // Selects the item tagged `tag`; selects nothing and returns false when no item carries it.
    static bool selectItemWithTag(QComboBox* popup, int tag);
    // Whether an item carries the tag.
    static bool hasTag(const QComboBox* popup, int tag);
    // The selected item's tag; `reported` when nothing (or an item without a tag) is selected.
    static int selectedTag(const QComboBox* popup, int reported);
};
