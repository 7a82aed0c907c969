#pragma once

// The grid overlay of the grid detection-area editor: the picture divided into 10 rows
// by 10 columns, marked cells tinted, and a press (click or drag) naming a range of
// cells for its delegate. Its coordinates are Qt's own (origin at the top left, y
// downwards). Main thread only; the delegate is not owned.

#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <optional>

class AreaEditViewDelegate;

class AreaEditView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 10;
    static constexpr int kColumns = 10;

    explicit AreaEditView(QWidget* parent = nullptr);

    AreaEditViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(AreaEditViewDelegate* delegate) { m_delegate = delegate; }
    QPointF anchor() const { return m_anchor; }
    QPointF drag() const { return m_drag; }
    bool isDragging() const { return m_dragging; }
    bool isFlipped() const { return true; }

    // x the column and y the row of a view point, each truncated towards zero; nothing for a
    // view without width or height.
    std::optional<QPoint> matrixFromLocation(const QPointF& point) const;

    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AreaEditViewDelegate* m_delegate = nullptr;
    QPointF m_anchor;
    QPointF m_drag;
    bool m_dragging = false;
    int m_paintCount = 0;
};
