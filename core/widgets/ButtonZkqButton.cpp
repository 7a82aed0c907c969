#include "core/widgets/ButtonZkqButton.h"

#include <QAbstractButton>
#include <QPalette>

void ButtonZkqButton::setTitleColor(QAbstractButton* button, const QColor& color)
{
    if (!button || !color.isValid())
        return;
    QPalette palette = button->palette();
    // Push buttons draw their title in ButtonText, check boxes and radio buttons in WindowText.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::ButtonText, color);
        palette.setColor(group, QPalette::WindowText, color);
    }
    button->setPalette(palette);
}
