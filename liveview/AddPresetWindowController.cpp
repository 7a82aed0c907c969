/*
 * Builds the dialog's widgets in the constructor, then limits what can be typed, so that accepting
 * only has to check for an empty name. Both buttons end in QDialog::done(), and the opener reads
 * the name from the object afterwards.
 */
#include "liveview/AddPresetWindowController.h"

#include "admin/AdminDialogs.h"
#include "core/helpers/XStringFomatter.h"
#include "platform/foundation/Localization.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString AddPresetWindowController::kNibName = QStringLiteral("AddPresetWindowController");

AddPresetWindowController::AddPresetWindowController(const QString& nibName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(nibName);
    setWindowTitle(KOVLocalizedString(QStringLiteral("AddPreset_Title")));
    m_tf = new QLineEdit(this);
    m_tf->setObjectName(QStringLiteral("tf"));
    m_done = new QPushButton(KOVLocalizedString(QStringLiteral("OK")), this);
    m_done->setObjectName(QStringLiteral("done"));
    // Enter in the name field triggers this button, so it takes the same path as a click.
    m_done->setDefault(true);
    m_cancel = new QPushButton(KOVLocalizedString(QStringLiteral("Cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));

    auto* form = new QFormLayout;
    form->addRow(KOVLocalizedString(QStringLiteral("AddPreset_Name")), m_tf);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_done);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_done, &QPushButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    // Must come after m_tf is created, because the formatter is attached to it.
    windowDidLoad();
}

void AddPresetWindowController::windowDidLoad()
{
    // The field owns the formatter as its parent; setValidator() takes no ownership.
    auto* formatter = new XStringFomatter(m_tf);
    // The star also matches empty text, so the field can be cleared; done() rejects that case.
    formatter->setRegex(QStringLiteral("^[0-9a-zA-Z-_]*$"));
    formatter->setMaxLength(kMaxNameLength);
    m_tf->setValidator(formatter);
}

void AddPresetWindowController::done()
{
    if (m_tf->text().isEmpty()) {
        AdminDialogs::shared().alert(this,
            { KOVLocalizedString(QStringLiteral("AddPreset_Cannot_Empty")), QString(),
                AdminDialogs::Style::Warning, {} });
        return;
    }
    m_presetPointName = m_tf->text();
    m_exitable = true;
    // Qualified because the done() without arguments hides the base method.
    QDialog::done(1);
}

void AddPresetWindowController::cancel()
{
    m_exitable = true;
    QDialog::done(0);
}
