#pragma once

// Turning the vertical centring of a line edit's text on or off (the login panel's
// name and password fields).

class QLineEdit;

class TextFieldCenterVertical {
public:
    static void setVerticalCentering(QLineEdit* field, bool centred);
};
