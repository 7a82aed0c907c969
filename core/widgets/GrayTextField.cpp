/*
 * Recomputes the background at construction and whenever the enabled state changes.
 */
#include "core/widgets/GrayTextField.h"

#include <QApplication>
#include <QEvent>

GrayTextField::GrayTextField(QWidget* parent)
    : QLineEdit(parent)
{
    updateBackground();
}

void GrayTextField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // setPalette() raises a palette change, not this event, so the update does not call itself
    // again.
    if (event->type() == QEvent::EnabledChange)
        updateBackground();
}

void GrayTextField::updateBackground()
{
    // Colours come from the application's palette, since the field's own Base is overwritten
    // below.
    const QPalette app = QApplication::palette(this);
    QPalette palette = this->palette();
    const QColor color = isEnabled() ? app.color(QPalette::Active, QPalette::Base)
                                     : app.color(QPalette::Active, QPalette::Window);
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Base, color);
    setPalette(palette);
}
