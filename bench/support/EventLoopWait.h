#pragma once

// Waiting on the main thread's event loop in the benchmark programs. The loop sleeps until its
// next event, as the program's own loop does, so a wait costs the process no processor time of
// its own (a loop of processEvents() calls that return at once would spin a core and count it in
// every processor figure measured meanwhile). Main thread only.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace bench {

// Runs the event loop until `done()` holds (checked after the events of each pass and at least
// every millisecond, for work that ends on another thread) or `limit` has passed; false then.
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for `span`.
inline void runFor(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench
