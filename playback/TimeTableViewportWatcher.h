#pragma once

// Keeps a time line sized to its scroll area: whenever the area's viewport
// changes its size while the time line sits in it, the time line runs its layout
// step, so it always fills the visible area and grows beyond it with many rows.
// Made as a child of the scroll area, it lives as long as the area. Main thread.

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;
class TimeTableView;

class TimeTableViewportWatcher : public QObject {
    Q_OBJECT
public:
    TimeTableViewportWatcher(QScrollArea* area, TimeTableView* view);

    // Puts the time line into the area (the area does not resize it itself) and
    // watches the area's viewport for it. Returns the watcher, owned by the area.
    static TimeTableViewportWatcher* install(QScrollArea* area, TimeTableView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_viewport;
    QPointer<TimeTableView> m_view;
};
