#pragma once

// The longest stall of the Qt main thread while some work runs: the largest gap between
// the ticks of a 1 ms timer, from a quiet start of 50 ms, through `start` (run between
// two ticks), until `ready` answers true or `limitMs` passed. The main loop runs as in
// the program. Main thread, with an application object.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace bench {

inline double longestStallMs(
    const std::function<void()>& start, const std::function<bool()>& ready, int limitMs = 20000)
{
    constexpr int kQuietStartMs = 50;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    bool started = false;
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        // A quiet start, so that the first gaps are the timer's own.
        if (!started && clock.elapsed() >= kQuietStartMs) {
            started = true;
            QTimer::singleShot(0, start);
        }
        if ((started && ready()) || clock.elapsed() > limitMs)
            loop.quit();
    });
    ticker.start(1);
    loop.exec();
    return double(longest) / 1e6;
}

} // namespace bench
