/*
 * Shows the sessions a camera reports in a read-only table with two columns. loadView builds the
 * empty table; fetch requests one SessionList, and its reply handler stores the list and the
 * bounded count before reloadTable turns them into rows. m_listIP and m_ipCount must change
 * together, because reloadTable indexes the fixed arrays of the list by that count.
 */
#include "settings/camera/SessionStateViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/DeviceText.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

SessionStateViewController::SessionStateViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString SessionStateViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("SessionState_Title"));
}

std::uint64_t SessionStateViewController::option() const { return SVCOptionRefresh; }

void SessionStateViewController::loadView()
{
    auto* layout = new QVBoxLayout(this);
    m_iplistTV = new QTableWidget(0, 2, this);
    m_iplistTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_iplistTV->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_iplistTV->horizontalHeader()->setStretchLastSection(true);
    m_iplistTV->verticalHeader()->hide();
    m_iplistTV->setHorizontalHeaderLabels({ KOVLocalizedString(QStringLiteral("SessionState_Username")),
        KOVLocalizedString(QStringLiteral("SessionState_IP")) });
    // The column identifiers.
    m_iplistTV->horizontalHeaderItem(0)->setData(Qt::UserRole, QStringLiteral("userList"));
    m_iplistTV->horizontalHeaderItem(1)->setData(Qt::UserRole, QStringLiteral("ipList"));
    layout->addWidget(m_iplistTV);
    std::fprintf(stderr, "Session state viewdidload\n");
}

void SessionStateViewController::fetch()
{
    std::fprintf(stderr, "Session fetch\n");
    fetchWith<SessionList>(
        CameraConfig::reading<SessionList>(NET_CFG_SESSION_LIST), [this](SessionList& list) {
            m_listIP = list;
            // Unsigned on the wire: a count past 8 (or past INT_MAX) is 8 rows.
            m_ipCount = int(std::min<uint32_t>(list.usrCnt, SESSION_LIST_MAX));
            reloadTable();
        });
}

// option offers Refresh without Save, so there is nothing to send.
void SessionStateViewController::push() { }

// setRowCount drops the rows left over from a longer list, and a count of 0 empties the table. The
// table owns the items it is given and deletes an item that a new one replaces.
void SessionStateViewController::reloadTable()
{
    // Null until loadView has run and again once the table is destroyed.
    if (!m_iplistTV)
        return;
    m_iplistTV->setRowCount(m_ipCount);
    for (int row = 0; row < m_ipCount; ++row) {
        m_iplistTV->setItem(row, 0, new QTableWidgetItem(DeviceText::fromUtf8(m_listIP.usrName[row])));
        m_iplistTV->setItem(row, 1, new QTableWidgetItem(DeviceText::fromUtf8(m_listIP.sessionIp[row])));
    }
}
