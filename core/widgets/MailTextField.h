#pragma once

// A line edit for e-mail addresses that offers completions while the operator
// types: the text before its first "@" (the whole text when it has none) joined
// with each of seven public mail domains, in a fixed order, none preselected.
// Choosing one replaces the text. Main thread.

#include <QLineEdit>
#include <QStringList>

class QCompleter;
class QStringListModel;

class MailTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit MailTextField(QWidget* parent = nullptr);

    // The seven domains, each with its leading "@".
    static const QStringList& mailDomains();
    // The completions of `text`.
    static QStringList completionsForText(const QString& text);

    // Completions of the present text; stores them in suggestArray() and sets
    // `indexOfSelectedItem` (when given) to -1: none preselected.
    QStringList completions(int* indexOfSelectedItem = nullptr);
    QStringList suggestArray() const { return m_suggestArray; }
    QCompleter* mailCompleter() const { return m_completer; }

private:
    void controlTextDidChange();

    QCompleter* m_completer = nullptr;
    QStringListModel* m_model = nullptr;
    QStringList m_suggestArray;
    bool m_autoComplete = false; // guards against a completion started from inside one
};
