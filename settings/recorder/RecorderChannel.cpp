/*
 * Builds the channel caption and pop-up for a recorder pane and can put the pane back on the
 * channel its controls hold. makePopUp creates both widgets and registers them with the pane; the
 * form overload of addPopUp places them directly, the column overload through popUpRow. restore
 * relies on m_shown, which the owner must update with setShown after each successful read.
 */
#include "settings/recorder/RecorderChannel.h"

#include "admin/SettingViewController.h"
#include "platform/foundation/Localization.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kPopUpWidth = 150;
} // namespace

void RecorderChannel::makePopUp(SettingViewController& pane, QLabel** caption, QComboBox** popup)
{
    auto* label = new QLabel(KOVLocalizedString(QStringLiteral("Channel")), &pane);
    label->setObjectName(QStringLiteral("chnLabel"));
    auto* box = new QComboBox(&pane);
    box->setObjectName(QStringLiteral("chnBtn"));
    box->setMinimumWidth(kPopUpWidth);
    pane.setChnLabel(label);
    pane.setChnBtn(box);
    if (caption)
        *caption = label;
    if (popup)
        *popup = box;
}

void RecorderChannel::addPopUp(SettingViewController& pane, QFormLayout* form)
{
    QLabel* caption = nullptr;
    QComboBox* popup = nullptr;
    makePopUp(pane, &caption, &popup);
    // Without a form the widgets still exist, owned by the pane and registered with it, but are
    // not placed.
    if (form)
        form->insertRow(0, caption, popup);
}

void RecorderChannel::addPopUp(SettingViewController& pane, QBoxLayout* column)
{
    QWidget* row = popUpRow(pane);
    if (column)
        column->insertWidget(0, row);
}

QWidget* RecorderChannel::popUpRow(SettingViewController& pane)
{
    auto* row = new QWidget(&pane);
    row->setObjectName(QStringLiteral("chnRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* caption = nullptr;
    QComboBox* popup = nullptr;
    makePopUp(pane, &caption, &popup);
    // makePopUp parents both widgets to the pane; moving them under the row makes them move, hide
    // and go with it.
    caption->setParent(row);
    popup->setParent(row);
    layout->addWidget(caption);
    layout->addWidget(popup);
    layout->addStretch(1);
    return row;
}

void RecorderChannel::restore(SettingViewController& pane) const
{
    // Both channel numbers are set before the pop-up, so code reacting to its index change already
    // finds them restored.
    pane.setChn(m_shown);
    pane.setCurChn(m_shown);
    if (QComboBox* popup = pane.chnBtn())
        popup->setCurrentIndex(m_shown);
}
