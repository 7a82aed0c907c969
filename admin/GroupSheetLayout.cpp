/*
 * Builds the window that the two group sheets have in common, from widgets and actions the caller
 * supplies. A sheet first makes its tables with makeTable, then hands them to build, which creates
 * the buttons and arranges everything. Later the sheet's actions can use selectedRow to turn a
 * table's selection into an index for their own list. Nothing is kept here between calls.
 */
#include "admin/GroupSheetLayout.h"

#include "platform/foundation/Localization.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kIndexColumnWidth = 50;

QPushButton* makeButton(QDialog* sheet, const char* name, const QString& title, std::function<void()> action)
{
    auto* button = new QPushButton(title, sheet);
    button->setObjectName(QString::fromLatin1(name));
    // The sheet is the connection's context, so the action is no longer called once the sheet is
    // destroyed. An action left empty makes a button that does nothing.
    QObject::connect(button, &QPushButton::clicked, sheet, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

} // namespace

void GroupSheetLayout::build(QDialog* sheet, const Parts& parts)
{
    sheet->setWindowModality(Qt::WindowModal);
    QPushButton* moveIn = makeButton(sheet, "moveIn", QStringLiteral(">>"), parts.moveIn);
    QPushButton* moveOut = makeButton(sheet, "moveOut", QStringLiteral("<<"), parts.moveOut);
    QPushButton* cancel
        = makeButton(sheet, "cancel", KOVLocalizedString(QStringLiteral("Cancel")), parts.cancel);
    QPushButton* done = makeButton(
        sheet, "done", KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Done")), parts.done);
    // Enter triggers Done unless another auto-default button has the focus.
    done->setDefault(true);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Name")), sheet));
    nameRow->addWidget(parts.nameField, 1);

    auto* moves = new QVBoxLayout;
    // Equal stretches above and below keep the two move buttons vertically centred beside the
    // tables.
    moves->addStretch(1);
    moves->addWidget(moveIn);
    moves->addWidget(moveOut);
    moves->addStretch(1);

    auto* lists = new QGridLayout;
    lists->addWidget(
        new QLabel(KOVLocalizedString(QString::fromLatin1(parts.candidatesTitleKey)), sheet), 0, 0);
    lists->addWidget(new QLabel(KOVLocalizedString(QString::fromLatin1(parts.membersTitleKey)), sheet), 0, 2);
    lists->addWidget(parts.candidates, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(parts.members, 1, 2);
    // Only the table columns stretch, 2 to 3: of 500 pixels shared between them, the left table
    // gets about 200 and the right one about 300. The button column keeps its natural width.
    lists->setColumnStretch(0, 2);
    lists->setColumnStretch(2, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(done);

    auto* layout = new QVBoxLayout(sheet);
    layout->addLayout(nameRow);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
}

QTableView* GroupSheetLayout::makeTable(QWidget* parent, const char* identifier, QAbstractItemModel* model)
{
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromLatin1(identifier));
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Needs the model set above: without one the header has no column 0 and the width would be
    // ignored.
    table->setColumnWidth(0, kIndexColumnWidth);
    return table;
}

int GroupSheetLayout::selectedRow(const QTableView* table, qsizetype count)
{
    // A table without a model has no selection model, which counts as no selection.
    const QItemSelectionModel* selection = table->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        return -1;
    const int row = rows.first().row();
    // The caller's list may be shorter than the table: with a count of 3, row 2 is returned but
    // row 3 gives -1, so a result of 0 or more can index the list.
    return row >= 0 && row < count ? row : -1;
}
