#pragma once

// The table model of the small tables of the admin sheets, the log viewer and the users scene: fixed
// columns named by identifier ("index", "name", "wait sec", "col_date_time" ...), rows and cells read
// from the owner through functions at the moment the view asks, so nothing is copied per row and only
// the cells on screen are ever read. One column may be editable; its edits go back to the owner.
// Main thread.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class SheetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString identifier;
        QString title; // shown as it stands (already localised)
    };
    using RowCount = std::function<int()>;
    using Cell = std::function<QVariant(int row, const QString& identifier)>;
    using Edit = std::function<void(int row, const QVariant& value)>;

    // The role under which the header answers a column's identifier.
    static constexpr int kIdentifierRole = Qt::UserRole + 1;

    SheetTableModel(QList<Column> columns, RowCount rowCount, Cell cell, QObject* parent = nullptr);

    // Cells of the column `identifier` become editable; each edit is handed to `edit`.
    void setEditableColumn(const QString& identifier, Edit edit);
    // The owner's rows changed: the view asks again.
    void reload();

    QString identifier(int column) const;
    // The column of `identifier`, -1 when there is none.
    int columnOf(const QString& identifier) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QList<Column> m_columns;
    RowCount m_rowCount;
    Cell m_cell;
    QString m_editableColumn;
    Edit m_edit;
};
