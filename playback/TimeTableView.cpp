/*
 * Draws a day-long time line with rows arranged in groups, coloured recorded ranges and one
 * position cursor per group, and turns clicks into notices to its delegate. The rows, titles,
 * ranges and check marks are not kept here: they are asked of the delegate whenever they are
 * painted or hit, while the cursor positions are held by the table. Rows are numbered through all
 * groups for geometry and within their group for the delegate, so drawing and hit testing both
 * walk the groups with a running first row. Call reloadData() when the number of rows changes,
 * because only that refits the widget's height.
 */
#include "playback/TimeTableView.h"

#include "playback/TimeTableViewDelegate.h"

#include "platform/foundation/NotificationCenter.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdio>

const QString TimeTableView::kPositionDidChangeNotification
    = QStringLiteral("position did change notification");
const QString TimeTableView::kSelectionDidChangeNotification
    = QStringLiteral("selection did change notification");
const QString TimeTableView::kGroupKey = QStringLiteral("group");
const QString TimeTableView::kRowKey = QStringLiteral("row");

namespace {

constexpr int kHours = 24;
constexpr int kTicks = 120; // one every 12 minutes
constexpr int kTicksPerLabel = 10; // a label every 2 hours
constexpr int kTickTop = 24;
constexpr int kLabelTickTop = 22;
constexpr double kLabelTop = 4;
constexpr double kLabelWidth = 48;
constexpr double kLabelHeight = 18;
constexpr double kSecondsPerDay = 86400;
// The time area spans the width less the title column and both margins.
constexpr int kHorizontalFrame = TimeTableView::kTimeAreaLeft + TimeTableView::kRightMargin;

// Left and top edges inside, right and bottom edges outside.
bool holds(double left, double top, double width, double height, const QPointF& p)
{
    return p.x() >= left && p.x() < left + width && p.y() >= top && p.y() < top + height;
}

// The row is counted through all groups; the number after a group's last row gives that group's
// bottom edge.
double rowTop(unsigned long row)
{
    return TimeTableView::kScaleHeight + double(TimeTableView::kRowHeight) * row;
}

} // namespace

TimeTableView::TimeTableView(QWidget* parent)
    : YRBackground(parent)
    , m_groupColors { QColor::fromRgbF(1.0, 1.0, 11.0 / 255.0),
        QColor::fromRgbF(46.0 / 255.0, 223.0 / 255.0, 32.0 / 255.0), QColor::fromRgbF(0.0, 0.0, 0.0) }
{
    // Moves must arrive without a pressed button too, since they update the location used for the
    // tool tip.
    setMouseTracking(true);
    m_cellCheckBox.state = QStyle::State_Enabled;
    m_cellTextfield.setAlignment(Qt::AlignLeft);
    m_cellTextfield.setSingleLine(true);
    resize(kMinWidth, contentHeight(kMinRows));
}

TimeTableView::~TimeTableView()
{
    std::fprintf(stderr, "Running in %s,'%s'\n", "TimeTableView", "dealloc");
    std::fflush(stderr);
}

void TimeTableView::setDelegate(TimeTableViewDelegate* delegate)
{
    m_delegate = delegate;
    // Only repaints; a delegate with another number of rows also needs reloadData() to refit the
    // height.
    update();
}

void TimeTableView::setSelectable(bool selectable)
{
    m_selectable = selectable;
    update();
}

// A group whose position was never set stands at 0.0, the start of the day.
double TimeTableView::positionOfGroup(unsigned long group) const { return m_positions.value(group, 0.0); }

// Moves a cursor from code. The delegate is not told, unlike after a click.
void TimeTableView::setPositionForGroup(double position, unsigned long group)
{
    m_positions.insert(group, position);
    update();
}

void TimeTableView::reloadData()
{
    modifyFrameRect();
    update();
}

// Entry g is the number of rows of group g; without a delegate there are no groups. It runs on
// each paint, click and tool tip, so the delegate's counts should be cheap to answer.
std::vector<unsigned long> TimeTableView::groupRows() const
{
    std::vector<unsigned long> rows;
    if (!m_delegate)
        return rows;
    auto* self = const_cast<TimeTableView*>(this);
    const unsigned long groups = m_delegate->numberOfGroupInTimeTable(self);
    rows.reserve(groups);
    for (unsigned long g = 0; g < groups; ++g)
        rows.push_back(m_delegate->numberOfRowAtGroupIdx(g, self));
    return rows;
}

// The lower bound keeps an empty grid visible when there are few or no rows. The rows added this
// way belong to no group, so they have no title and take no clicks.
int TimeTableView::drawnRowCount() const
{
    unsigned long total = 0;
    for (unsigned long n : groupRows())
        total += n;
    // A delegate's count is outside input to the geometry: it is bounded by what fits a widget.
    constexpr unsigned long kMaxRows = (QWIDGETSIZE_MAX - kScaleHeight - kBottomMargin) / kRowHeight;
    return int(std::clamp<unsigned long>(total, kMinRows, kMaxRows));
}

// Fills the parent when that is larger than the content; otherwise the widget keeps its content
// size and extends beyond the parent.
void TimeTableView::modifyFrameRect()
{
    const QWidget* superview = parentWidget();
    const int width = std::max(kMinWidth, superview ? superview->width() : 0);
    const int height = std::max(contentHeight(drawnRowCount()), superview ? superview->height() : 0);
    resize(width, height);
}

QColor TimeTableView::colorForType(int type)
{
    switch (type) {
    case 1:
        return QColor(22, 163, 74);
    case 2:
        return QColor(220, 38, 38);
    default:
        return QColor(37, 99, 235);
    }
}

// Colours repeat after three groups, so group 3 looks like group 0.
QColor TimeTableView::colorForGroup(unsigned long group) const { return m_groupColors[group % 3]; }

// Width of one hour, 0 when the widget is too narrow for a time area; callers that divide by it
// must check for that. A time area of 2400 points gives 100.
double TimeTableView::flowColumnWidth() const
{
    return std::max(0.0, double(width() - kHorizontalFrame) / kHours);
}

// Points per second of the day: about 0.028 when an hour is 100 points wide.
double TimeTableView::precision() const { return flowColumnWidth() / 3600.0; }

std::optional<QPointF> TimeTableView::pointToLocation(const QPointF& point) const
{
    const double hourWidth = flowColumnWidth();
    if (hourWidth <= 0)
        return std::nullopt;
    // The result is in hours and rows and is not limited to the table. At 100 points per hour, a
    // point 250 to the right of the time area's left edge gives x = 2.5, which is 02:30; points
    // left of it give negative hours.
    return QPointF((point.x() - kTimeAreaLeft) / hourWidth, (point.y() - kScaleHeight) / kRowHeight);
}

// Each output may be null. A fraction of 0.6875 is 59400 seconds and gives 16:30:00; 1.0 gives
// 24:00:00 and does not wrap to 0.
void TimeTableView::getHourMinuteSecondFromPosition(int* hour, int* minute, int* second, double fraction)
{
    const double seconds = fraction * kSecondsPerDay;
    // Truncated, not rounded; a value beyond an int is no time of day.
    const long s = std::isfinite(seconds) && std::abs(seconds) < 1e9 ? long(seconds) : 0;
    if (hour)
        *hour = int(s / 3600);
    if (minute)
        *minute = int((s % 3600) / 60);
    if (second)
        *second = int(s % 60);
}

// Turns a row counted through all groups into a group and a row within it. With groups of 2 and 3
// rows, row 3 is past the first group (3 >= 2) and becomes row 1 of group 1. A row beyond the last
// group has an empty title.
QString TimeTableView::titleOfRow(int row) const
{
    if (row < 0 || !m_delegate)
        return {};
    unsigned long first = 0;
    const std::vector<unsigned long> rows = groupRows();
    for (unsigned long g = 0; g < rows.size(); ++g) {
        if (static_cast<unsigned long>(row) < first + rows[g])
            return m_delegate->timeTableViewTitleForGroupRow(
                const_cast<TimeTableView*>(this), g, static_cast<unsigned long>(row) - first);
        first += rows[g];
    }
    return {};
}

// Works from the last remembered mouse location: the time under it in the time area, the row's
// title in the title column, empty elsewhere.
QString TimeTableView::toolTipText() const
{
    const double areaWidth = width() - kHorizontalFrame;
    if (areaWidth <= 0)
        return {};
    const double rowsHeight = double(kRowHeight) * drawnRowCount();
    if (holds(kTimeAreaLeft, kScaleHeight, areaWidth, rowsHeight, m_location)) {
        int h = 0, m = 0, s = 0;
        getHourMinuteSecondFromPosition(&h, &m, &s, (m_location.x() - kTimeAreaLeft) / areaWidth);
        return QString::asprintf("%02d:%02d:%02d", h, m, s);
    }
    if (holds(kLeftMargin, kScaleHeight, kTitleWidth, rowsHeight, m_location))
        return titleOfRow(int(std::trunc((m_location.y() - kScaleHeight) / kRowHeight)));
    return {};
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void TimeTableView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawBackground(painter);
    // Fetched once so that the bars and the cursors of this paint use the same groups.
    const std::vector<unsigned long> rows = groupRows();
    drawContents(painter, rows);
    // The grid and the scale draw with whatever pen is set. The cursors change it and come last,
    // which also puts them on top of the bars and grid lines.
    painter.setPen(Qt::black);
    drawGrid(painter, drawnRowCount());
    drawScale(painter);
    drawCursors(painter, rows);
}

void TimeTableView::drawContents(QPainter& painter, const std::vector<unsigned long>& rows)
{
    if (!m_delegate)
        return;
    const double areaWidth = width() - kHorizontalFrame;
    const QColor colours[] = { colorForType(0), colorForType(1), colorForType(2) };
    // Runs on through all groups and gives the vertical place, while g and j are what the delegate
    // is asked with.
    unsigned long r = 0;
    for (unsigned long g = 0; g < rows.size(); ++g) {
        for (unsigned long j = 0; j < rows[g]; ++j, ++r) {
            const double top = rowTop(r);
            if (top > height())
                return; // rows below the view are not drawn (nor asked for)
            drawTitle(painter, QRectF(kLeftMargin, top, kTitleWidth, kRowHeight), g, j);
            if (areaWidth <= 0)
                continue;
            const QList<_TTV_NODE> nodes = m_delegate->timeTableViewDateRangesForGroupRow(this, g, j);
            for (const _TTV_NODE& n : nodes) {
                // Nodes outside the day are left out, not clipped (NaN fails every test).
                if (!(n.begin >= 0 && n.begin <= 1 && n.end >= 0 && n.end <= 1 && n.begin <= n.end))
                    continue;
                const QColor& colour = n.type == 1 || n.type == 2 ? colours[n.type] : colours[0];
                // Both edges snapped the same way, so ranges that meet leave no gap between them; a range
                // shorter than a point still shows.
                const int left = qRound(kTimeAreaLeft + n.begin * areaWidth);
                int right = qRound(kTimeAreaLeft + n.end * areaWidth);
                // On a time area 2400 points wide, 12:00:00 to 12:00:10 spans 1200 to 1200.28 from
                // its left edge. Both snap to 1200, so the right edge moves to 1201.
                if (right == left && n.end > n.begin)
                    ++right;
                // A range whose begin equals its end passes the test above but has no width and is
                // not drawn.
                if (right > left)
                    painter.fillRect(QRect(left, int(top), right - left, kRowHeight), colour);
            }
        }
    }
}

// Needs a delegate; drawContents() has checked for one. The check box and text objects are shared
// by all rows, so what differs per row is set again before each drawing.
void TimeTableView::drawTitle(QPainter& painter, const QRectF& rect, unsigned long group, unsigned long row)
{
    const QString title = m_delegate->timeTableViewTitleForGroupRow(this, group, row);
    const QRectF inset = rect.adjusted(kTitleInset, 0, 0, 0);
    if (m_selectable) {
        const bool checked = m_delegate->timeTableViewShouldCheckGroupRow(this, group, row);
        m_cellCheckBox.rect = inset.toAlignedRect();
        m_cellCheckBox.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        // The space taken by the box and its gap is deducted, so the title is shortened to what is
        // really left for it.
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &m_cellCheckBox, this)
            + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &m_cellCheckBox, this);
        m_cellCheckBox.text
            = QFontMetricsF(font()).elidedText(title, Qt::ElideRight, inset.width() - indicator);
        style()->drawControl(QStyle::CE_CheckBox, &m_cellCheckBox, &painter, this);
    } else if (!title.isEmpty()) {
        m_cellTextfield.setFont(font());
        m_cellTextfield.setText(title);
        m_cellTextfield.drawInteriorWithFrame(painter, inset);
    }
}

void TimeTableView::drawGrid(QPainter& painter, int rowCount) const
{
    const double right = width() - kRightMargin;
    const double bottom = rowTop(unsigned(rowCount));
    // One line more than there are rows, to close the last row at the bottom.
    for (int i = 0; i <= rowCount; ++i) {
        const double y = rowTop(unsigned(i));
        painter.drawLine(QPointF(kLeftMargin, y), QPointF(right, y));
    }
    painter.drawLine(QPointF(kLeftMargin, kScaleHeight), QPointF(kLeftMargin, bottom));
    const double end = kTimeAreaLeft + kHours * std::max(32.0, flowColumnWidth());
    painter.drawLine(QPointF(kTimeAreaLeft, bottom), QPointF(kTimeAreaLeft, kScaleHeight));
    painter.drawLine(QPointF(end, bottom), QPointF(end, kScaleHeight));
}

void TimeTableView::drawScale(QPainter& painter) const
{
    const double step = double(width() - kHorizontalFrame) / kTicks;
    // Includes both ends of the day, hence 121 ticks. Tick 10 is labelled 02:00 and tick 120 is
    // labelled 24:00.
    for (int i = 0; i <= kTicks; ++i) {
        const double x = kTimeAreaLeft + i * step;
        const bool labelled = i % kTicksPerLabel == 0;
        painter.drawLine(QPointF(x, labelled ? kLabelTickTop : kTickTop), QPointF(x, kScaleHeight));
        if (labelled)
            painter.drawText(QRectF(x - kLabelWidth / 2, kLabelTop, kLabelWidth, kLabelHeight),
                Qt::AlignCenter, QString::asprintf("%02d:00", 2 * (i / kTicksPerLabel)));
    }
}

void TimeTableView::drawCursors(QPainter& painter, const std::vector<unsigned long>& rows) const
{
    const double dayWidth = kHours * flowColumnWidth();
    unsigned long first = 0;
    for (unsigned long g = 0; g < rows.size(); ++g) {
        // The position is a fraction of the day, so 0.5 puts the line at 12:00. It runs only over
        // the rows of its own group.
        const double x = kTimeAreaLeft + dayWidth * positionOfGroup(g);
        painter.setPen(colorForGroup(g));
        painter.drawLine(QPointF(x, rowTop(first + rows[g])), QPointF(x, rowTop(first)));
        first += rows[g];
    }
}

// ---------------------------------------------------------------------------------------------------
// Mouse

bool TimeTableView::takesClicks() { return !m_delegate || m_delegate->shouldHittedTimeTableView(this); }

// Calls the delegate directly. A given row makes it a selection notice, no row a position notice;
// the row is counted within its group.
void TimeTableView::notify(const QString& name, unsigned long group, std::optional<unsigned long> row)
{
    if (!m_delegate)
        return;
    Notification notification { name, this, { { kGroupKey, qulonglong(group) } } };
    if (row)
        notification.userInfo.insert(kRowKey, qulonglong(*row));
    if (row)
        m_delegate->selectionDidChangeNotification(notification);
    else
        m_delegate->positionDidChangeNotification(notification);
}

void TimeTableView::mousePressEvent(QMouseEvent* event)
{
    if (!takesClicks()) {
        event->ignore();
        return;
    }
    // Taken, so that the release comes here too.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const double hourWidth = flowColumnWidth();
    // Without a time area there is nothing to hit, and the division below would be by zero.
    if (hourWidth <= 0)
        return;
    const QPointF point = event->position();
    const std::vector<unsigned long> rows = groupRows();
    const double areaWidth = width() - kHorizontalFrame;
    unsigned long first = 0;
    for (unsigned long g = 0; g < rows.size(); ++g) {
        if (holds(kTimeAreaLeft, rowTop(first), areaWidth, double(kRowHeight) * rows[g], point)) {
            // At 100 points per hour, a click 600 points into the time area gives 600 / 2400 =
            // 0.25, which is 06:00.
            const double p = (point.x() - kTimeAreaLeft) / (kHours * hourWidth);
            // A click on the position already held neither repaints nor notifies.
            if (p != positionOfGroup(g)) {
                // Stored before the notice, so a delegate that asks for the group's position gets
                // the new one.
                m_positions.insert(g, p);
                update();
                notify(kPositionDidChangeNotification, g, std::nullopt);
                return;
            }
        }
        first += rows[g];
    }
}

void TimeTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!takesClicks()) {
        event->ignore();
        return;
    }
    event->accept();
    // Check boxes react to the release, and only the place of the release counts, not where the
    // button went down.
    if (!m_selectable || event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->position();
    const std::vector<unsigned long> rows = groupRows();
    unsigned long first = 0;
    for (unsigned long g = 0; g < rows.size(); ++g) {
        if (holds(kLeftMargin, rowTop(first), kTitleWidth, double(kRowHeight) * rows[g], point)) {
            // This row is counted through all groups; subtracting first makes it relative to the
            // group. With groups of 2 and 3 rows, row 3 is reported as row 1 of group 1.
            const auto row = static_cast<unsigned long>(std::trunc((point.y() - kScaleHeight) / kRowHeight));
            // The table neither stores the selection nor repaints here. The new check mark shows
            // at the next paint, when the delegate is asked for it.
            notify(kSelectionDidChangeNotification, g, row - first);
            return;
        }
        first += rows[g];
    }
}

void TimeTableView::mouseMoveEvent(QMouseEvent* event)
{
    // Only remembered: the tool tip is computed when it is asked for, so a move redraws nothing.
    m_location = event->position();
    YRBackground::mouseMoveEvent(event);
}

bool TimeTableView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return YRBackground::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    // The place the tip was asked for replaces the last remembered move, so the text matches the
    // pointer.
    m_location = help->pos();
    const QString text = toolTipText();
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Qt hides the tip once the pointer leaves this area, which covers the titles and the time
    // area but not the scale above them.
    const QRect tipArea(
        kLeftMargin, kScaleHeight, width() - kLeftMargin - kRightMargin, kRowHeight * drawnRowCount());
    QToolTip::showText(help->globalPos(), text, this, tipArea);
    return true;
}
