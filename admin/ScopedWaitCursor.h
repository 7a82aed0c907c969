#pragma once

// The wait cursor over the whole application while a sheet blocks the main thread on a device
// (its synchronous logins), the normal cursor again when the scope ends. Main thread.

#include <QGuiApplication>

class ScopedWaitCursor {
public:
    ScopedWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ScopedWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;
};
