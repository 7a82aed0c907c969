/*
 * Fills combo boxes with titles that carry an integer as item data, and selects and reads items by
 * that integer instead of by position. Qt selects the first item added to an empty box, so callers
 * follow a fill with a selection.
 */
#include "settings/camera/PopUpTags.h"

void PopUpTags::fill(QComboBox* popup, const QVector<Item>& items)
{
    if (!popup)
        return;
    popup->clear();
    for (const Item& item : items)
        popup->addItem(item.first, item.second);
}

void PopUpTags::setNumbers(QComboBox* popup, int count)
{
    if (!popup)
        return;
    popup->clear();
    for (int i = 1; i <= count; ++i)
        popup->addItem(QString::number(i), i);
}

bool PopUpTags::selectItemWithTag(QComboBox* popup, int tag)
{
    if (!popup)
        return false;
    const int index = popup->findData(tag);
    // findData gives -1 for an unknown tag, and index -1 clears the selection.
    popup->setCurrentIndex(index);
    return index >= 0;
}

bool PopUpTags::hasTag(const QComboBox* popup, int tag) { return popup && popup->findData(tag) >= 0; }

int PopUpTags::selectedTag(const QComboBox* popup, int reported)
{
    if (!popup || popup->currentIndex() < 0)
        return reported;
    bool ok = false;
    const int tag = popup->currentData().toInt(&ok);
    return ok ? tag : reported;
}
