/*
 * Measures a text, places it in the middle of a frame and paints it with the font, colour and line
 * mode set on the cell. Drawing starts from titleRectForBounds(), which insets the frame and asks
 * textHeightForWidth() for the height. A single line is elided by Qt; wrapped text is broken by
 * the loop here, so that its last visible line can be elided as well.
 */
#include "core/widgets/VerticallyCenteredTFCell.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {
// A text cell keeps this much room left and right of its text.
constexpr qreal kTextInset = 2;
}

VerticallyCenteredTFCell::VerticallyCenteredTFCell()
    : m_font(QApplication::font())
{
}

QRectF VerticallyCenteredTFCell::baseTitleRect(const QRectF& bounds) const
{
    return bounds.adjusted(kTextInset, 0, -kTextInset, 0);
}

int VerticallyCenteredTFCell::textFlags() const
{
    int flags = int(m_alignment) | Qt::AlignTop;
    flags |= m_singleLine ? Qt::TextSingleLine : Qt::TextWordWrap;
    return flags;
}

qreal VerticallyCenteredTFCell::textHeightForWidth(qreal width) const
{
    const QFontMetricsF metrics(m_font);
    if (m_singleLine || m_text.isEmpty())
        return metrics.height();
    // The width is at least 1, and the height of 1e6 leaves room for the wrapped text to show its
    // full height.
    const QRectF bound
        = metrics.boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), 1e6), textFlags(), m_text);
    return std::ceil(bound.height());
}

QRectF VerticallyCenteredTFCell::titleRectForBounds(const QRectF& bounds) const
{
    QRectF title = baseTitleRect(bounds);
    const qreal textHeight = textHeightForWidth(title.width());
    if (textHeight < title.height()) {
        // In a frame of height 40 at top 0, a text 16 high starts at 12. setTop() keeps the bottom
        // edge, so the height must be set afterwards. A text too tall for the frame keeps the full
        // rectangle and starts at its top.
        title.setTop(bounds.top() + (bounds.height() - textHeight) / 2);
        title.setHeight(textHeight);
    }
    return title;
}

void VerticallyCenteredTFCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) const
{
    const QRectF title = titleRectForBounds(frame);
    QColor color = m_textColor.isValid() ? m_textColor : QApplication::palette().color(QPalette::Text);
    if (m_highlighted && m_darkBackground)
        color = Qt::white;
    painter.save();
    painter.setFont(m_font);
    painter.setPen(color);
    painter.setClipRect(frame, Qt::IntersectClip);
    const QFontMetricsF metrics(m_font);
    if (m_singleLine) {
        const QString shown = metrics.elidedText(m_text, Qt::ElideRight, title.width());
        painter.drawText(title, textFlags(), shown);
    } else {
        // Whole lines that fit, the last visible one truncated at its tail.
        const int lines = std::max(1, int(title.height() / metrics.lineSpacing()));
        QString rest = m_text;
        qreal y = title.top();
        for (int line = 0; line < lines && !rest.isEmpty(); ++line) {
            int fit = rest.size();
            // At least one character is taken for a line, so the loop moves on even when the width
            // is less than one glyph.
            while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > title.width())
                --fit;
            // Lines before the last break after a space: "Front door" with 8 fitting characters is
            // cut at 6, leaving "door". A word without an earlier space is cut where it stops
            // fitting.
            if (fit < rest.size() && line + 1 < lines) {
                const int space = rest.left(fit).lastIndexOf(QLatin1Char(' '));
                if (space > 0)
                    fit = space + 1;
            }
            QString text = rest.left(fit);
            // The whole remainder is elided, not just the part that fits, because otherwise no
            // ellipsis would appear.
            if (line + 1 == lines && fit < rest.size())
                text = metrics.elidedText(rest, Qt::ElideRight, title.width());
            painter.drawText(QRectF(title.left(), y, title.width(), metrics.lineSpacing()),
                int(m_alignment) | Qt::AlignTop | Qt::TextSingleLine, text.trimmed());
            rest = rest.mid(fit);
            y += metrics.lineSpacing();
        }
    }
    painter.restore();
}
