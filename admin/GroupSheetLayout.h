#pragma once

// What the two group sheets (device group, polling group) share of their window: a name field over
// two tables side by side with the move buttons between them and Cancel and Done below, the tables'
// set-up and the reading of a table's selected row. Main thread.

#include <QString>
#include <QtGlobal>

#include <functional>

class QAbstractItemModel;
class QDialog;
class QLineEdit;
class QTableView;
class QWidget;

class GroupSheetLayout {
public:
    struct Parts {
        QLineEdit* nameField = nullptr;
        QTableView* candidates = nullptr; // left
        QTableView* members = nullptr; // right
        const char* candidatesTitleKey = nullptr;
        const char* membersTitleKey = nullptr;
        // The buttons' actions: "moveIn", "moveOut", "cancel", "done" (their object names).
        std::function<void()> moveIn;
        std::function<void()> moveOut;
        std::function<void()> cancel;
        std::function<void()> done;
    };

    // Lays the parts out in `sheet` (window-modal from here on) and makes its buttons.
    static void build(QDialog* sheet, const Parts& parts);
    // A table of one selected row at a time over `model`, named `identifier`; nothing editable.
    static QTableView* makeTable(QWidget* parent, const char* identifier, QAbstractItemModel* model);
    // The selected row of the table; -1 for none or for one at or past `count`.
    static int selectedRow(const QTableView* table, qsizetype count);
};
