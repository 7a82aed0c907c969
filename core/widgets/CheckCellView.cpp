/*
 * Forwards the cell's state, tag and visibility to a check box held by a guarded pointer, so each
 * accessor copes with the box being gone.
 */
#include "core/widgets/CheckCellView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVariant>

namespace {
const char* const kTagProperty = "tag";
}

CheckCellView::CheckCellView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QCheckBox(this);
    layout->addWidget(box, 0, Qt::AlignCenter);
    m_checkBtn = box;
}

// The former box is neither deleted nor taken out of the layout, and the new one is not added to
// it.
void CheckCellView::setCheckBtn(QCheckBox* checkBtn) { m_checkBtn = checkBtn; }

// A partially checked box reads as false.
bool CheckCellView::state() const { return m_checkBtn && m_checkBtn->checkState() == Qt::Checked; }

void CheckCellView::setState(bool on)
{
    if (m_checkBtn)
        m_checkBtn->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

int CheckCellView::tag() const
{
    if (!m_checkBtn)
        return -1;
    const QVariant value = m_checkBtn->property(kTagProperty);
    return value.isValid() ? value.toInt() : -1;
}

void CheckCellView::setTag(int tag)
{
    if (m_checkBtn)
        m_checkBtn->setProperty(kTagProperty, tag);
}

// QWidget::setHidden() is not virtual: called through a QWidget pointer, it hides the whole cell.
void CheckCellView::setHidden(bool hidden)
{
    if (m_checkBtn)
        m_checkBtn->setHidden(hidden);
}
