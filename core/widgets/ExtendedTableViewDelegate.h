#pragma once

// The extended delegate of a KOVTableView: told which row a click hit.

class KOVTableView;

class ExtendedTableViewDelegate {
public:
    virtual ~ExtendedTableViewDelegate() = default;
    // A click on a row: called after the mouse button is released, with the row
    // under the press. The default does nothing.
    virtual void tableViewDidClickedRow(KOVTableView* tableView, int row)
    {
        (void)tableView;
        (void)row;
    }
};
