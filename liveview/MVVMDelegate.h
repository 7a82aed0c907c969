#pragma once

// The screen that owns a video grid. The optional members do nothing here.
// Main thread.

struct Notification;
class QObject;

class MVVMDelegate {
public:
    virtual ~MVVMDelegate() = default;

    // Asked before a double click shows the selected cell alone.
    virtual bool shouldEnterSingleWnd() = 0;
    // The selected cell changed (a notification with an empty name, object the grid).
    virtual void selectionDidChange(const Notification& notification) { (void)notification; }
    // A cell's stream type changed: "window stream type did change", object the
    // grid, "WND_STREAM_TYPE" (0 main, 1 sub) and "port" (the cell's id).
    virtual void wndStreamTypeDidChange(const Notification& notification) { (void)notification; }
    // The grid view left full-screen mode; `object` is always null.
    virtual void didExitFullScreenMode(QObject* object) { (void)object; }
};
