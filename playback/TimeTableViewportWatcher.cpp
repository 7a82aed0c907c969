/*
 * Re-runs the time line's layout step whenever the scroll area's viewport is resized: install()
 * hands the view to the area and sizes it once, and the event filter repeats that sizing later.
 */
#include "playback/TimeTableViewportWatcher.h"

#include "playback/TimeTableView.h"

#include <QEvent>
#include <QScrollArea>

TimeTableViewportWatcher::TimeTableViewportWatcher(QScrollArea* area, TimeTableView* view)
    : QObject(area)
    , m_viewport(area->viewport())
    , m_view(view)
{
    m_viewport->installEventFilter(this);
}

TimeTableViewportWatcher* TimeTableViewportWatcher::install(QScrollArea* area, TimeTableView* view)
{
    area->setWidgetResizable(false);
    area->setWidget(view);
    auto* watcher = new TimeTableViewportWatcher(area, view);
    // Sizes the view at once, without waiting for a first resize event.
    view->modifyFrameRect();
    return watcher;
}

bool TimeTableViewportWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // Only the stored pointers are used: the area may be half destroyed when its viewport reports.
    if (event->type() == QEvent::Resize && watched == m_viewport && m_view
        && m_view->parentWidget() == m_viewport)
        m_view->modifyFrameRect();
    // The filter only observes; the event still goes on to the viewport.
    return QObject::eventFilter(watched, event);
}
