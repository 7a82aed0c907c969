#pragma once

// What the grid overlay asks of its editor: whether a cell is marked, and to apply a
// press over a range of cells (rows and columns as the press gave them, possibly
// outside 0..9). Main thread only.

class AreaEditView;

class AreaEditViewDelegate {
public:
    virtual ~AreaEditViewDelegate() = default;
    virtual bool editViewShouldCoverAtRow(AreaEditView* view, int row, int column) = 0;
    virtual void alterCoverFromRowStart(
        int rowStart, int colStart, int rowEnd, int colEnd, AreaEditView* view)
    {
        (void)rowStart, (void)colStart, (void)rowEnd, (void)colEnd, (void)view;
    }
};
