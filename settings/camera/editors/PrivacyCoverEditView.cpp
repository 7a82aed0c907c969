/*
 * Keeps a limited list of rectangles, paints them, and lets the mouse draw a new one or select an
 * existing one. Entries are stored as fractions of the view, origin at the bottom left, so a
 * resize needs no change to them; view units are worked out on demand. A press clears the
 * selection, a drag builds m_newRect through an Anchor that clips against this view, and the
 * release stores that rectangle or selects the entry under the pointer. Removed entries become
 * blank slots, which keeps the other indexes stable.
 */
#include "settings/camera/editors/PrivacyCoverEditView.h"

#include "settings/camera/editors/PrivacyCoverEditViewDelegate.h"

#include "core/helpers/BottomLeftOrigin.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

const QString PrivacyCoverEditView::kSelectedAreaDidChange = QStringLiteral("selected area did change");

namespace {

// Two rectangles count as equal when each value differs by less than this.
constexpr double kEqualRectTolerance = 1e-6;
const QColor kAreaFill(255, 0, 0, 102); // red at alpha 0.4
const QColor kSelectedFrame(Qt::blue);
const QColor kFrame(Qt::yellow);
constexpr double kBoundsFrameWidth = 2.0;
// The entry's number sits this far right of and above the entry's top-left corner.
constexpr double kNumberOffset = 2.0;

bool equalRect(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) < kEqualRectTolerance && std::abs(a.y() - b.y()) < kEqualRectTolerance
        && std::abs(a.width() - b.width()) < kEqualRectTolerance
        && std::abs(a.height() - b.height()) < kEqualRectTolerance;
}

} // namespace

PrivacyCoverEditView::PrivacyCoverEditView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

PrivacyCoverEditView::~PrivacyCoverEditView() = default;

void PrivacyCoverEditView::setNeedDisplayIndex(bool display)
{
    m_needDisplayIndex = display;
    update();
}

QVector<QRectF> PrivacyCoverEditView::areas() const
{
    QVector<QRectF> rects;
    rects.reserve(m_areas.size());
    // Blank entries yield null rectangles instead of being left out, so positions here match the
    // entry indexes.
    for (const Entry& e : m_areas)
        rects.append(rectFromTexture(e.texture));
    return rects;
}

void PrivacyCoverEditView::addArea(const QRectF& textureRect)
{
    // Blank slots count towards the limit here, because this method only appends; mouseUp() is
    // what refills them.
    if (areaCount() >= m_rcCountLimit)
        return;
    const QRectF clipped = clipTexture(textureRect);
    // An empty rectangle still takes a slot, marked as not loaded, so later areas keep the index
    // the caller expects.
    m_areas.append({ isEmptyRect(clipped) ? QRectF() : clipped, !isEmptyRect(clipped) });
    update();
}

void PrivacyCoverEditView::removeAreaAtIndex(std::int64_t index)
{
    if (index < 0 || index >= areaCount())
        return;
    // Blanked before the search below, so the removed entry cannot be chosen as the next
    // selection.
    m_areas[index] = Entry {};
    m_indexOfSelectedArea = indexOfNextSelectArea();
    update();
}

void PrivacyCoverEditView::selectAreaAtIndex(std::int64_t index)
{
    // An index out of range clears the selection. The delegate is not told of a selection made
    // here, only of one made with the mouse.
    m_indexOfSelectedArea = index >= 0 && index < areaCount() ? index : NSNotFound;
    update();
}

QVector<QRectF> PrivacyCoverEditView::allAreas() const
{
    QVector<QRectF> rects;
    rects.reserve(m_areas.size());
    // Validity is judged in view units at the current size, but the stored fractions are returned.
    // An entry smaller than a handle or reaching outside the view comes back as a null rectangle,
    // and a view without size gives only null ones.
    for (const Entry& e : m_areas)
        rects.append(isValidRect(rectFromTexture(e.texture)) ? e.texture : QRectF());
    return rects;
}

bool PrivacyCoverEditView::isLoadedArea(std::int64_t index) const
{
    return index >= 0 && index < areaCount() && m_areas[index].loaded;
}

std::int64_t PrivacyCoverEditView::indexOfNextSelectArea() const
{
    const std::int64_t count = areaCount();
    if (m_indexOfSelectedArea == NSNotFound || count < 2)
        return NSNotFound;
    // Walks on from the selected entry and wraps round, without coming back to it: with 4 entries
    // and 2 selected, the order is 3, 0, 1.
    for (std::int64_t k = 1; k < count; ++k) {
        const std::int64_t i = (m_indexOfSelectedArea + k) % count;
        if (!isEmptyRect(m_areas[i].texture))
            return i;
    }
    return NSNotFound;
}

std::int64_t PrivacyCoverEditView::indexOfAreaForPoint(const QPointF& point) const
{
    const QVector<QRectF> rects = areas();
    // Later entries are painted over earlier ones, so searching backwards finds the topmost where
    // they overlap.
    for (std::int64_t i = rects.size() - 1; i >= 0; --i) {
        if (pointInRect(point, rects[i]))
            return i;
    }
    return NSNotFound;
}

bool PrivacyCoverEditView::pointInRect(const QPointF& point, const QRectF& rect)
{
    // The left and bottom edges belong to the rectangle, the right and top ones do not, so a point
    // on the shared edge of two adjoining rectangles hits just one.
    return !isEmptyRect(rect) && point.x() >= rect.x() && point.x() < rect.x() + rect.width()
        && point.y() >= rect.y() && point.y() < rect.y() + rect.height();
}

// True when the rectangle lies inside the view. The comparison has a tolerance because scaling
// between fractions and view units can leave an edge a rounding error outside.
bool PrivacyCoverEditView::equalsBoundsIntersection(const QRectF& rect) const
{
    const QRectF bounds(0, 0, width(), height());
    return equalRect(rect.intersected(bounds), rect);
}

bool PrivacyCoverEditView::isValidRect(const QRectF& rect) const
{
    return rect.width() >= kHandleSide && rect.height() >= kHandleSide && equalsBoundsIntersection(rect);
}

bool PrivacyCoverEditView::creatable() const
{
    if (areaCount() < m_rcCountLimit)
        return true;
    // With the list full, a new rectangle still fits if a removed entry left a blank slot.
    return std::any_of(m_areas.begin(), m_areas.end(), [](const Entry& e) { return isEmptyRect(e.texture); });
}

QRectF PrivacyCoverEditView::rectFromTexture(const QRectF& rect) const
{
    const double w = width();
    const double h = height();
    if (isEmptyRect(rect) || w <= 0 || h <= 0)
        return QRectF();
    return QRectF(rect.x() * w, rect.y() * h, rect.width() * w, rect.height() * h);
}

QRectF PrivacyCoverEditView::rectToTexture(const QRectF& rect) const
{
    const double w = width();
    const double h = height();
    if (isEmptyRect(rect) || w <= 0 || h <= 0)
        return QRectF();
    return QRectF(rect.x() / w, rect.y() / h, rect.width() / w, rect.height() / h);
}

double PrivacyCoverEditView::validTextureValue(double value)
{
    // std::clamp would let NaN through, so non-finite values are caught first; an infinity
    // therefore becomes 0, not 1.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

QRectF PrivacyCoverEditView::clipTexture(const QRectF& rect)
{
    // Each value is clamped on its own, without regard to the sum: x 0.8 with width 0.5 stays as
    // it is and reaches 1.3, and allAreas() then gives a null rectangle for that entry.
    return QRectF(validTextureValue(rect.x()), validTextureValue(rect.y()), validTextureValue(rect.width()),
        validTextureValue(rect.height()));
}

QRectF PrivacyCoverEditView::dragRectInRect(const QRectF& rect, std::uint64_t operation) const
{
    if (!isValidRect(rect))
        return QRectF();
    const double x = rect.x();
    const double y = rect.y();
    // Handles lie inside the rectangle's corners, so the right and top ones start one handle side
    // before the edge. Since y grows upwards, the top edge is the one with the larger y.
    const double right = x + rect.width() - kHandleSide;
    const double top = y + rect.height() - kHandleSide;
    switch (operation) {
    case Anchor::TopLeft:
        return QRectF(x, top, kHandleSide, kHandleSide);
    case Anchor::BottomLeft:
        return QRectF(x, y, kHandleSide, kHandleSide);
    case Anchor::TopRight:
        return QRectF(right, top, kHandleSide, kHandleSide);
    case Anchor::BottomRight:
        return QRectF(right, y, kHandleSide, kHandleSide);
    case Anchor::Move:
        return rect;
    default:
        return QRectF();
    }
}

std::uint64_t PrivacyCoverEditView::operationInRect(const QRectF& rect, const QPointF& point) const
{
    if (isEmptyRect(rect))
        return Anchor::Create;
    // The corners are tried before Move, whose area is the whole rectangle and would otherwise
    // hide them. In a rectangle so small that handles overlap, the earlier one in this list wins.
    for (std::uint64_t op :
        { Anchor::BottomLeft, Anchor::BottomRight, Anchor::TopRight, Anchor::TopLeft, Anchor::Move }) {
        if (pointInRect(point, dragRectInRect(rect, op)))
            return op;
    }
    return Anchor::None;
}

QRectF PrivacyCoverEditView::clipRect(const QRectF& rect, std::uint64_t operation) const
{
    if (equalsBoundsIntersection(rect))
        return rect;
    const QRectF bounds(0, 0, width(), height());
    // A move must keep the size, so it is shifted back instead; other operations lose the part
    // outside, and one lying wholly outside becomes a null rectangle.
    if (operation != Anchor::Move) {
        const QRectF cut = rect.intersected(bounds);
        return isEmptyRect(cut) ? QRectF() : cut;
    }
    auto shift = [](double origin, double side, double extent) {
        if (origin < 0)
            return -origin;
        // With origin 90, side 30 and extent 100, 90 > 70 gives a shift of 100 - 90 - 30 = -20,
        // which puts the far edge exactly on the border.
        if (origin > extent - side)
            return extent - origin - side;
        return 0.0;
    };
    return rect.translated(
        shift(rect.x(), rect.width(), bounds.width()), shift(rect.y(), rect.height(), bounds.height()));
}

QPointF PrivacyCoverEditView::viewPoint(const QPointF& widgetPosition) const
{
    return BottomLeftOrigin::toBottomLeft(widgetPosition, height());
}

QRectF PrivacyCoverEditView::widgetRect(const QRectF& viewRect) const
{
    return BottomLeftOrigin::toTopLeft(viewRect, height());
}

void PrivacyCoverEditView::paintEvent(QPaintEvent*)
{
    ++m_paintCount;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QVector<QRectF> rects = areas();
    // All fills come first, so that no area's fill tints the frames and handles of another.
    for (const QRectF& r : rects) {
        if (!isEmptyRect(r))
            painter.fillRect(widgetRect(r), kAreaFill);
    }
    painter.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRectF& r = rects[i];
        if (isEmptyRect(r))
            continue;
        painter.setPen(QPen(i == m_indexOfSelectedArea ? kSelectedFrame : kFrame, 1.0));
        painter.drawRect(widgetRect(r));
        // dragRectInRect() gives nothing for an area that is too small or partly outside, so such
        // an area shows its frame without handles.
        for (std::uint64_t op :
            { Anchor::BottomLeft, Anchor::BottomRight, Anchor::TopRight, Anchor::TopLeft }) {
            const QRectF handle = dragRectInRect(r, op);
            if (!isEmptyRect(handle))
                painter.drawRect(widgetRect(handle));
        }
    }
    if (m_needDisplayIndex) {
        // Blank entries are skipped but still counted, so the number shown is the entry's index
        // plus one.
        for (qsizetype i = 0; i < rects.size(); ++i) {
            const QRectF& r = rects[i];
            if (isEmptyRect(r))
                continue;
            const QRectF handle = dragRectInRect(r, Anchor::TopLeft);
            if (!isEmptyRect(handle))
                painter.fillRect(widgetRect(handle), Qt::white);
            painter.setPen(Qt::black);
            painter.drawText(widgetRect(r.translated(kNumberOffset, kNumberOffset)),
                Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
        }
    }
    if (!isEmptyRect(m_newRect)) {
        const QRectF r = widgetRect(m_newRect);
        painter.fillRect(r, kAreaFill);
        painter.setPen(QPen(kSelectedFrame, 1.0));
        painter.drawRect(r);
    }
    painter.setPen(QPen(kFrame, kBoundsFrameWidth));
    // The pen is centred on the line; an inset of half its width keeps the whole frame inside the
    // widget.
    const double inset = kBoundsFrameWidth / 2;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

void PrivacyCoverEditView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    // Remembered before it is cleared, so that mouseUp() can tell whether the selection really
    // changed.
    m_selectionAtPress = m_indexOfSelectedArea;
    m_indexOfSelectedArea = NSNotFound;
    update();
}

void PrivacyCoverEditView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton))
        mouseDragged(viewPoint(event->position()));
}

void PrivacyCoverEditView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    mouseUp(viewPoint(event->position()));
}

void PrivacyCoverEditView::mouseDragged(const QPointF& point)
{
    // The anchor is made on the first move, not on the press, so a plain click has none and leaves
    // m_newRect alone. Later moves reuse it, which keeps the starting corner fixed.
    if (!m_anchor) {
        // Nothing is selected during a drag: it always draws a new rectangle from here.
        m_anchor.emplace(point, QRectF(), operationInRect(QRectF(), point));
        m_anchor->setDelegate(this);
    }
    const QRectF r = m_anchor->modifyToLocation(point);
    // When there is no room for another area, m_newRect stays empty: no band appears, and the
    // release only selects.
    if (creatable())
        m_newRect = r;
    update();
}

void PrivacyCoverEditView::mouseUp(const QPointF& point)
{
    // A band with a side shorter than a handle is not stored; the release then counts as a click.
    if (isValidRect(m_newRect)) {
        const QRectF texture = rectToTexture(m_newRect);
        // A blank slot is filled before the list grows. The false flag marks the area as drawn
        // here, as opposed to one loaded through addArea().
        const auto free = std::find_if(
            m_areas.begin(), m_areas.end(), [](const Entry& e) { return isEmptyRect(e.texture); });
        if (free != m_areas.end()) {
            *free = { texture, false };
            m_indexOfSelectedArea = free - m_areas.begin();
        } else if (areaCount() < m_rcCountLimit) {
            m_areas.append({ texture, false });
            m_indexOfSelectedArea = areaCount() - 1;
        }
    } else {
        m_indexOfSelectedArea = indexOfAreaForPoint(point);
    }
    // Releasing on the entry that was already selected sends no notice. A newly drawn area is
    // already in the list when the delegate is called.
    if (m_indexOfSelectedArea != m_selectionAtPress && m_delegate)
        m_delegate->selectedAreaDidChange({ kSelectedAreaDidChange, this, {} });
    // Without this the next drag would go on from the old starting point, and the old band would
    // still be painted and could be stored again.
    m_anchor.reset();
    m_newRect = QRectF();
    update();
}
