/*
 * Answers a Qt view's questions by calling the functions the owner passed in; only the column list
 * and the editable column are held here. rowCount() asks the owner anew at each call, and data()
 * and setData() check their row against it. An edit passes through flags(), which decides whether
 * the column may change, then goes to the owner's edit function. After its rows change, the owner
 * has to call reload().
 */
#include "admin/SheetTableModel.h"

SheetTableModel::SheetTableModel(QList<Column> columns, RowCount rowCount, Cell cell, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
    , m_rowCount(std::move(rowCount))
    , m_cell(std::move(cell))
{
}

void SheetTableModel::setEditableColumn(const QString& identifier, Edit edit)
{
    m_editableColumn = identifier;
    m_edit = std::move(edit);
}

void SheetTableModel::reload()
{
    // Nothing happens between the two calls because the rows live with the owner and have already
    // changed. The reset makes attached views drop their selection and read everything again.
    beginResetModel();
    endResetModel();
}

QString SheetTableModel::identifier(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].identifier : QString();
}

int SheetTableModel::columnOf(const QString& identifier) const
{
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].identifier == identifier)
            return column;
    }
    return -1;
}

int SheetTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_rowCount)
        return 0;
    // A negative count from the owner is taken as an empty table.
    return std::max(0, m_rowCount());
}

int SheetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || !m_cell)
        return {};
    // An index can outlive the row it was made for: with row 5 asked for and a count now at 3, the
    // cell function isn't called.
    if (index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    return m_cell(index.row(), m_columns[index.column()].identifier);
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == kIdentifierRole)
        return m_columns[section].identifier;
    return {};
}

Qt::ItemFlags SheetTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags itemFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_edit && identifier(index.column()) == m_editableColumn)
        itemFlags |= Qt::ItemIsEditable;
    return itemFlags;
}

bool SheetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() grants the editable bit only when m_edit is set, so this check also keeps the call
    // below from invoking an empty function.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.row() >= rowCount())
        return false;
    m_edit(index.row(), value);
    // The view reads the cell back through data(), so it shows what the owner kept, even if that
    // differs from the value typed.
    emit dataChanged(index, index);
    return true;
}
