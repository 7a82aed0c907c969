#pragma once

#include <QRegularExpression>
#include <QString>
#include <QValidator>
#include <QVariant>

#include <limits>
#include <optional>

// Input filter of a text field: refuses an edit whose text is too long, or that fails the pattern
// (or, when a character set is given, holds none of its characters); negate inverts the pattern or set
// test but never the length limit. A pattern's closing "$" matches only at the end of the text. Set it on a
// QLineEdit as its validator; main thread only.
class XStringFomatter : public QValidator {
    Q_OBJECT
public:
    static const QString kDefaultRegex; // "^[a-zA-Z0-9]*$"

    explicit XStringFomatter(QObject* parent = nullptr);

    // The acceptance test for the text the field would hold after the edit. Offers no replacement
    // text and no error text: both are cleared when given.
    bool isPartialStringValid(
        const QString& partialString, QString* newEditingString, QString* errorDescription) const;
    // The field's value is its text.
    QString stringForObjectValue(const QVariant& object) const;
    bool getObjectValue(QVariant* object, const QString& string, QString* errorDescription) const;

    State validate(QString& input, int& pos) const override;

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    QString regex() const { return m_pattern; }
    void setRegex(const QString& regex);
    // The characters of the set, or nullopt when none is given.
    std::optional<QString> charSet() const { return m_charSet; }
    void setCharSet(const std::optional<QString>& characters) { m_charSet = characters; }
    bool isNegate() const { return m_negate; }
    void setNegate(bool negate) { m_negate = negate; }

private:
    int m_maxLength = std::numeric_limits<int>::max();
    QString m_pattern;
    QRegularExpression m_regex;
    std::optional<QString> m_charSet;
    bool m_negate = false;
};
