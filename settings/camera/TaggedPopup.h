#pragma once

// The pop-ups of the camera panes whose items stand for device values (a tag per item):
// filling them, selecting the item of a value the device reported, and the value to send
// back. A value the pop-up has no item for selects nothing and is sent back as it was
// reported, never as -1. Main thread.

#include <QComboBox>
#include <QPair>
#include <QString>
#include <QVector>

class TaggedPopup {
public:
    using Item = QPair<QString, int>; // title, tag
    // Empties the pop-up and adds the items in order.
    static void fill(QComboBox* popup, const QVector<Item>& items);
    // Selects the item tagged `tag`; none when the pop-up has no such item.
    static void select(QComboBox* popup, int tag);
    // The tag of the selected item; `reported` when none is selected.
    static int tag(const QComboBox* popup, int reported);
};
