#pragma once

// One calendar day as a horizontal 24-hour time line with one row per channel,
// rows arranged in groups (one group on the local playback screen, one per
// recorder on the recorder playback screen). A row shows its title (a check box
// when the time line is selectable) and the day's recorded ranges as coloured
// bars; each group has a cursor at a fraction of the day. A click in a group's
// time area moves its cursor and tells the delegate; a click on a title of a
// selectable time line tells the delegate which row; tool tips show the time of
// day under the pointer or the row's title. All content comes from the delegate,
// asked afresh at every drawing and click: the view keeps only the cursor
// positions and the last mouse location.
//
// Geometry in view coordinates (origin top left): titles from x 5 to 133, the
// time area from 133 to W - 32, the scale band above y 30, rows of 32 from y 30,
// at least 4 rows and 933 points of width. Inside a scroll area (see
// TimeTableViewportWatcher) the layout step sizes the view to fill the visible
// area and grow beyond it with many rows. Main thread.

#include "core/widgets/VerticallyCenteredTFCell.h"
#include "core/widgets/YRBackground.h"

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QStyleOptionButton>

#include <array>
#include <optional>
#include <vector>

class TimeTableViewDelegate;

class TimeTableView : public YRBackground {
    Q_OBJECT
public:
    static constexpr int kLeftMargin = 5;
    static constexpr int kTitleWidth = 128;
    static constexpr int kTimeAreaLeft = kLeftMargin + kTitleWidth;
    static constexpr int kRightMargin = 32;
    static constexpr int kScaleHeight = 30;
    static constexpr int kRowHeight = 32;
    static constexpr int kBottomMargin = 5;
    static constexpr int kMinRows = 4;
    static constexpr int kMinWidth = 933;
    // The title's inset from the left of its rectangle.
    static constexpr int kTitleInset = 8;

    static const QString kPositionDidChangeNotification;
    static const QString kSelectionDidChangeNotification;
    static const QString kGroupKey;
    static const QString kRowKey;

    explicit TimeTableView(QWidget* parent = nullptr);
    ~TimeTableView() override;

    // Not owned; its owner clears it before it goes away.
    TimeTableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TimeTableViewDelegate* delegate);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable);

    // The cursor of a group as a fraction of the day; 0.0 for a group never set.
    double positionOfGroup(unsigned long group) const;
    // Stores the position as given (no clamping) and redraws.
    void setPositionForGroup(double position, unsigned long group);

    // The layout step, then a redraw: the screens call it whenever their content changes.
    void reloadData();
    // The layout step: the view takes the width max(933, the parent's width) and the
    // height max(32 R + 35, the parent's height), R = rows over all groups, at least 4.
    void modifyFrameRect();

    // The colour of the ranges of a type (0 blue, 1 green, 2 red, anything else blue).
    static QColor colorForType(int type);
    // The colour of group g's cursor: yellow, green, black for g mod 3 = 0, 1, 2.
    QColor colorForGroup(unsigned long group) const;

    // The width of an hour: max(0, (W - 165) / 24). Zero until the view is laid out.
    double flowColumnWidth() const;
    // Points per second.
    double precision() const;
    // (hours from the start of the time area, fractional row number); none while
    // the hour width is 0.
    std::optional<QPointF> pointToLocation(const QPointF& point) const;
    // The time of day of a fraction, truncated to whole seconds.
    static void getHourMinuteSecondFromPosition(int* hour, int* minute, int* second, double fraction);
    // The delegate's title of a row counted over all groups; null for a negative
    // row, a row beyond the last, or without a delegate.
    QString titleOfRow(int row) const;

    // The last mouse position over the view, and the tool tip it gives (empty: none).
    QPointF location() const { return m_location; }
    QString toolTipText() const;

    // The number of rows drawn: the rows of all groups, at least 4.
    int drawnRowCount() const;
    // The height the layout step asks for R rows.
    static int contentHeight(int rows) { return kRowHeight * rows + kScaleHeight + kBottomMargin; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Rows of each group as the delegate gives them now (empty without a delegate).
    std::vector<unsigned long> groupRows() const;
    bool takesClicks();
    void drawContents(QPainter& painter, const std::vector<unsigned long>& rows);
    void drawTitle(QPainter& painter, const QRectF& rect, unsigned long group, unsigned long row);
    void drawGrid(QPainter& painter, int rowCount) const;
    void drawScale(QPainter& painter) const;
    void drawCursors(QPainter& painter, const std::vector<unsigned long>& rows) const;
    void notify(const QString& name, unsigned long group, std::optional<unsigned long> row);

    TimeTableViewDelegate* m_delegate = nullptr;
    bool m_selectable = false;
    QHash<unsigned long, double> m_positions;
    std::array<QColor, 3> m_groupColors;
    QPointF m_location;
    // One check box and one text cell draw every title.
    QStyleOptionButton m_cellCheckBox;
    VerticallyCenteredTFCell m_cellTextfield;
};
