#include "core/helpers/XStringFomatter.h"

const QString XStringFomatter::kDefaultRegex = QStringLiteral("^[a-zA-Z0-9]*$");

namespace {

// A closing "$" would also match before a final line end, so "^[0-9]*$" would let "12\n" into a port
// field; the patterns mean the end of the text, which "\z" says.
QString withEndOfText(const QString& pattern)
{
    if (!pattern.endsWith(u'$'))
        return pattern;
    qsizetype backslashes = 0;
    for (qsizetype i = pattern.size() - 2; i >= 0 && pattern.at(i) == u'\\'; --i)
        ++backslashes;
    if (backslashes % 2 != 0) // an escaped dollar sign is a literal
        return pattern;
    return pattern.left(pattern.size() - 1) + QStringLiteral("\\z");
}

} // namespace

XStringFomatter::XStringFomatter(QObject* parent)
    : QValidator(parent)
{
    setRegex(kDefaultRegex);
}

void XStringFomatter::setRegex(const QString& regex)
{
    m_pattern = regex;
    m_regex.setPattern(withEndOfText(regex));
}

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
