#pragma once

// The Users and Groups scene of the preferences: the local accounts that can log in, with Add, Delete
// and Edit under the table. Accounts are stored at once through the database; the account dialog
// (UserPanelController) enters or changes one, one dialog at a time. The root account "admin" cannot be
// deleted, and only "admin" itself may edit it. Main thread; the database calls are synchronous.

#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewController.h"
#include "admin/UserPanelController.h"
#include "core/model/KOVUser.h"
#include "core/model/UserGroup.h"

#include <QList>
#include <QPointer>
#include <QTableView>

#include <optional>

class QButtonGroup;
class SheetTableModel;

class UserManagementViewController : public YRPreferenceViewController {
    Q_OBJECT
public:
    // Tags of the segments under the table.
    enum Tag { TagAdd = 0, TagDelete = 1, TagEdit = 2 };

    // One row of the table: the account and its user group (none when the group row is missing).
    struct Row {
        KOVUser user;
        std::optional<UserGroup> userGroup;
    };

    explicit UserManagementViewController(QObject* parent = nullptr);
    ~UserManagementViewController() override;

    QString panelTitle() const override;
    void load() override;

    // The rows, read at first use and dropped after every change.
    const QList<Row>& tableViewContents() const;

    // ---- Actions
    // The segment of `tag`: add, delete or edit the selected account; any other tag nothing.
    void tableViewBottombarAction(int tag);
    // Stores what the dialog ended with (code 1), then closes and releases it.
    void didEndSheet(UserPanelController* dialog, int returnCode);

    // The open account dialog, or nullptr.
    UserPanelController* userPanelController() const { return m_userPanelController; }

    QTableView* tableView() const { return m_tableView; }
    QButtonGroup* tableViewBottombar() const { return m_tableViewBottombar; }

protected:
    void loadView(QWidget* view) override;

private:
    // The account of the selected row, none without a selection.
    std::optional<KOVUser> selectedUser() const;
    void openDialog(const std::optional<KOVUser>& user);
    void deleteSelected();
    void editSelected();
    void reloadContents();

    mutable std::optional<QList<Row>> m_tableViewContents;
    QPointer<UserPanelController> m_userPanelController;
    // The view lives in the window and may go before the scene.
    QPointer<QTableView> m_tableView;
    SheetTableModel* m_model = nullptr;
    QButtonGroup* m_tableViewBottombar = nullptr;
};
