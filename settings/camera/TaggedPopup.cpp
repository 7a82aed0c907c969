/*
 * Item data carries the device value, so a title's wording or position never affects what is sent.
 */
#include "settings/camera/TaggedPopup.h"

void TaggedPopup::fill(QComboBox* popup, const QVector<Item>& items)
{
    if (!popup)
        return;
    popup->clear();
    for (const Item& item : items)
        popup->addItem(item.first, item.second);
}

void TaggedPopup::select(QComboBox* popup, int tag)
{
    // An unknown tag makes findData return -1, which clears the selection.
    if (popup)
        popup->setCurrentIndex(popup->findData(tag));
}

int TaggedPopup::tag(const QComboBox* popup, int reported)
{
    if (!popup || popup->currentIndex() < 0)
        return reported;
    bool ok = false;
    const int value = popup->currentData().toInt(&ok);
    return ok ? value : reported;
}
