/*
 * Accepts text made of ASCII digits alone, empty text included. The validator has no intermediate
 * state: one other character makes the whole input Invalid, and the input is not altered.
 */
#include "core/helpers/OnlyNumberFormatter.h"

OnlyNumberFormatter::OnlyNumberFormatter(QObject* parent)
    : QValidator(parent)
{
}

bool OnlyNumberFormatter::isPartialStringValid(
    const QString& partialString, QString* newEditingString, QString* errorDescription) const
{
    if (newEditingString)
        newEditingString->clear();
    if (errorDescription)
        errorDescription->clear();
    for (QChar c : partialString) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QValidator::State OnlyNumberFormatter::validate(QString& input, int&) const
{
    return isPartialStringValid(input, nullptr, nullptr) ? Acceptable : Invalid;
}
