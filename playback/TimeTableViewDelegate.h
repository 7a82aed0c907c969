#pragma once

// The source of a time line's content and the receiver of its two notices. The
// time line asks afresh at every drawing and every click; every member has the
// behaviour of a delegate that does not offer it: no groups, no rows, unchecked,
// no title, no ranges, clicks taken, nothing reported. Main thread.

#include "playback/TTVNode.h"

#include <QList>
#include <QString>

struct Notification;
class TimeTableView;

class TimeTableViewDelegate {
public:
    virtual ~TimeTableViewDelegate() = default;

    virtual unsigned long numberOfGroupInTimeTable(TimeTableView* view)
    {
        (void)view;
        return 0;
    }
    virtual unsigned long numberOfRowAtGroupIdx(unsigned long group, TimeTableView* view)
    {
        (void)group;
        (void)view;
        return 0;
    }
    // The check box state of a row title (selectable time lines).
    virtual bool timeTableViewShouldCheckGroupRow(TimeTableView* view, unsigned long group, unsigned long row)
    {
        (void)view;
        (void)group;
        (void)row;
        return false;
    }
    // A null or empty text draws no title.
    virtual QString timeTableViewTitleForGroupRow(TimeTableView* view, unsigned long group, unsigned long row)
    {
        (void)view;
        (void)group;
        (void)row;
        return {};
    }
    virtual QList<_TTV_NODE> timeTableViewDateRangesForGroupRow(
        TimeTableView* view, unsigned long group, unsigned long row)
    {
        (void)view;
        (void)group;
        (void)row;
        return {};
    }
    // false: the time line takes no clicks.
    virtual bool shouldHittedTimeTableView(TimeTableView* view)
    {
        (void)view;
        return true;
    }
    // "selection did change notification", object the time line, "group" and "row"
    // (unsigned long numbers): a row title was clicked.
    virtual void selectionDidChangeNotification(const Notification& notification) { (void)notification; }
    // "position did change notification", object the time line, "group": a click moved that group's cursor.
    virtual void positionDidChangeNotification(const Notification& notification) { (void)notification; }
};
