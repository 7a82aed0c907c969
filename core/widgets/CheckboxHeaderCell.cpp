#include "core/widgets/CheckboxHeaderCell.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

namespace {
// The check box sits one point right of the header's own frame.
constexpr int kCheckboxOffsetX = 1;
constexpr int kCheckboxIndent = 4;
}

CheckboxHeaderCell::CheckboxHeaderCell(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
}

void CheckboxHeaderCell::setCheckboxSection(int section)
{
    m_section = section;
    viewport()->update();
}

void CheckboxHeaderCell::setTitle(const QString& title)
{
    m_title = title;
    updateSection(m_section);
}

void CheckboxHeaderCell::setState(bool state)
{
    m_state = state;
    updateSection(m_section);
}

void CheckboxHeaderCell::onClick() { setState(!m_state); }

void CheckboxHeaderCell::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (logicalIndex != m_section) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The header itself as the base draws it, without a text of its own.
    QStyleOptionHeader header;
    initStyleOptionForIndex(&header, logicalIndex);
    header.rect = rect;
    header.text.clear();
    header.icon = QIcon();
    // The style leaves the painter clipped after a header: kept to the header's own drawing.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &header, painter, this);
    painter->restore();

    QStyleOptionButton box;
    box.initFrom(this);
    box.rect = rect.adjusted(kCheckboxIndent + kCheckboxOffsetX, 0, 0, 0);
    box.text = m_title;
    box.state = (isEnabled() ? QStyle::State_Enabled : QStyle::State_None)
        | (m_state ? QStyle::State_On : QStyle::State_Off);
    painter->save();
    style()->drawControl(QStyle::CE_CheckBox, &box, painter, this);
    painter->restore();
}
