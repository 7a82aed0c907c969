#pragma once

// A text cell that draws its text vertically centred in the frame it is given
// (the channel titles of the time line). Not a widget: one cell is kept and
// reused for every text a view draws. Main thread.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

class VerticallyCenteredTFCell {
public:
    VerticallyCenteredTFCell();

    void setText(const QString& text) { m_text = text; }
    QString text() const { return m_text; }
    void setFont(const QFont& font) { m_font = font; }
    QFont font() const { return m_font; }
    // Invalid: the palette's text colour.
    void setTextColor(const QColor& color) { m_textColor = color; }
    QColor textColor() const { return m_textColor; }
    // Horizontal alignment (left by default).
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment & Qt::AlignHorizontal_Mask; }
    Qt::Alignment alignment() const { return m_alignment; }
    // Single line (the default) truncates at the tail; otherwise the text wraps and
    // its last visible line is truncated.
    void setSingleLine(bool singleLine) { m_singleLine = singleLine; }
    bool isSingleLine() const { return m_singleLine; }
    // A highlighted cell on a dark background draws its text white.
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isHighlighted() const { return m_highlighted; }
    void setDarkBackground(bool dark) { m_darkBackground = dark; }
    bool hasDarkBackground() const { return m_darkBackground; }

    // The text's rectangle inside `bounds`: centred vertically when the text is lower
    // than the rectangle.
    QRectF titleRectForBounds(const QRectF& bounds) const;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) const;

    // The height of the text laid out for `width`.
    qreal textHeightForWidth(qreal width) const;

private:
    QRectF baseTitleRect(const QRectF& bounds) const;
    int textFlags() const;

    QString m_text;
    QFont m_font;
    QColor m_textColor;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_singleLine = true;
    bool m_highlighted = false;
    bool m_darkBackground = false;
};
