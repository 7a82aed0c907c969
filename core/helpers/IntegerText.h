#pragma once

#include <QString>

// The one reading of a number typed into a text field, shared by every screen that takes
// a number from a text: leading blanks, an optional sign, then decimal digits up to the
// first other character. No digits read 0; a value beyond the int range reads as the
// nearest end of it, so an overlong number can never wrap into a valid one. Any thread.
class IntegerText {
public:
    static int intValue(const QString& text);
    // The same reading within the 64-bit range (a recorder's weekly day masks).
    static qint64 int64Value(const QString& text);
};
