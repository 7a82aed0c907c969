#pragma once

// The weekly half-hour plan editor: a grid of 7 day rows by 48 half hours.
// The plan is held as seven signed 64-bit masks (bit j of row i = half hour j of
// that row's day, the layout of ScheduledTask::data); only bits 0..47 are shown
// and edited. The owner loads masks with setSchedule() and reads them back with
// getSchedule() when it saves; the widget sends no signal and never reorders days.
// Main thread only.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>

// Labelling of the day rows (any other value draws no day labels).
enum TimePickerStyle : unsigned int {
    TimePickerStyleMondayFirst = 0, // Monday to Sunday, the default
    TimePickerStyleSundayFirst = 1, // Sunday to Saturday
};

class TimePickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDayCount = 7;
    static constexpr int kHalfHourCount = 48;
    static constexpr qreal kDayColumnWidth = 64;
    static constexpr qreal kHourStripHeight = 33;
    static constexpr qreal kRowHeight = 28;
    static constexpr qreal kCellAreaHeight = kDayCount * kRowHeight; // 196
    static constexpr qreal kViewHeight = kHourStripHeight + kCellAreaHeight; // 229

    explicit TimePickerView(QWidget* parent = nullptr);
    ~TimePickerView() override;

    // Copies the seven masks `schedule` points to and redraws; the header toggles stay.
    void setSchedule(const int64_t* schedule);
    // n <= 7: copies the first n masks into `schedule` and answers true;
    // n > 7: copies nothing and answers false.
    bool getSchedule(int64_t* schedule, unsigned long lenght) const;

    // The order of the day rows (a TimePickerStyle: Monday or Sunday first); not
    // setStyle()/style(), which QWidget already has.
    void setDayStyle(unsigned int style);
    unsigned int dayStyle() const { return m_style; }

    // Clears every header toggle and redraws; the masks stay.
    void reloadData();

    // Fixes the height to 229 at the present width; inside a
    // layout the widget also keeps its width and sits at the top left of its cell.
    void adjustFrame();

    qreal cellWidth() const;
    // View point to fractional (half hour, row) cell coordinates.
    QPointF pointToLocation(const QPointF& point) const;

    // Editing primitives; bits 48..63 are never changed, indexes out of range change nothing.
    void alterRow(int row, int column);
    void setColumn(int column, bool state);
    void setRow(int row, bool state);
    void setState(bool state);

    bool rowState(int row) const;
    bool columnState(int column) const;
    bool allState() const { return m_allState; }
    QPointF anchorLocation() const { return m_anchorLocation; }
    // The cell area: origin (64, 33), 48 cells wide, 196 high.
    QRectF pickerZone() const;
    // The areas that show the pointing-hand cursor: the hour strip and the day column.
    QList<QRectF> handCursorRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The localisation keys of the day labels, top row first, for a style; empty for
    // a style that draws no labels.
    static QStringList dayKeysForStyle(unsigned int style);

    // The highlight of the toggled header texts: red 48, green 131, blue 251.
    static QColor highlightColor();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void mouseDown(const QPointF& point);
    void mouseDragged(const QPointF& point);
    void resetCursorRects(const QPointF& point);
    void changed();

    void drawRect(QPainter& painter);
    void drawRowHeaderWithRect(QPainter& painter, const QRectF& rect);
    void drawUnSelectedCell(QPainter& painter);
    void drawImage(QPainter& painter);
    QImage overlayImage();
    void drawImageBackgroundWithHeaderRect(
        QPainter& painter, const QRectF& headerRect, const QRectF& cellRect);
    void drawColumnHeaderText(QPainter& painter);
    void drawGridLines(QPainter& painter);
    void eraseUnselectedCells(QPainter& painter);
    void drawShadow(QPainter& painter, const QImage& rows);

    bool isSelected(int row, int column) const;
    QRectF cellRect(int row, int column, qreal top) const;

    std::array<int64_t, kDayCount> m_schedule {};
    std::array<bool, kDayCount> m_rowStates {};
    std::array<bool, kHalfHourCount> m_columnStates {};
    bool m_allState = false;
    unsigned int m_style = TimePickerStyleMondayFirst;
    QPointF m_anchorLocation;
    // The overlay (day column, selected cells, their shadow) is rebuilt only when
    // the masks, the style or the size changed.
    QImage m_overlayCache;
    QImage m_shadowCache;
    bool m_overlayDirty = true;
};
