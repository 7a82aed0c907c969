/*
 * Builds a list of full addresses from the typed text and shows it in a popup that this class
 * drives itself. A user edit leads to controlTextDidChange(), which refills the model and opens or
 * hides the popup; a choice comes back through the completer's signal and replaces the text. The
 * m_autoComplete flag marks the time in which the class itself is changing things.
 */
#include "core/widgets/MailTextField.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>
#include <QValidator>

MailTextField::MailTextField(QWidget* parent)
    : QLineEdit(parent)
{
    m_model = new QStringListModel(this);
    m_completer = new QCompleter(m_model, this);
    m_completer->setWidget(this);
    // The model already holds just the entries for the present text, so the completer shows them
    // all without matching them against a prefix.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    connect(
        m_completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& address) {
            // A chosen address is an edit like any other: the field's input filter may refuse it.
            if (const QValidator* filter = validator()) {
                // validate() may change its arguments, so it gets a copy. An intermediate result
                // is let through; an invalid one leaves the field as it was.
                QString candidate = address;
                int position = int(candidate.size());
                if (filter->validate(candidate, position) == QValidator::Invalid)
                    return;
            }
            m_autoComplete = true;
            setText(address);
            m_autoComplete = false;
        });
    connect(this, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
}

const QStringList& MailTextField::mailDomains()
{
    static const QStringList domains = {
        QStringLiteral("@163.com"),
        QStringLiteral("@126.com"),
        QStringLiteral("@qq.com"),
        QStringLiteral("@sina.com"),
        QStringLiteral("@gmail.com"),
        QStringLiteral("@outlook.com"),
        QStringLiteral("@yahoo.com"),
    };
    return domains;
}

QStringList MailTextField::completionsForText(const QString& text)
{
    // For "ann@q" the index is 3 and the name "ann", so a domain typed in part does not narrow the
    // list.
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QString name = at < 0 ? text : text.left(at);
    QStringList list;
    for (const QString& domain : mailDomains())
        list.append(QStringLiteral("%1%2").arg(name, domain));
    return list;
}

QStringList MailTextField::completions(int* indexOfSelectedItem)
{
    m_suggestArray = completionsForText(text());
    if (indexOfSelectedItem)
        *indexOfSelectedItem = -1;
    return m_suggestArray;
}

void MailTextField::controlTextDidChange()
{
    if (m_autoComplete)
        return;
    m_autoComplete = true;
    m_model->setStringList(completions());
    // With no name the entries would be bare domains, so the popup is hidden instead.
    if (text().isEmpty()) {
        m_completer->popup()->hide();
    } else {
        m_completer->complete();
        m_completer->popup()->setCurrentIndex(QModelIndex());
    }
    m_autoComplete = false;
}
