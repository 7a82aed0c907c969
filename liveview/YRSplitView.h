#pragma once

// The view of a video grid: a DragView that holds the grid's VideoSurface under
// the cells' views, passes its clicks and keys to its YRSplitViewDelegate (the
// grid) and has the surface outline the delegate's selected view in red, in the
// 2-point gap around it. A right click opens the menu its owner installed.
// Main thread.

#include "liveview/DragView.h"

#include <QMenu>
#include <QPointer>

class QMenu;
class VideoSurface;
class YRSplitViewDelegate;

class YRSplitView : public DragView {
    Q_OBJECT
public:
    explicit YRSplitView(QWidget* parent = nullptr);
    ~YRSplitView() override;

    // Not owned (the grid).
    YRSplitViewDelegate* delegate1() const { return m_delegate1; }
    void setDelegate1(YRSplitViewDelegate* delegate) { m_delegate1 = delegate; }
    // The context menu; not owned.
    void setMenu(QMenu* menu) { m_menu = menu; }
    QMenu* menu() const { return m_menu; }

    VideoSurface* surface() const { return m_surface; }
    // Draws the view again: the surface and the cells over it.
    void setNeedsDisplay();
    // The frame the surface outlines: the selected view's frame grown by 2 points.
    QRect selectionFrame() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    YRSplitViewDelegate* m_delegate1 = nullptr;
    QPointer<QMenu> m_menu;
    VideoSurface* m_surface; // a child
};
