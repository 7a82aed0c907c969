/*
 * Lists the users of the database with their groups and lets the operator add, edit and delete
 * them with three buttons. Rows are fetched on demand into m_tableViewContents, which the table
 * model's callbacks and selectedUser both read; reloadContents drops that cache and refreshes the
 * model, so it must follow a change to the users. Add and edit share one dialog, whose result
 * reaches the database in didEndSheet, while delete asks for confirmation and acts directly.
 */
#include "admin/SystemSetting/PreferencePanel/UserManagementViewController.h"

#include "admin/AdminDialogs.h"
#include "admin/SheetTableModel.h"
#include "admin/UserPanelController.h"
#include "core/app/AppDelegate.h"
#include "core/db/KOVDatabase.h"
#include "platform/foundation/Localization.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These identifiers link the column list given to the model with the comparisons in its value
// callback, so both must use the same constants.
const QString kNumberColumn = QStringLiteral("number");
const QString kUserNameColumn = QStringLiteral("user_name");
const QString kUserGroupColumn = QStringLiteral("user_group");
const QString kRemarkColumn = QStringLiteral("remark");

constexpr int kMargin = 16;

} // namespace

UserManagementViewController::UserManagementViewController(QObject* parent)
    : YRPreferenceViewController(parent)
{
}

UserManagementViewController::~UserManagementViewController()
{
    // The table's model reads the rows of this scene: detach it before they go.
    if (m_tableView)
        m_tableView->setModel(nullptr);
    // The dialog was created with the window, not this scene, so the scene has to release one that
    // is still open. Deferring the deletion lets a signal of the dialog that is being handled
    // finish first.
    if (m_userPanelController)
        m_userPanelController->deleteLater();
}

QString UserManagementViewController::panelTitle() const
{
    return KOVLocalizedString(QStringLiteral("Users and Groups"));
}

const QList<UserManagementViewController::Row>& UserManagementViewController::tableViewContents() const
{
    // The optional separates "not fetched" from "fetched and empty", so an empty user table is not
    // queried again for each cell or count the view asks for.
    if (!m_tableViewContents) {
        KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
        QList<Row> rows;
        // One group lookup per user; the result is tested before use when the group column is
        // drawn, since a user's group may not be found.
        for (const KOVUser& user : database.fetchUsers())
            rows.append({ user, database.fetchUserGroupWithUniqueId(user.groupId) });
        m_tableViewContents = std::move(rows);
    }
    return *m_tableViewContents;
}

void UserManagementViewController::loadView(QWidget* view)
{
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(0);

    m_tableView = new QTableView(view);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    // The callbacks go through tableViewContents() at each call instead of keeping a list, so
    // after a reload they see the newly fetched rows. They capture this scene, which is why the
    // destructor detaches the model.
    m_model = new SheetTableModel(
        {
            { kNumberColumn, KOVLocalizedString(QStringLiteral("UserManagement_Number")) },
            { kUserNameColumn, KOVLocalizedString(QStringLiteral("UserManagement_UserName")) },
            { kUserGroupColumn, KOVLocalizedString(QStringLiteral("UserManagement_UserGroup")) },
            { kRemarkColumn, KOVLocalizedString(QStringLiteral("UserManagement_Remark")) },
        },
        [this] { return int(tableViewContents().size()); },
        [this](int row, const QString& column) -> QVariant {
            const Row& entry = tableViewContents().at(row);
            // Shows the position in the list, counted from 0, not the user's id in the database.
            if (column == kNumberColumn)
                return row;
            if (column == kUserNameColumn)
                return entry.user.userName;
            // The stored group name serves as a localisation key. A user without a known group
            // gets an empty cell.
            if (column == kUserGroupColumn)
                return entry.userGroup ? KOVLocalizedString(entry.userGroup->groupName) : QString();
            // The remark is what remains after the other tests, so a further column needs its own
            // branch above this line or it would show remarks.
            return entry.user.remark;
        },
        this);
    m_tableView->setModel(m_model);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->verticalHeader()->hide();
    // Header clicks do nothing, and the rows keep the order of the fetched list; selectedUser
    // relies on that when it uses the view's row as an index into the list.
    m_tableView->horizontalHeader()->setSectionsClickable(false);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->setColumnWidth(0, 60);
    m_tableView->setColumnWidth(1, 160);
    m_tableView->setColumnWidth(2, 140);
    layout->addWidget(m_tableView, 1);

    // The segmented control under the table: add, delete, edit.
    m_tableViewBottombar = new QButtonGroup(view);
    m_tableViewBottombar->setObjectName(QStringLiteral("tableViewBottombar"));
    auto* bar = new QHBoxLayout;
    bar->setSpacing(0);
    const struct {
        Tag tag;
        const char* objectName;
        const char* title;
        const char* toolTipKey;
    } segments[] = {
        { TagAdd, "add", "+", KOV_KEY("UserManagement_Add") },
        { TagDelete, "delete", "-", KOV_KEY("UserManagement_Delete") },
        { TagEdit, "edit", "…", KOV_KEY("UserManagement_Edit") },
    };
    for (const auto& segment : segments) {
        auto* button = new QToolButton(view);
        button->setObjectName(QString::fromLatin1(segment.objectName));
        // Decoded as UTF-8 because the ellipsis of the edit button is not a Latin-1 character; the
        // object names are plain ASCII.
        button->setText(QString::fromUtf8(segment.title));
        button->setToolTip(KOVLocalizedString(QString::fromLatin1(segment.toolTipKey)));
        button->setFixedSize(32, 24);
        // The tag becomes the button id, which idClicked passes to tableViewBottombarAction.
        m_tableViewBottombar->addButton(button, segment.tag);
        bar->addWidget(button);
    }
    bar->addStretch(1);
    connect(m_tableViewBottombar, &QButtonGroup::idClicked, this,
        &UserManagementViewController::tableViewBottombarAction);
    layout->addLayout(bar);
    view->setFixedSize(560, 420);
}

void UserManagementViewController::load()
{
    // Comes first so that the model exists when reloadContents wants to refresh it.
    view();
    reloadContents();
}

void UserManagementViewController::reloadContents()
{
    // The cache must be empty before the model reloads, or the model would read the old rows
    // again. Without a view there is no model, and dropping the cache is enough: the next reader
    // fetches.
    m_tableViewContents.reset();
    if (m_model)
        m_model->reload();
}

std::optional<KOVUser> UserManagementViewController::selectedUser() const
{
    // Before the view is built there is no table, and so no selection.
    if (!m_tableView || !m_tableView->selectionModel())
        return std::nullopt;
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    const int row = rows.first().row();
    const QList<Row>& contents = tableViewContents();
    // The index comes from the view and the list from the cache, so the row is checked against the
    // list's present size.
    if (row < 0 || row >= contents.size())
        return std::nullopt;
    // Returned as a copy, which stays valid after reloadContents has discarded the list it came
    // from.
    return contents[row].user;
}

// ---------------------------------------------------------------------------------------------------
// Actions

void UserManagementViewController::tableViewBottombarAction(int tag)
{
    switch (tag) {
    case TagAdd:
        openDialog(std::nullopt);
        break;
    case TagDelete:
        deleteSelected();
        break;
    case TagEdit:
        editSelected();
        break;
    default:
        break;
    }
}

void UserManagementViewController::openDialog(const std::optional<KOVUser>& user)
{
    // One dialog at a time: while one is open, a further Add or Edit is ignored until didEndSheet
    // clears the pointer.
    if (m_userPanelController)
        return;
    auto* dialog = new UserPanelController(window());
    // Set before the dialog is shown; no user means Add, a user means Edit.
    dialog->setUser(user);
    m_userPanelController = dialog;
    // The lambda carries the dialog so that didEndSheet knows which one ended, and the scene as
    // context object cuts the connection when the scene is destroyed.
    connect(dialog, &QDialog::finished, this, [this, dialog](int code) { didEndSheet(dialog, code); });
    // open() returns at once, so the result is handled in didEndSheet and not after this line.
    dialog->open();
}

void UserManagementViewController::deleteSelected()
{
    const std::optional<KOVUser> user = selectedUser();
    if (!user)
        return;
    // The root user is refused before the question is asked, so no confirmation appears for it.
    if (user->userName == QLatin1String(kRootUserName)) {
        alert(KOVLocalizedString(QStringLiteral("The root user can not be deleted")));
        return;
    }
    const int answer = AdminDialogs::shared().confirm(window(),
        { KOVLocalizedString(QStringLiteral("UserManagement_Delete_Tip")), QString(),
            AdminDialogs::Style::Warning,
            { KOVLocalizedString(QStringLiteral("Cancel")), KOVLocalizedString(QStringLiteral("OK")) } });
    // Answers follow the order of the buttons given above: 0 is Cancel, 1 is OK. Anything but 1
    // leaves the user in place.
    if (answer != 1)
        return;
    KOVDatabase::sharedKOVDatabase().deleteUser(*user);
    reloadContents();
}

void UserManagementViewController::editSelected()
{
    const std::optional<KOVUser> user = selectedUser();
    if (!user)
        return;
    // The root user can be edited only while root is logged in. A missing shell or no current user
    // counts as someone else and is refused.
    if (user->userName == QLatin1String(kRootUserName)) {
        const AppDelegate* shell = AppDelegate::shared();
        const std::optional<KOVUser> current = shell ? shell->currentUser() : std::nullopt;
        if (!current || current->userName != QLatin1String(kRootUserName)) {
            alert(KOVLocalizedString(QStringLiteral("UserManagement_Cannot_Modified")));
            return;
        }
    }
    openDialog(user);
}

void UserManagementViewController::didEndSheet(UserPanelController* dialog, int returnCode)
{
    if (!dialog)
        return;
    dialog->hide();
    // 1 is the value of QDialog::Accepted; on another code, or with no user in the dialog, nothing
    // is written.
    if (returnCode == 1 && dialog->user()) {
        // A reference into the dialog, valid through this block because the dialog is released at
        // the end, and then deferred.
        const KOVUser& user = *dialog->user();
        KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
        bool stored = false;
        // A negative id marks a user not yet in the database, which is inserted; an id of 0 or
        // more updates the existing row. The insert reports success in the same way, by an id of
        // at least 0.
        if (user.uniqueId < 0) {
            stored = database.insertUser(user) >= 0;
            if (!stored)
                alert(KOVLocalizedString(QStringLiteral("UserManagement_Adduser_Failed")));
        } else {
            stored = database.updateUser(user);
            if (!stored)
                alert(KOVLocalizedString(QStringLiteral("UserManagement_Updateuser_Failed")));
        }
        if (stored)
            reloadContents();
    }
    // Released once its own finished signal has returned, so the next Add makes a new one.
    if (m_userPanelController == dialog)
        m_userPanelController = nullptr;
    dialog->deleteLater();
}
