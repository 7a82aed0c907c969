/*
 * Wraps event delivery to record timed events, which report() later matches with the gaps given to
 * beat() and the labels given to mark(). Times are milliseconds on the clock behind nowMs(), so
 * callers of beat() must pass values read from it. A label can also open a new step, to which
 * frame, paint and geometry time is then charged. Nothing is locked: notify() records only on the
 * application's own thread, so the other calls belong on that thread too.
 */
#pragma once

// Where the main thread's long gaps go: with KOV_BENCH_STALL_TRACE set, the
// application times every event it delivers on the main thread and, for each
// heartbeat gap longer than the variable's value in milliseconds, prints to
// standard error the events that ran in it (receiver class and name, event
// type, nesting depth, milliseconds). Diagnostics only: nothing is printed
// without the variable.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

class StallTraceApplication : public QApplication {
public:
    StallTraceApplication(int& argc, char** argv)
        : QApplication(argc, argv)
    {
        // A set value that does not parse as positive, such as "yes" or "0", still turns tracing
        // on, with a threshold of 25 ms.
        if (const char* v = std::getenv("KOV_BENCH_STALL_TRACE"))
            m_thresholdMs = std::atof(v) > 0 ? std::atof(v) : 25;
        m_clock.start();
        // Read right after m_clock starts, so an elapsed time added to it gives a CLOCK_MONOTONIC
        // time: a start of 5000 s and a mark at 2500 ms print as 5002.500.
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        m_monotonicStart = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
    static StallTraceApplication* instance() { return static_cast<StallTraceApplication*>(qApp); }
    bool tracing() const { return m_thresholdMs > 0; }
    double nowMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!tracing() || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const double start = nowMs();
        const int type = int(event->type());
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        const double end = nowMs();
        {
            // The step is looked up after delivery, so an event whose handler opens a new step is
            // charged wholly to that new step.
            Sums& sums = m_sums[m_step];
            const bool surface = std::string(receiver->metaObject()->className()) == "VideoSurface";
            // The depth is already restored here, so 0 means an outermost event; an UpdateRequest
            // delivered inside another event counts no frame.
            if (event->type() == QEvent::UpdateRequest && m_depth == 0) {
                ++sums.frames;
                sums.frameMs += end - start;
            } else if (event->type() == QEvent::Paint) {
                (surface ? sums.surfaceMs : sums.widgetPaintMs) += end - start;
            } else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && !surface) {
                sums.geometryMs += end - start;
            }
        }
        // A nested event of 0.3 ms is left out of the list but is still in the sums above, which
        // also keep growing once the cap on stored events is reached.
        if ((end - start >= 0.5 || (m_depth == 0 && end - start >= 0.2)) && m_events.size() < 400000) {
            std::string name = receiver->metaObject()->className();
            if (!receiver->objectName().isEmpty()) {
                name += '/';
                name += receiver->objectName().toStdString();
            }
            // Stored on completion, so a nested event comes before the one that encloses it, and
            // report() prints them in that order.
            m_events.push_back({ start, end, type, m_depth, std::move(name) });
        }
        return result;
    }

    // A heartbeat tick: a gap above the threshold since the last one is kept.
    void beat(double lastMs, double nowMs, const char* step)
    {
        if (tracing() && nowMs - lastMs >= m_thresholdMs)
            m_gaps.push_back({ lastMs, nowMs, step });
    }
    // Marks what the bench does now, for the report.
    void mark(const char* label)
    {
        // Only the pointer is kept, so the label must stay valid until report(), as a string
        // literal does.
        m_marks.push_back({ nowMs(), label });
        const std::string l(label);
        // These labels are moments within a step: after "scroll", a "pageDown3" leaves time
        // charged to "scroll".
        if (l != "compose" && l != "swapped" && l.rfind("pageDown", 0) != 0)
            m_step = l;
    }

    void report() const
    {
        if (!tracing())
            return;
        const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
        // Steps come out in name order, not time order. With no frames the divisor is 1, so the
        // columns show plain totals.
        for (const auto& [step, sums] : m_sums)
            std::fprintf(stderr,
                "step %-16s frames %4d  frame %6.2f ms  surface paint %5.2f  widget paint %5.2f  move/resize "
                "%5.2f (ms per frame)\n",
                step.c_str(), sums.frames, sums.frameMs / std::max(1, sums.frames),
                sums.surfaceMs / std::max(1, sums.frames), sums.widgetPaintMs / std::max(1, sums.frames),
                sums.geometryMs / std::max(1, sums.frames));
        for (const auto& [at, label] : m_marks)
            if (std::string(label) != "compose" && std::string(label) != "swapped"
                && std::string(label).rfind("pageDown", 0) != 0)
                std::fprintf(stderr, "mark %s at monotonic %.3f\n", label, m_monotonicStart + at / 1000.0);
        for (const Gap& gap : m_gaps) {
            const char* step = "";
            // Marks are in time order, so the last match is the nearest one before the gap. Here
            // pageDown labels do count.
            for (const auto& [at, label] : m_marks)
                if (at <= gap.start && std::string(label) != "compose" && std::string(label) != "swapped")
                    step = label;
            std::fprintf(stderr, "gap %.1f ms at %.1f (%s)\n", gap.end - gap.start, gap.start, step);
            for (const auto& [at, label] : m_marks)
                if (at > gap.start && at < gap.end)
                    std::fprintf(stderr, "  %8.1f mark %s\n", at - gap.start, label);
            for (const Event& e : m_events) {
                // Keeps events that overlap the gap even partly: for a gap from 100 to 160, an
                // event from 90 to 120 prints as -10.0 + 30.0.
                if (e.end <= gap.start || e.start >= gap.end)
                    continue;
                // Null for a type number without a name in the enum, as with custom events.
                const char* typeName = types.valueToKey(e.type);
                std::fprintf(stderr, "  %*s%8.1f +%6.1f ms %s %s(%d)\n", e.depth * 2, "", e.start - gap.start,
                    e.end - e.start, e.name.c_str(), typeName ? typeName : "?", e.type);
            }
        }
    }

private:
    struct Event {
        double start, end;
        int type, depth;
        std::string name;
    };
    struct Gap {
        double start, end;
        const char* step;
    };
    struct Sums {
        int frames = 0;
        double frameMs = 0, surfaceMs = 0, widgetPaintMs = 0, geometryMs = 0;
    };
    std::map<std::string, Sums> m_sums;
    std::string m_step = "start";
    double m_thresholdMs = 0;
    double m_monotonicStart = 0;
    QElapsedTimer m_clock;
    int m_depth = 0;
    std::vector<Event> m_events;
    std::vector<Gap> m_gaps;
    std::vector<std::pair<double, const char*>> m_marks;
};
