/*
 * Turns a left press and its release into one report to the extended delegate: the press stores
 * the row and arms a flag, and the release disarms it and reports after the base class is done.
 */
#include "core/widgets/KOVTableView.h"

#include "core/widgets/ExtendedTableViewDelegate.h"

#include <QMouseEvent>
#include <QPointer>

KOVTableView::KOVTableView(QWidget* parent)
    : QTableView(parent)
{
}

void KOVTableView::mousePressEvent(QMouseEvent* event)
{
    // The row is taken before the base handling, which may change the selection.
    m_pressedRow = rowAt(int(event->position().y()));
    m_pressPending = event->button() == Qt::LeftButton;
    QTableView::mousePressEvent(event);
}

void KOVTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // Code run by the base handling may delete the view, so members are read only while this
    // pointer is set.
    QPointer<KOVTableView> self(this);
    QTableView::mouseReleaseEvent(event);
    if (!self || !m_pressPending || event->button() != Qt::LeftButton)
        return;
    m_pressPending = false;
    if (m_pressedRow != -1 && m_extendedDelegate)
        m_extendedDelegate->tableViewDidClickedRow(this, m_pressedRow);
}
