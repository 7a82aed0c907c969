#pragma once

// The view in which the operator draws, selects and removes rectangles over a live
// picture (privacy masks, detection zones). It works in its own coordinates with the
// origin at the bottom left and y upwards; Qt's pointer positions and painting are
// converted once, at the widget's edge. Rectangles go in and out as texture
// coordinates (0..1 of the view's width and height, bottom-left origin), and the
// entries are kept that way, so a resize changes none of them. An empty rectangle
// marks a free entry; entries never move. Every press clears the selection, so every
// drag draws a new rectangle. Main thread only.

#include "settings/camera/editors/Anchor.h"
#include "settings/camera/editors/AnchorClip.h"

#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <limits>
#include <optional>

class PrivacyCoverEditViewDelegate;

class PrivacyCoverEditView : public QWidget, public AnchorClip {
    Q_OBJECT
public:
    // "No entry".
    static constexpr std::int64_t NSNotFound = std::numeric_limits<std::int64_t>::max();
    // The side of a handle square, and the smallest side of an entry that counts.
    static constexpr double kHandleSide = 12.0;
    // The limit of a view made without one (as from a layout).
    static constexpr std::int64_t kDefaultCountLimit = 3;
    static const QString kSelectedAreaDidChange;

    explicit PrivacyCoverEditView(QWidget* parent = nullptr);
    ~PrivacyCoverEditView() override;

    std::int64_t rcCountLimit() const { return m_rcCountLimit; }
    void setRcCountLimit(std::int64_t limit) { m_rcCountLimit = limit; }
    bool needDisplayIndex() const { return m_needDisplayIndex; }
    void setNeedDisplayIndex(bool display);
    std::int64_t indexOfSelectedArea() const { return m_indexOfSelectedArea; }
    PrivacyCoverEditViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(PrivacyCoverEditViewDelegate* delegate) { m_delegate = delegate; }
    // The rectangle being drawn (view coordinates); the zero rectangle when none.
    QRectF newRect() const { return m_newRect; }
    // The drag in progress, or null.
    const Anchor* anchor() const { return m_anchor ? &*m_anchor : nullptr; }

    // The entries in view coordinates at the view's present size.
    QVector<QRectF> areas() const;
    std::int64_t areaCount() const { return m_areas.size(); }

    // Appends a texture rectangle, each value clamped to 0..1; ignored at the limit.
    void addArea(const QRectF& textureRect);
    // Empties the entry (it keeps its place) and moves the selection to indexOfNextSelectArea().
    void removeAreaAtIndex(std::int64_t index);
    // Selects the entry, or clears the selection for an index beyond the entries.
    void selectAreaAtIndex(std::int64_t index);
    // One texture rectangle per entry: the entry when isValidRect() accepts it at the present
    // size, else the zero rectangle.
    QVector<QRectF> allAreas() const;
    // Whether the entry still holds the rectangle addArea() gave it (not removed since).
    bool isLoadedArea(std::int64_t index) const;

    std::int64_t indexOfNextSelectArea() const;
    // The last entry that holds the view point, or NSNotFound.
    std::int64_t indexOfAreaForPoint(const QPointF& point) const;
    // At least 12 x 12 points and inside the bounds.
    bool isValidRect(const QRectF& rect) const;
    bool creatable() const;
    // Texture and view coordinates at the present size; an empty rectangle, or a view without
    // width or height, gives the zero rectangle.
    QRectF rectFromTexture(const QRectF& rect) const;
    QRectF rectToTexture(const QRectF& rect) const;
    static double validTextureValue(double value);
    static QRectF clipTexture(const QRectF& rect);
    // The handle square of an operation (1 to 4), the rectangle itself (5), or the zero rectangle.
    QRectF dragRectInRect(const QRectF& rect, std::uint64_t operation) const;
    // 6 for an empty rectangle, else the first of 2, 4, 3, 1, 5 whose square holds the point, else 0.
    std::uint64_t operationInRect(const QRectF& rect, const QPointF& point) const;
    QRectF clipRect(const QRectF& rect, std::uint64_t operation) const override;

    // The view coordinates of a Qt widget position, and back.
    QPointF viewPoint(const QPointF& widgetPosition) const;
    QRectF widgetRect(const QRectF& viewRect) const;

    static bool isEmptyRect(const QRectF& rect) { return !(rect.width() > 0) || !(rect.height() > 0); }
    static bool pointInRect(const QPointF& point, const QRectF& rect);

    // Paints since the view was made.
    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool equalsBoundsIntersection(const QRectF& rect) const;
    void mouseDragged(const QPointF& point);
    void mouseUp(const QPointF& point);

    struct Entry {
        QRectF texture; // zero when free
        bool loaded = false;
    };
    QVector<Entry> m_areas;
    std::int64_t m_indexOfSelectedArea = NSNotFound;
    std::int64_t m_selectionAtPress = NSNotFound;
    std::int64_t m_rcCountLimit = kDefaultCountLimit;
    bool m_needDisplayIndex = false;
    bool m_pressed = false;
    QRectF m_newRect;
    std::optional<Anchor> m_anchor;
    PrivacyCoverEditViewDelegate* m_delegate = nullptr;
    int m_paintCount = 0;
};
