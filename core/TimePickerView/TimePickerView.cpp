/*
 * Edits and draws a week of half hours kept as one bit mask per day row. A left press or drag is
 * mapped to a row and column, changes bits in m_schedule and ends in changed(), which marks the
 * cached overlay stale and asks for a repaint. Painting goes in layers: the hour strip, the green
 * unselected cells, a shadow, then an overlay image with the day column and the red selected
 * cells. Overlay and shadow survive between paints, so code that alters the masks, the labels or
 * the size must set m_overlayDirty.
 */
#include "core/TimePickerView/TimePickerView.h"

#include "core/widgets/KOVImages.h"
#include "platform/foundation/Localization.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The overlay picture covers the cell area with this margin above and below.
constexpr qreal kOverlayMargin = 10;
constexpr qreal kOverlayHeight = TimePickerView::kCellAreaHeight + 2 * kOverlayMargin; // 216
constexpr qreal kDefaultCellWidth = 14;
constexpr qreal kMinimumCellWidth = 6;
constexpr qreal kDayLabelX = 8;
constexpr int kHeaderFontSize = 13;
constexpr int kDayFontSize = 12;
// Shadow of the selected cells: black at alpha 0.5, 3 down, blur radius 4.
constexpr qreal kShadowAlpha = 0.5;
constexpr qreal kShadowOffsetY = 3;
constexpr int kShadowBoxRadius = 2; // three box passes of this radius approximate a blur of 4
constexpr int kShadowPasses = 3;
// Three passes of radius 2 spread the alpha by at most 6 pixels, so a border of 8 holds the whole
// blur without cutting it off.
constexpr int kShadowMargin = 8;
// Bits 0 to 47 set. setRow() works through this mask so that bits 48 to 63 keep their loaded
// values.
constexpr uint64_t kHalfHourBits = (uint64_t(1) << TimePickerView::kHalfHourCount) - 1;

// The style hint lets Qt pick another sans-serif face where Helvetica is absent. The size is in
// pixels, because the strip and row heights it has to fit are fixed.
QFont boldFont(int pixelSize)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

QColor calibratedWhite(qreal white, qreal alpha = 1.0)
{
    return QColor::fromRgbF(white, white, white, alpha);
}

// Separable box blur of an 8-bit alpha plane, in place.
void blurAlpha(std::vector<uint8_t>& plane, int width, int height, int radius, int passes)
{
    if (width <= 0 || height <= 0 || radius <= 0)
        return;
    // Results are collected here first, since the sliding window still has to subtract the
    // original samples behind the current position.
    std::vector<uint8_t> line(std::max(width, height));
    const int span = 2 * radius + 1;
    // Keeps a running sum over 2 * radius + 1 samples, adding the one that enters and subtracting
    // the one that leaves, so the cost does not grow with the radius. Samples outside the line
    // count as zero. With radius 2, a lone 255 becomes 255 / 5 = 51 at five neighbouring
    // positions.
    auto blurLine = [&](uint8_t* base, int count, int stride) {
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < count) ? base[i * stride] : 0;
        for (int i = 0; i < count; ++i) {
            line[i] = uint8_t(sum / span);
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0)
                sum -= base[out * stride];
            if (in < count)
                sum += base[in * stride];
        }
        for (int i = 0; i < count; ++i)
            base[i * stride] = line[i];
    };
    // Blurring rows and then columns gives the same shape as a square box at far less cost;
    // repeating it brings the box close to a smooth bell curve.
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y)
            blurLine(plane.data() + size_t(y) * width, width, 1);
        for (int x = 0; x < width; ++x)
            blurLine(plane.data() + x, height, width);
    }
}

} // namespace

TimePickerView::TimePickerView(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is down, and the hand cursor would not
    // follow a plain hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The default size, 64 + 48 * 14 = 736 wide, has to be set first, because adjustFrame()
    // derives its width from the present one.
    resize(sizeHint());
    adjustFrame();
}

TimePickerView::~TimePickerView() = default;

QColor TimePickerView::highlightColor() { return QColor(48, 131, 251); }

QSize TimePickerView::sizeHint() const
{
    return QSize(int(kDayColumnWidth + kHalfHourCount * kDefaultCellWidth), int(kViewHeight));
}

QSize TimePickerView::minimumSizeHint() const
{
    return QSize(int(kDayColumnWidth + kHalfHourCount * kMinimumCellWidth), int(kViewHeight));
}

void TimePickerView::setSchedule(const int64_t* schedule)
{
    // A null pointer leaves the plan as it was; any other must point to at least seven masks.
    if (!schedule)
        return;
    std::copy(schedule, schedule + kDayCount, m_schedule.begin());
    changed();
}

bool TimePickerView::getSchedule(int64_t* schedule, unsigned long lenght) const
{
    // The length counts masks, not bytes: 3 copies rows 0 to 2. A null target is accepted only
    // together with length 0.
    if (lenght > unsigned(kDayCount))
        return false;
    if (lenght > 0 && !schedule)
        return false;
    std::copy(m_schedule.begin(), m_schedule.begin() + lenght, schedule);
    return true;
}

void TimePickerView::setDayStyle(unsigned int style)
{
    // Only the labels change. Row 0 keeps its mask, whether it is then labelled Monday or Sunday.
    m_style = style;
    changed();
}

void TimePickerView::reloadData()
{
    // The overlay is not marked stale here, because the toggles colour only the hour strip, which
    // is drawn afresh on each paint.
    m_rowStates.fill(false);
    m_columnStates.fill(false);
    m_allState = false;
    update();
}

void TimePickerView::adjustFrame()
{
    const qreal width = kHalfHourCount * cellWidth() + kDayColumnWidth;
    QWidget* parent = parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    // Being a child of a parent with a layout is not enough: the widget must already have been
    // added to that layout, otherwise it is sized directly.
    if (layout && layout->indexOf(this) >= 0) {
        setFixedSize(int(std::lround(width)), int(kViewHeight));
        layout->setAlignment(this, Qt::AlignLeft | Qt::AlignTop);
    } else {
        setFixedHeight(int(kViewHeight));
        resize(int(std::lround(width)), int(kViewHeight));
    }
}

QRectF TimePickerView::pickerZone() const
{
    return QRectF(kDayColumnWidth, kHourStripHeight, kHalfHourCount * cellWidth(), kCellAreaHeight);
}

// Fractional in general, and negative when the widget is narrower than the day column.
qreal TimePickerView::cellWidth() const { return (width() - kDayColumnWidth) / kHalfHourCount; }

// The whole part of each coordinate is the cell index and the fraction is the place inside the
// cell. At width 736 the point (100, 70) gives (36 / 14, 37 / 28), about (2.57, 1.32), so column 2
// of row 1. With no room for cells, x becomes -1, which the callers' column checks reject.
QPointF TimePickerView::pointToLocation(const QPointF& point) const
{
    const qreal cw = cellWidth();
    return QPointF(
        cw > 0 ? (point.x() - kDayColumnWidth) / cw : -1, (point.y() - kHourStripHeight) / kRowHeight);
}

void TimePickerView::alterRow(int row, int column)
{
    if (row < 0 || row >= kDayCount || column < 0 || column >= kHalfHourCount)
        return;
    // XOR flips just this half hour: with bits 0 and 2 set, column 2 leaves only bit 0. The work
    // is done unsigned to keep sign handling out of the bit operations. Like the other editing
    // primitives, this marks the overlay stale but requests no repaint; the mouse handlers do that
    // through changed().
    m_schedule[row] = int64_t(uint64_t(m_schedule[row]) ^ (uint64_t(1) << column));
    m_overlayDirty = true;
}

void TimePickerView::setColumn(int column, bool state)
{
    if (column < 0 || column >= kHalfHourCount)
        return;
    const uint64_t bit = uint64_t(1) << column;
    for (auto& mask : m_schedule)
        mask = int64_t(state ? (uint64_t(mask) | bit) : (uint64_t(mask) & ~bit));
    m_overlayDirty = true;
}

void TimePickerView::setRow(int row, bool state)
{
    if (row < 0 || row >= kDayCount)
        return;
    const uint64_t mask = uint64_t(m_schedule[row]);
    // Both branches touch only the 48 shown bits, so any higher bits loaded with the schedule
    // survive.
    m_schedule[row] = int64_t(state ? (mask | kHalfHourBits) : (mask & ~kHalfHourBits));
    m_overlayDirty = true;
}

void TimePickerView::setState(bool state)
{
    for (int row = 0; row < kDayCount; ++row)
        setRow(row, state);
}

// Reports the header toggle, not whether the row's half hours are all selected; editing single
// cells leaves it unchanged. The range test comes first so that a bad index never reaches the
// array.
bool TimePickerView::rowState(int row) const { return row >= 0 && row < kDayCount && m_rowStates[row]; }

bool TimePickerView::columnState(int column) const
{
    return column >= 0 && column < kHalfHourCount && m_columnStates[column];
}

QList<QRectF> TimePickerView::handCursorRects() const
{
    return { QRectF(0, 0, width(), kHourStripHeight), QRectF(0, 0, kDayColumnWidth, height()) };
}

// update() only queues a paint, so several changes in one event are drawn together.
void TimePickerView::changed()
{
    m_overlayDirty = true;
    update();
}

// --- events

void TimePickerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // The base class ignores the press, which lets the parent widget receive it.
        QWidget::mousePressEvent(event);
        return;
    }
    mouseDown(event->position());
    event->accept();
}

void TimePickerView::mouseMoveEvent(QMouseEvent* event)
{
    // Done before the button test, so the cursor follows the pointer during a drag as well as a
    // hover.
    resetCursorRects(event->position());
    if (event->buttons() & Qt::LeftButton) {
        mouseDragged(event->position());
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

// Splits the view into four zones: cells, hour strip, day column and the corner. A point exactly
// on x = 64 or y = 33 counts as header. Header presses flip their own stored toggle and apply that
// value to the masks, so the first press on an untoggled column selects it whole, even if some of
// its cells were already selected.
void TimePickerView::mouseDown(const QPointF& point)
{
    const qreal x = point.x();
    const qreal y = point.y();
    const QPointF location = pointToLocation(point);
    // floor() rather than a plain cast, which would turn -0.5 into 0 and make a point just outside
    // the grid hit the first cell.
    const int column = int(std::floor(location.x()));
    const int row = int(std::floor(location.y()));
    const bool columnValid = column >= 0 && column < kHalfHourCount;
    const bool rowValid = row >= 0 && row < kDayCount;

    if (x > kDayColumnWidth && y > kHourStripHeight) {
        if (columnValid && rowValid) {
            // Remembers the cell just flipped, so that small movements inside it do not flip it
            // back in mouseDragged().
            m_anchorLocation = location;
            alterRow(row, column);
        }
    } else if (y <= kHourStripHeight && x > kDayColumnWidth) {
        if (columnValid) {
            m_columnStates[column] = !m_columnStates[column];
            setColumn(column, m_columnStates[column]);
        }
    } else if (x <= kDayColumnWidth && y > kHourStripHeight) {
        if (rowValid) {
            m_rowStates[row] = !m_rowStates[row];
            setRow(row, m_rowStates[row]);
        }
    } else {
        // The corner sets all row and column toggles to its own new value, which keeps the headers
        // in step with the now uniform grid.
        m_allState = !m_allState;
        m_rowStates.fill(m_allState);
        m_columnStates.fill(m_allState);
        setState(m_allState);
    }
    changed();
}

void TimePickerView::mouseDragged(const QPointF& point)
{
    const QRectF zone(
        kDayColumnWidth, kHourStripHeight, width() - kDayColumnWidth, height() - kHourStripHeight);
    // Left and top edges are inside, right and bottom are not. This also rules out negative
    // indexes, so only the upper bounds are tested below.
    const bool inside = point.x() >= zone.left() && point.x() < zone.right() && point.y() >= zone.top()
        && point.y() < zone.bottom();
    if (inside) {
        const QPointF location = pointToLocation(point);
        const int column = int(std::floor(location.x()));
        const int row = int(std::floor(location.y()));
        const int anchorColumn = int(std::floor(m_anchorLocation.x()));
        const int anchorRow = int(std::floor(m_anchorLocation.y()));
        // Acts only when the pointer enters another cell than the anchor. Moving from x location
        // 2.57 to 2.9 does nothing, while 3.1 flips column 3 and makes it the new anchor.
        // Returning to a cell flips it again.
        if ((row != anchorRow || column != anchorColumn) && row < kDayCount && column < kHalfHourCount) {
            m_anchorLocation = location;
            alterRow(row, column);
        }
    }
    changed();
}

void TimePickerView::resetCursorRects(const QPointF& point)
{
    static const QCursor handCursor(Qt::PointingHandCursor);
    bool overHeader = false;
    for (const QRectF& rect : handCursorRects())
        overHeader = overHeader || rect.contains(point);
    if (overHeader)
        setCursor(handCursor);
    else
        unsetCursor();
}

void TimePickerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_overlayDirty = true;
}

// --- drawing

bool TimePickerView::isSelected(int row, int column) const
{
    // No range check: callers pass indexes from loops over the grid. The unsigned shift keeps the
    // sign bit from being copied down.
    return (uint64_t(m_schedule[row]) >> column) & 1;
}

// `top` is the y of row 0, since the widget starts the rows at 33 and the overlay image at its
// margin of 10. The extra pixel each way makes neighbours overlap, closing the gaps that
// fractional cell widths would leave.
QRectF TimePickerView::cellRect(int row, int column, qreal top) const
{
    const qreal cw = cellWidth();
    return QRectF(kDayColumnWidth + column * cw, top + kRowHeight * row, cw + 1, kRowHeight + 1);
}

void TimePickerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawRect(painter);
}

void TimePickerView::drawRect(QPainter& painter)
{
    drawRowHeaderWithRect(
        painter, QRectF(0, 0, kDayColumnWidth + kHalfHourCount * cellWidth(), kHourStripHeight));
    // The green cells go first; the overlay is transparent over them and lets them show through.
    drawUnSelectedCell(painter);
    drawImage(painter);
}

void TimePickerView::drawRowHeaderWithRect(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.fillRect(rect, Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = boldFont(kHeaderFontSize);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    // Centres the text height in the strip: half of the space left over goes above, and the ascent
    // leads from the text top to the baseline that drawText() expects.
    const qreal baseline = (kHourStripHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    const QColor white(Qt::white);
    const QColor highlight = highlightColor();

    const QString all = KOVLocalizedString(QStringLiteral("ALL"));
    painter.setPen(m_allState ? highlight : white);
    painter.drawText(QPointF((kDayColumnWidth - metrics.horizontalAdvance(all)) / 2, baseline), all);

    const qreal cw = cellWidth();
    // Each hour label covers two columns, and its two digits show their toggles separately. For
    // hour 9, the "0" takes the colour of column 18 and the "9" that of column 19.
    for (int hour = 0; hour < 24; ++hour) {
        const QString text = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
        const QString first = text.left(1);
        const QString second = text.mid(1);
        const qreal left = kDayColumnWidth + 2 * hour * cw;
        const qreal x = left + (2 * cw - metrics.horizontalAdvance(text)) / 2;
        painter.setPen(m_columnStates[2 * hour] ? highlight : white);
        painter.drawText(QPointF(x, baseline), first);
        painter.setPen(m_columnStates[2 * hour + 1] ? highlight : white);
        painter.drawText(QPointF(x + metrics.horizontalAdvance(first), baseline), second);
    }
    painter.restore();
}

void TimePickerView::drawUnSelectedCell(QPainter& painter)
{
    // One path for all cells, so that the overlapping extra pixel of neighbouring
    // cells is not blended twice.
    QPainterPath cells;
    QPainterPath lines;
    // Under the default odd-even rule, the strips where two cells overlap would count as outside
    // and stay unpainted.
    cells.setFillRule(Qt::WindingFill);
    lines.setFillRule(Qt::WindingFill);
    const qreal cw = cellWidth();
    for (int row = 0; row < kDayCount; ++row) {
        for (int column = 0; column < kHalfHourCount; ++column) {
            if (isSelected(row, column))
                continue;
            const QRectF cell = cellRect(row, column, kHourStripHeight);
            cells.addRect(cell);
            lines.addRect(QRectF(cell.left(), cell.top(), 1, kRowHeight));
            lines.addRect(QRectF(cell.left(), cell.top(), cw, 1));
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(cells, QColor::fromRgbF(0.539, 0.784, 0.601, 0.8));
    painter.fillPath(lines, calibratedWhite(0.5, 0.4));
    painter.restore();
}

QImage TimePickerView::overlayImage()
{
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels, rounded up. Setting its pixel ratio before the painter
    // starts lets the drawing below use the widget's logical units.
    QImage image(QSize(int(std::ceil(width() * ratio)), int(std::ceil(kOverlayHeight * ratio))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF headerRect(0, 0, kDayColumnWidth, kOverlayHeight);
    const QRectF cellArea(kDayColumnWidth, 0, width() - kDayColumnWidth, kOverlayHeight);
    drawImageBackgroundWithHeaderRect(painter, headerRect, cellArea);
    drawColumnHeaderText(painter);
    drawGridLines(painter);
    // Has to come last: the background and grid cover the whole cell area, and clearing the
    // unselected cells is what leaves only the selected ones.
    eraseUnselectedCells(painter);
    painter.end();
    // Only the rows part is shown.
    return image.copy(QRect(0, int(std::lround(kOverlayMargin * ratio)), image.width(),
        int(std::lround(kCellAreaHeight * ratio))));
}

void TimePickerView::drawImageBackgroundWithHeaderRect(
    QPainter& painter, const QRectF& headerRect, const QRectF& cellRect)
{
    static const QPixmap pattern = KOVImages::imageNamed(QStringLiteral("BGPattern"));
    // Falls back to a plain light grey when the pattern image cannot be loaded.
    if (pattern.isNull())
        painter.fillRect(headerRect, calibratedWhite(0.9));
    else
        painter.fillRect(headerRect, QBrush(pattern));
    painter.fillRect(cellRect, Qt::red);
}

QStringList TimePickerView::dayKeysForStyle(unsigned int style)
{
    if (style == TimePickerStyleMondayFirst)
        return { KOV_KEY("Mon"), KOV_KEY("Tue"), KOV_KEY("Wed"), KOV_KEY("Thu"), KOV_KEY("Fri"),
            KOV_KEY("Sat"), KOV_KEY("Sun") };
    if (style == TimePickerStyleSundayFirst)
        return { KOV_KEY("Sun"), KOV_KEY("Mon"), KOV_KEY("Tue"), KOV_KEY("Wed"), KOV_KEY("Thu"),
            KOV_KEY("Fri"), KOV_KEY("Sat") };
    return {};
}

void TimePickerView::drawColumnHeaderText(QPainter& painter)
{
    const QStringList keys = dayKeysForStyle(m_style);
    // A style without labels yields an empty list, and the day column then stays blank.
    if (keys.size() != kDayCount)
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = boldFont(kDayFontSize);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(calibratedWhite(0.322));
    for (int row = 0; row < kDayCount; ++row) {
        const qreal top = kOverlayMargin + kRowHeight * row;
        const qreal baseline
            = top + (kRowHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
        painter.drawText(QPointF(kDayLabelX, baseline), KOVLocalizedString(keys[row]));
    }
    painter.restore();
}

void TimePickerView::drawGridLines(QPainter& painter)
{
    const qreal cw = cellWidth();
    const QColor grey = calibratedWhite(0.678);
    const QColor faint = calibratedWhite(1.0, 0.2);
    for (int row = 0; row < kDayCount; ++row) {
        const qreal top = kOverlayMargin + kRowHeight * row;
        // The 2-pixel white line goes first and the grey one covers its upper pixel, leaving a
        // grey line with a light edge beneath it.
        painter.fillRect(QRectF(0, top, kDayColumnWidth, 2), calibratedWhite(1.0, 0.8));
        painter.fillRect(QRectF(0, top, kDayColumnWidth, 1), grey);
        painter.fillRect(QRectF(kDayColumnWidth, top, width() - kDayColumnWidth, 1), faint);
    }
    painter.fillRect(QRectF(0, kOverlayMargin, 1, kCellAreaHeight), grey);
    for (int column = 0; column < kHalfHourCount; ++column)
        painter.fillRect(QRectF(kDayColumnWidth + column * cw, kOverlayMargin, 1, kCellAreaHeight), faint);
}

void TimePickerView::eraseUnselectedCells(QPainter& painter)
{
    painter.save();
    // Clear mode sets the covered pixels to fully transparent. With normal blending, painting a
    // transparent colour would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (int row = 0; row < kDayCount; ++row) {
        for (int column = 0; column < kHalfHourCount; ++column) {
            if (!isSelected(row, column))
                painter.fillRect(cellRect(row, column, kOverlayMargin), Qt::transparent);
        }
    }
    painter.restore();
}

// Builds the shadow from the overlay's alpha alone: copy it into a plane with an empty border,
// blur it, then write it as black at half strength. The result is reused until drawImage() drops
// it along with a stale overlay.
void TimePickerView::drawShadow(QPainter& painter, const QImage& rows)
{
    if (m_shadowCache.isNull()) {
        const qreal ratio = rows.devicePixelRatio();
        const int margin = int(std::ceil(kShadowMargin * ratio));
        const int w = rows.width() + 2 * margin;
        const int h = rows.height() + 2 * margin;
        std::vector<uint8_t> plane(size_t(w) * h, 0);
        const QImage source = rows.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            uint8_t* out = plane.data() + size_t(y + margin) * w + margin;
            for (int x = 0; x < source.width(); ++x)
                out[x] = uint8_t(qAlpha(line[x]));
        }
        // The radius grows with the pixel ratio, 2 at ratio 1 and 4 at ratio 2, so the blur looks
        // equally wide on each screen.
        blurAlpha(plane, w, h, std::max(1, int(std::lround(kShadowBoxRadius * ratio))), kShadowPasses);
        QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
            const uint8_t* in = plane.data() + size_t(y) * w;
            // Black has zero colour channels, so these values are valid premultiplied pixels at
            // any alpha. Full coverage of 255 becomes 128.
            for (int x = 0; x < w; ++x)
                line[x] = qRgba(0, 0, 0, int(std::lround(in[x] * kShadowAlpha)));
        }
        shadow.setDevicePixelRatio(ratio);
        m_shadowCache = shadow;
    }
    // Repeats the rounding used for the border, then converts it to logical units, so the shadow
    // lines up with the cells. At ratio 1 it is drawn at (-8, 28), which puts its content 3 below
    // the rows' top at 33.
    const qreal margin
        = std::ceil(kShadowMargin * m_shadowCache.devicePixelRatio()) / m_shadowCache.devicePixelRatio();
    painter.drawImage(QPointF(-margin, kHourStripHeight + kShadowOffsetY - margin), m_shadowCache);
}

void TimePickerView::drawImage(QPainter& painter)
{
    // The pixel ratio is compared too, because it can change without a resize, for example when
    // the window moves to another screen.
    const bool stale = m_overlayDirty || m_overlayCache.isNull()
        || m_overlayCache.deviceIndependentSize().width() != width()
        || m_overlayCache.devicePixelRatio() != devicePixelRatioF();
    if (stale) {
        m_overlayCache = overlayImage();
        // The shadow is derived from the old overlay, so it is dropped here and drawShadow() makes
        // a new one.
        m_shadowCache = QImage();
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawShadow(painter, m_overlayCache);
    painter.drawImage(QPointF(0, kHourStripHeight), m_overlayCache);
    painter.restore();
    m_overlayDirty = false;
}
