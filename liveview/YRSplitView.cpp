/*
 * Keeps a video surface stretched beneath the child views and hands mouse, key and context menu
 * events to the delegate, if one is set. Mouse and key events go through DragView first. The
 * selection isn't stored here: the surface calls back for the outline, which is worked out from
 * the delegate's selected view.
 */
#include "liveview/YRSplitView.h"

#include "liveview/VideoSurface.h"
#include "liveview/YRSplitViewDelegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

YRSplitView::YRSplitView(QWidget* parent)
    : DragView(parent)
    , m_surface(new VideoSurface(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_surface->setGeometry(rect());
    m_surface->lower();
    m_surface->setSelectionFrame([this] { return selectionFrame(); });
}

YRSplitView::~YRSplitView() = default;

void YRSplitView::setNeedsDisplay()
{
    update();
    m_surface->update();
}

QRect YRSplitView::selectionFrame() const
{
    QWidget* selected = m_delegate1 ? m_delegate1->selectedView() : nullptr;
    // geometry() is relative to the parent, so only a direct child's frame fits this view's
    // coordinates. With a margin of 2, a cell at (10, 10) sized 100x80 gives (8, 8) sized 104x84.
    if (!selected || selected->parentWidget() != this || selected->isHidden()
        || selected->geometry().isEmpty())
        return {};
    const int m = VideoSurface::kSelectionMargin;
    return selected->geometry().adjusted(-m, -m, m, m);
}

void YRSplitView::mousePressEvent(QMouseEvent* event)
{
    DragView::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // A right press opens the menu through contextMenuEvent.
    if (event->button() == Qt::LeftButton && m_delegate1)
        m_delegate1->splitViewMouseDown(this, event);
}

void YRSplitView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // DragView gets the second press of a double click as a plain press.
    DragView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && m_delegate1)
        m_delegate1->splitViewMouseDown(this, event);
}

void YRSplitView::keyPressEvent(QKeyEvent* event)
{
    DragView::keyPressEvent(event);
    if (m_delegate1)
        m_delegate1->splitViewKeyDown(this, event);
}

void YRSplitView::contextMenuEvent(QContextMenuEvent* event)
{
    // The delegate goes first, so it can act on the click before the menu shows.
    if (m_delegate1)
        m_delegate1->splitViewRightMouseDown(this, event);
    if (m_menu)
        m_menu->popup(event->globalPos());
    // Accepted even without a menu, so the event doesn't pass on to the parent widget.
    event->accept();
}

void YRSplitView::resizeEvent(QResizeEvent* event)
{
    DragView::resizeEvent(event);
    // No layout manages the surface, so it must follow the view's size here.
    m_surface->setGeometry(rect());
}
