/*
 * Replaces the vertical alignment of a line edit while keeping its horizontal one; a null field is
 * ignored.
 */
#include "core/widgets/TextFieldCenterVertical.h"

#include <QLineEdit>

void TextFieldCenterVertical::setVerticalCentering(QLineEdit* field, bool centred)
{
    if (!field)
        return;
    const Qt::Alignment horizontal = field->alignment() & Qt::AlignHorizontal_Mask;
    field->setAlignment(horizontal | (centred ? Qt::AlignVCenter : Qt::AlignTop));
}
