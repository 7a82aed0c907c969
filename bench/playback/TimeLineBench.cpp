// The time line's drawing and pointer handling:
//   timeline_draw_ms: one whole drawing of 64 rows of 1440 ranges each (a day of one-minute
//     recordings per channel), titles, grid, scale and cursors, at 1365 x 2083 points;
//   timeline_draw_bare_ms: a bare QPainter drawing the same shapes and labels into the same
//     picture, in the same run;
//   timeline_draw_ratio: the first over the second (goal 1.3 or less);
//   timeline_repaints_per_mouse_move: paintings of the shown time line per pointer move over
//     it (goal 0: tool tips are computed when they are asked for).

#include "playback/TimeTableView.h"
#include "playback/TimeTableViewDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Groups times rows per group gives the 64 rows; both the delegate's indexing and the cursor spans
// of drawBare depend on this split.
constexpr int kGroups = 16;
constexpr int kRowsPerGroup = 4;
constexpr int kRows = kGroups * kRowsPerGroup;
constexpr int kRanges = 1440;
constexpr int kWidth = 1365;
constexpr int kRounds = 15;

// Builds all titles and ranges up front, so the callbacks only look them up and add little to the
// measured drawing time.
class DayOfMinutes : public TimeTableViewDelegate {
public:
    DayOfMinutes()
    {
        for (int r = 0; r < kRows; ++r) {
            QList<_TTV_NODE> nodes;
            nodes.reserve(kRanges);
            // Every seventh minute has type 2, one minute earlier in each further row: row 0 at
            // minutes 0, 7, 14, row 1 at 6, 13, 20. The changing type keeps a row from being one
            // run of a single colour.
            for (int m = 0; m < kRanges; ++m)
                nodes.append(_TTV_NODE { m / 1440.0, (m + 1) / 1440.0, (m + r) % 7 == 0 ? 2 : 0 });
            rows.push_back(nodes);
            titles.push_back(QStringLiteral("Recorder %1 channel %2")
                                 .arg(r / kRowsPerGroup + 1)
                                 .arg(r % kRowsPerGroup + 1));
        }
    }
    unsigned long numberOfGroupInTimeTable(TimeTableView*) override { return kGroups; }
    unsigned long numberOfRowAtGroupIdx(unsigned long, TimeTableView*) override { return kRowsPerGroup; }
    QString timeTableViewTitleForGroupRow(TimeTableView*, unsigned long group, unsigned long row) override
    {
        // Rows are stored flat, group after group: group 2, row 3 is entry 11, "Recorder 3 channel
        // 4".
        return titles[group * kRowsPerGroup + row];
    }
    QList<_TTV_NODE> timeTableViewDateRangesForGroupRow(
        TimeTableView*, unsigned long group, unsigned long row) override
    {
        // QList shares its data, so returning by value does not copy the 1440 nodes.
        return rows[group * kRowsPerGroup + row];
    }

    std::vector<QList<_TTV_NODE>> rows;
    std::vector<QString> titles;
};

// The same picture with nothing but a painter: background, titles, ranges, grid, scale, cursors.
void drawBare(QImage& image, const DayOfMinutes& content, const QFont& font)
{
    QPainter p(&image);
    const int height = image.height();
    // 133 points for titles and 32 at the right leave 1200 for the day.
    const double area = kWidth - 165;
    p.fillRect(QRect(0, 0, kWidth, height), QColor(0xd0, 0xd0, 0xd0));
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QColor colours[]
        = { TimeTableView::colorForType(0), TimeTableView::colorForType(1), TimeTableView::colorForType(2) };
    for (int r = 0; r < kRows; ++r) {
        const int top = 30 + 32 * r;
        p.setPen(Qt::black);
        p.drawText(QRectF(15, top, 118, 32), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            metrics.elidedText(content.titles[size_t(r)], Qt::ElideRight, 116));
        for (const _TTV_NODE& n : content.rows[size_t(r)]) {
            // Both edges are rounded the same way, so neighbours meet without gap or overlap. With
            // 1440 ranges on 1200 points, 240 of them in each row come out with no width and are
            // skipped.
            const int left = qRound(133 + n.begin * area);
            const int right = qRound(133 + n.end * area);
            if (right > left)
                p.fillRect(QRect(left, top, right - left, 32), colours[n.type == 2 ? 2 : 0]);
        }
    }
    p.setPen(Qt::black);
    // One line more than there are rows, to close the last row at the bottom.
    for (int i = 0; i <= kRows; ++i)
        p.drawLine(QPointF(5, 30 + 32 * i), QPointF(kWidth - 32, 30 + 32 * i));
    p.drawLine(QPointF(5, 30), QPointF(5, 30 + 32 * kRows));
    p.drawLine(QPointF(133, 30 + 32 * kRows), QPointF(133, 30));
    p.drawLine(QPointF(kWidth - 32, 30 + 32 * kRows), QPointF(kWidth - 32, 30));
    // 120 steps of 12 minutes, 10 points apart. Each tenth tick is longer and labelled: i = 30
    // gives "06:00", i = 120 "24:00".
    for (int i = 0; i <= 120; ++i) {
        const double x = 133 + i * area / 120;
        p.drawLine(QPointF(x, i % 10 == 0 ? 22 : 24), QPointF(x, 30));
        if (i % 10 == 0)
            p.drawText(
                QRectF(x - 24, 4, 48, 18), Qt::AlignCenter, QString::asprintf("%02d:00", 2 * (i / 10)));
    }
    for (int g = 0; g < kGroups; ++g) {
        p.setPen(QColor(g % 3 == 0 ? Qt::yellow : g % 3 == 1 ? Qt::green : Qt::black));
        const double x = 133 + area * 0.5;
        // A cursor spans only its own group's rows: for group 1 it runs from y = 286 up to 158.
        p.drawLine(QPointF(x, 30 + 32 * (g + 1) * kRowsPerGroup), QPointF(x, 30 + 32 * g * kRowsPerGroup));
    }
}

// Keeps the shortest run rather than a mean, since interruptions by other work only add time. The
// draw is repeated, so it must be able to paint over its own result.
template <typename Draw> double bestMs(Draw draw)
{
    double best = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        draw();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counts paint events delivered to the watched widget, not update requests, which Qt may
        // merge into one painting.
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    DayOfMinutes content;
    TimeTableView view;
    // The same grey as in drawBare, and the 0.5 positions below match its cursors; the ratio is
    // only fair while both draw the same things.
    view.setBackgroundColor(QColor(0xd0, 0xd0, 0xd0));
    view.setDelegate(&content);
    for (int g = 0; g < kGroups; ++g)
        view.setPositionForGroup(0.5, unsigned(g));
    view.resize(kWidth, TimeTableView::contentHeight(kRows));
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);

    // Taken in turn, so both meet the same machine load; the best of each.
    double ours = 1e9;
    double bare = 1e9;
    for (int turn = 0; turn < 3; ++turn) {
        // render() paints into the image without the widget being shown, so no window system time
        // is included.
        ours = std::min(ours, bestMs([&] { view.render(&picture); }));
        bare = std::min(bare, bestMs([&] { drawBare(picture, content, view.font()); }));
    }
    std::printf("timeline_draw_ms: %.2f\n", ours);
    std::printf("timeline_draw_bare_ms: %.2f\n", bare);
    std::printf("timeline_draw_ratio: %.3f\n", ours / bare);

    // Pointer moves over the shown time line.
    view.resize(kWidth, TimeTableView::contentHeight(8));
    PaintCounter counter;
    view.installEventFilter(&counter);
    view.show();
    // The first painting belongs to showing the window. It is waited for, the remaining events are
    // handled, and only then is the count set back to 0.
    while (counter.paints == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    counter.paints = 0;
    constexpr int kMoves = 400;
    for (int i = 0; i < kMoves; ++i) {
        // Keeps x within 140 to 1304 and y within 40 to 239, inside the track and the eight rows,
        // which end at y = 286.
        const QPointF at(140 + (i * 3) % (kWidth - 200), 40 + (i * 7) % 200);
        QMouseEvent move(
            QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        // A repaint asked for by update() is only queued, so events are handled after each move;
        // otherwise the repaints of many moves would merge and be undercounted.
        QCoreApplication::processEvents();
    }
    std::printf("timeline_repaints_per_mouse_move: %.3f\n", double(counter.paints) / kMoves);
    view.setDelegate(nullptr);
    return 0;
}
