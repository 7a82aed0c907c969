#pragma once

// The channel list of the plan scenes: one row per channel, the column "number" with
// the row index counted from 0 and the column "name" with the channel's name. Rows can
// be selected; no cell can be edited. Main thread.

#include <QAbstractTableModel>
#include <QList>

#include <memory>

class Channel;

class PlanChannelTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns' identifiers, in order (also their header keys' suffixes).
    static const QStringList kColumnIdentifiers;
    // The role under which the header gives a column's identifier.
    static constexpr int kIdentifierRole = Qt::UserRole + 1;

    explicit PlanChannelTableModel(QObject* parent = nullptr);

    void setChannels(const QList<std::shared_ptr<Channel>>& channels);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<std::shared_ptr<Channel>> m_channels;
};
