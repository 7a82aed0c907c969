#include "playback/TimeTableViewportWatcher.h"

#include "playback/TimeTableView.h"

#include <QEvent>
#include <QScrollArea>

TimeTableViewportWatcher::TimeTableViewportWatcher(QScrollArea* area)
    : QObject(area)
    , m_area(area)
{
    area->viewport()->installEventFilter(this);
}

TimeTableViewportWatcher* TimeTableViewportWatcher::install(QScrollArea* area, TimeTableView* view)
{
    area->setWidgetResizable(false);
    area->setWidget(view);
    auto* watcher = new TimeTableViewportWatcher(area);
    view->modifyFrameRect();
    return watcher;
}

bool TimeTableViewportWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Resize) {
        if (auto* view = qobject_cast<TimeTableView*>(m_area->widget()))
            view->modifyFrameRect();
    }
    return QObject::eventFilter(watched, event);
}
