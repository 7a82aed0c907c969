/*
 * Serves a list of channels to a Qt table view as two text columns. setChannels swaps the list
 * inside a model reset, after which the view asks for the counts and cells again. The column
 * identifiers, the column constants and the header keys are tied together by position and must
 * keep the same order.
 */
#include "admin/SystemSetting/PreferencePanel/PlanChannelTableModel.h"

#include "core/model/Channel.h"
#include "platform/foundation/Localization.h"

const QStringList PlanChannelTableModel::kColumnIdentifiers
    = { QStringLiteral("number"), QStringLiteral("name") };

namespace {

constexpr int kNumberColumn = 0;
constexpr int kNameColumn = 1;

// Indexed by the same section number as kColumnIdentifiers, whose size is the bound that
// headerData checks; a new identifier therefore needs a key here too.
constexpr const char* kHeaderKeys[] = { KOV_KEY("RecordSchedule_Number"), KOV_KEY("RecordSchedule_Name") };

} // namespace

PlanChannelTableModel::PlanChannelTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void PlanChannelTableModel::setChannels(const QList<std::shared_ptr<Channel>>& channels)
{
    // The list must change between the two reset calls, since views drop their selection and
    // cached indexes on a reset.
    beginResetModel();
    m_channels = channels;
    endResetModel();
}

int PlanChannelTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children, so the count there is
    // 0.
    return parent.isValid() ? 0 : int(m_channels.size());
}

int PlanChannelTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(kColumnIdentifiers.size());
}

QVariant PlanChannelTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_channels.size())
        return {};
    if (index.column() == kNumberColumn)
        return QString::number(index.row());
    if (index.column() == kNameColumn)
        return m_channels.at(index.row())->name;
    return {};
}

QVariant PlanChannelTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range get the Qt default, which numbers from 1, unlike the
    // "number" column.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnIdentifiers.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == kIdentifierRole)
        return kColumnIdentifiers.at(section);
    if (role == Qt::DisplayRole)
        return KOVLocalizedString(QString::fromLatin1(kHeaderKeys[section]));
    return {};
}

Qt::ItemFlags PlanChannelTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
