#include "core/helpers/XStringFomatter.h"

const QString XStringFomatter::kDefaultRegex = QStringLiteral("^[a-zA-Z0-9]*$");

XStringFomatter::XStringFomatter(QObject* parent)
    : QValidator(parent)
    , m_regex(kDefaultRegex)
{
}

void XStringFomatter::setRegex(const QString& regex) { m_regex.setPattern(regex); }

bool XStringFomatter::isPartialStringValid(
    const QString& partialString, QString* newEditingString, QString* errorDescription) const
{
    if (newEditingString)
        newEditingString->clear();
    if (errorDescription)
        errorDescription->clear();

    if (partialString.size() > m_maxLength)
        return false;

    bool verdict = false;
    if (m_charSet) {
        const QList<uint> set = m_charSet->toUcs4();
        for (uint c : partialString.toUcs4()) {
            if (set.contains(c)) {
                verdict = true;
                break;
            }
        }
    } else {
        // A pattern that does not compile matches nothing.
        verdict = m_regex.isValid() && m_regex.match(partialString).hasMatch();
    }
    return m_negate ? !verdict : verdict;
}

QString XStringFomatter::stringForObjectValue(const QVariant& object) const { return object.toString(); }

bool XStringFomatter::getObjectValue(QVariant* object, const QString& string, QString* errorDescription) const
{
    if (object)
        *object = string;
    if (errorDescription)
        errorDescription->clear();
    return true;
}

QValidator::State XStringFomatter::validate(QString& input, int&) const
{
    return isPartialStringValid(input, nullptr, nullptr) ? Acceptable : Invalid;
}
