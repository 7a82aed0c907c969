#include "settings/camera/PopUpTags.h"

void PopUpTags::addItem(QComboBox* popup, const QString& title, int tag)
{
    if (popup)
        popup->addItem(title, tag);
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
    if (index < 0)
        return false;
    popup->setCurrentIndex(index);
    return true;
}

int PopUpTags::selectedTag(const QComboBox* popup)
{
    if (!popup || popup->currentIndex() < 0)
        return kNoTag;
    bool ok = false;
    const int tag = popup->currentData().toInt(&ok);
    return ok ? tag : kNoTag;
}
