#pragma once

// What a grid view asks of its grid: the cell to frame in red, and the clicks
// and keys it receives. Main thread.

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;
class YRSplitView;

class YRSplitViewDelegate {
public:
    virtual ~YRSplitViewDelegate() = default;

    // The view of the selected cell; null for none.
    virtual QWidget* selectedView() = 0;
    // A left button press; a double click arrives as an event of type
    // QEvent::MouseButtonDblClick.
    virtual void splitViewMouseDown(YRSplitView* view, QMouseEvent* event) = 0;
    virtual void splitViewKeyDown(YRSplitView* view, QKeyEvent* event) = 0;
    // A right click, just before the view's menu opens.
    virtual void splitViewRightMouseDown(YRSplitView* view, QContextMenuEvent* event) = 0;
};
