#pragma once

#include <QString>
#include <QValidator>

// Input filter of a text field that holds only the digits 0 to 9 (or nothing). Other decimal digits
// (Arabic-Indic, full-width ...) are refused: the values go to devices and to integer conversions that
// read ASCII digits only. Set it on a QLineEdit as its validator; main thread only.
class OnlyNumberFormatter : public QValidator {
    Q_OBJECT
public:
    explicit OnlyNumberFormatter(QObject* parent = nullptr);

    // Clears the replacement text and the error text when given.
    bool isPartialStringValid(
        const QString& partialString, QString* newEditingString, QString* errorDescription) const;

    State validate(QString& input, int& pos) const override;
};
