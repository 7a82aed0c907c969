#pragma once

// The camera's logged-in users (read only, Refresh): one row per login of the
// SessionList (NET_CFG_SESSION_LIST), its user name and address (UTF-8). The
// count the camera reports is held to 0..8 before it is a row count. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QPointer>
#include <QTableWidget>

class SessionStateViewController : public SettingViewController {
    Q_OBJECT
public:
    explicit SessionStateViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "SessionState_Title"
    std::uint64_t option() const override; // Refresh
    void fetch() override;
    void push() override; // nothing

    // The rows: the count read, held to 0..8.
    int numberOfRows() const { return m_ipCount; }
    const SessionList& listIP() const { return m_listIP; }
    QTableWidget* iplistTV() const { return m_iplistTV; }

protected:
    void loadView() override;

private:
    void reloadTable();

    SessionList m_listIP {};
    int m_ipCount = 0;
    QPointer<QTableWidget> m_iplistTV;
};
