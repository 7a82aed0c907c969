#pragma once

// The texts a table over a SheetTableModel shows in the column of an identifier, row by row (empty,
// with a failure, when the table has no such column). For the screen tests of the admin area.

#include "admin/SheetTableModel.h"

#include <QStringList>
#include <QTableView>
#include <gtest/gtest.h>

namespace kovtest {

inline QStringList columnTexts(const QTableView* table, const char* identifier)
{
    const auto* model = qobject_cast<const SheetTableModel*>(table->model());
    const int column = model ? model->columnOf(QString::fromLatin1(identifier)) : -1;
    EXPECT_GE(column, 0) << identifier;
    QStringList texts;
    if (column < 0)
        return texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

} // namespace kovtest
