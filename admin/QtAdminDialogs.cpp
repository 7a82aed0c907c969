/*
 * Shows alerts, questions, file choosers and whole dialogs with Qt widgets. alert() returns at
 * once and answers through its callback, while confirm(), runDialog() and the choosers wait for
 * the user before they return. Alerts and questions share makeBox(), whose button list keeps the
 * order of the titles, so a button's position in it is the answer.
 */
#include "admin/QtAdminDialogs.h"

#include "platform/foundation/Localization.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

constexpr std::chrono::milliseconds kCountdownTick { 1000 };

QMessageBox::Icon iconOf(AdminDialogs::Style style)
{
    switch (style) {
    case AdminDialogs::Style::Informational:
        return QMessageBox::Information;
    case AdminDialogs::Style::Critical:
        return QMessageBox::Critical;
    case AdminDialogs::Style::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// A message box for the alert on `window`, with its buttons in `buttons`.
QMessageBox* makeBox(QWidget* window, const AdminDialogs::Alert& alert, QList<QAbstractButton*>& buttons)
{
    // The box belongs to the top-level window that holds `window`, which may itself be a widget
    // deep inside it.
    QWidget* parent = window ? window->window() : nullptr;
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(QtAdminDialogs::kWindowTitle);
    box->setIcon(iconOf(alert.style));
    box->setText(alert.message);
    box->setInformativeText(alert.informative);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QStringList titles = alert.buttons;
    if (titles.isEmpty())
        titles.append(KOVLocalizedString(QStringLiteral("OK")));
    for (int i = 0; i < titles.size(); ++i) {
        // The first button is the default one, as in a sheet.
        QAbstractButton* button
            = box->addButton(titles[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        buttons.append(button);
    }
    // first() needs a non-empty list, which the OK fallback above guarantees.
    box->setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    return box;
}

} // namespace

const QString QtAdminDialogs::kWindowTitle = QStringLiteral("KOV");

void QtAdminDialogs::alert(QWidget* window, const Alert& alert, std::function<void(int)> done)
{
    QList<QAbstractButton*> buttons;
    QMessageBox* box = makeBox(window, alert, buttons);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // finished() passes an opaque value for buttons added by title, so the answer is looked up
    // from the clicked button; -1 means that none was clicked.
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, done = std::move(done)](int) {
        if (done)
            done(int(buttons.indexOf(box->clickedButton())));
    });
    box->show();
}

int QtAdminDialogs::confirm(QWidget* window, const Alert& alert)
{
    QList<QAbstractButton*> buttons;
    // No delete-on-close here: the box must outlive exec() so that clickedButton() can be read,
    // and it is deleted by hand afterwards.
    QPointer<QMessageBox> box = makeBox(window, alert, buttons);
    box->exec();
    // The box may have gone with its window while it waited.
    if (!box)
        return -1;
    const int index = int(buttons.indexOf(box->clickedButton()));
    delete box.data();
    return index;
}

QString QtAdminDialogs::chooseFolder(QWidget* window, const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(window, title, startFolder);
}

QString QtAdminDialogs::chooseFile(QWidget* window, const QString& title, const QString& startFolder,
    const QStringList& nameFilters, bool forSaving)
{
    const QString filter = nameFilters.join(QStringLiteral(";;"));
    // Qt expects ";;" between name filters. Both calls return an empty string when the user
    // cancels.
    return forSaving ? QFileDialog::getSaveFileName(window, title, startFolder, filter)
                     : QFileDialog::getOpenFileName(window, title, startFolder, filter);
}

int QtAdminDialogs::runDialog(QWidget* window, QDialog& dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    // The size it will be shown at, as Qt itself would give it.
    if (!dialog.testAttribute(Qt::WA_Resized))
        dialog.adjustSize();
    QRect frame = dialog.frameGeometry();
    if (window) {
        // A window of 800 by 600 at (100, 100) and a dialog of 400 by 300 put the dialog's corner
        // at (300, 250).
        frame.moveCenter(window->window()->frameGeometry().center());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    dialog.move(frame.topLeft());
    return dialog.exec();
}

std::chrono::milliseconds QtAdminDialogs::countdownTick() const { return kCountdownTick; }
