#pragma once

// Giving a button's whole title one colour (push buttons, check boxes, tool buttons).

#include <QColor>

class QAbstractButton;

class ButtonZkqButton {
public:
    static void setTitleColor(QAbstractButton* button, const QColor& color);
};
