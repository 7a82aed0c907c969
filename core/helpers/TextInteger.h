#pragma once

#include <QString>

// The one reading of an integer typed into a text field, used by every sheet and pane that takes a
// number from a text: blanks at the start are passed over, then an optional sign and the ASCII digits
// that follow; whatever comes after them is ignored. A text without such digits reads 0, and a value
// beyond the range of int reads as the nearest end of it. Pure; any thread.
class TextInteger {
public:
    static int intValue(const QString& text);
};
