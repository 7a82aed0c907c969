#include "admin/AddDeviceGroupSheetController.h"

#include "admin/AdminDialogs.h"
#include "admin/SheetTableModel.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Group.h"
#include "platform/foundation/Localization.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

const QString AddDeviceGroupSheetController::kNibName = QStringLiteral("AddDeviceGroupSheetController");
const QString AddDeviceGroupSheetController::kNewGroupName = QStringLiteral("New Group");

AddDeviceGroupSheetController::AddDeviceGroupSheetController(const QString& nibName, QWidget* parent)
    : QDialog(parent)
{
    (void)nibName; // the window is built in code
    buildWindow();
}

AddDeviceGroupSheetController::~AddDeviceGroupSheetController()
{
    // The tables' models read the lists of this object: detach them before the lists go.
    m_groupInTableView->setModel(nullptr);
    m_groupOutTableView->setModel(nullptr);
}

QString AddDeviceGroupSheetController::errMessage(int code)
{
    const char* key = KOV_KEY("KOV_Unknowerror");
    if (code == CodeNone)
        key = KOV_KEY("DeviceConnection_Noerror");
    else if (code == CodeNameEmpty)
        key = KOV_KEY("AddDeviceGroupSheet_Groupname_Cannotempty");
    return KOVLocalizedString(QString::fromLatin1(key));
}

const QList<std::shared_ptr<CDevice>>& AddDeviceGroupSheetController::groupOutDevices() const
{
    if (!m_groupOutRead) {
        m_groupOutRead = true;
        m_groupOutDevices = KOVDatabase::sharedKOVDatabase().fetchDevicesWithGroup(nullptr);
    }
    return m_groupOutDevices;
}

// ---------------------------------------------------------------------------------------------------
// Window

QTableView* AddDeviceGroupSheetController::makeTable(
    const char* identifier, DeviceList list, SheetTableModel** model)
{
    auto* table = new QTableView(this);
    table->setObjectName(QString::fromLatin1(identifier));
    *model = new SheetTableModel(
        { { QStringLiteral("index"), KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Index")) },
            { QStringLiteral("name"), KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Device")) } },
        [this, list] { return int((this->*list)().size()); },
        [this, list](int row, const QString& column) -> QVariant {
            if (column == QLatin1String("index"))
                return row;
            return (this->*list)().at(row)->name;
        },
        table);
    table->setModel(*model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 50);
    return table;
}

void AddDeviceGroupSheetController::buildWindow()
{
    setObjectName(kNibName);
    setWindowTitle(KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Title")));
    setWindowModality(Qt::WindowModal);

    m_groupNameTF = new QLineEdit(this);
    m_groupNameTF->setObjectName(QStringLiteral("groupNameTF"));
    m_groupOutTableView
        = makeTable("group_out", &AddDeviceGroupSheetController::groupOutDevices, &m_outModel);
    m_groupInTableView = makeTable("group_in", &AddDeviceGroupSheetController::groupInDevices, &m_inModel);

    const auto button
        = [this](const char* name, const QString& title, void (AddDeviceGroupSheetController::*action)()) {
              auto* push = new QPushButton(title, this);
              push->setObjectName(QString::fromLatin1(name));
              connect(push, &QPushButton::clicked, this, action);
              return push;
          };
    QPushButton* moveInButton
        = button("moveIn", QStringLiteral(">>"), &AddDeviceGroupSheetController::moveIn);
    QPushButton* moveOutButton
        = button("moveOut", QStringLiteral("<<"), &AddDeviceGroupSheetController::moveOut);
    QPushButton* cancelButton = button(
        "cancel", KOVLocalizedString(QStringLiteral("Cancel")), &AddDeviceGroupSheetController::cancel);
    QPushButton* doneButton = button("done", KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Done")),
        qOverload<>(&AddDeviceGroupSheetController::done));
    doneButton->setDefault(true);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Name")), this));
    nameRow->addWidget(m_groupNameTF, 1);

    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(moveInButton);
    moves->addWidget(moveOutButton);
    moves->addStretch(1);

    auto* lists = new QGridLayout;
    lists->addWidget(
        new QLabel(KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Candidates")), this), 0, 0);
    lists->addWidget(
        new QLabel(KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Members")), this), 0, 2);
    lists->addWidget(m_groupOutTableView, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(m_groupInTableView, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(doneButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(560, 380);
}

void AddDeviceGroupSheetController::setGroup(std::shared_ptr<Group> group)
{
    m_group = std::move(group);
    // The members are the children of the group now edited; whatever an earlier group left goes.
    m_groupInDevices.clear();
    if (!m_group) {
        m_groupNameTF->clear();
        m_inModel->reload();
        return;
    }
    m_groupNameTF->setText(m_group->uniqueId == -1 ? kNewGroupName : m_group->name);
    for (const auto& child : m_group->children) {
        if (auto device = std::dynamic_pointer_cast<CDevice>(child))
            moveInDevice(device);
    }
    m_inModel->reload();
}

// ---------------------------------------------------------------------------------------------------
// Moves

void AddDeviceGroupSheetController::moveInDevice(std::shared_ptr<CDevice> device)
{
    if (!device)
        return;
    groupOutDevices();
    m_groupOutDevices.removeAll(device);
    m_outModel->reload();
    m_groupInDevices.append(device);
    m_inModel->reload();
}

void AddDeviceGroupSheetController::moveOutDevice(std::shared_ptr<CDevice> device)
{
    if (!device)
        return;
    m_groupInDevices.removeAll(device);
    m_inModel->reload();
    groupOutDevices();
    m_groupOutDevices.append(device);
    m_outModel->reload();
}

namespace {

// The selected row of the table, -1 for none or one past the list's end.
int selectedRow(const QTableView* table, qsizetype count)
{
    const QModelIndexList rows
        = table->selectionModel() ? table->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        return -1;
    const int row = rows.first().row();
    return row >= 0 && row < count ? row : -1;
}

} // namespace

void AddDeviceGroupSheetController::moveIn()
{
    const int row = selectedRow(m_groupOutTableView, groupOutDevices().size());
    if (row >= 0)
        moveInDevice(groupOutDevices().at(row));
}

void AddDeviceGroupSheetController::moveOut()
{
    const int row = selectedRow(m_groupInTableView, m_groupInDevices.size());
    if (row >= 0)
        moveOutDevice(m_groupInDevices.at(row));
}

// ---------------------------------------------------------------------------------------------------
// Done and Cancel

void AddDeviceGroupSheetController::showAlert(const QString& message)
{
    AdminDialogs::shared().alert(this, { message, QString(), AdminDialogs::Style::Warning, {} });
}

void AddDeviceGroupSheetController::done()
{
    // Only an empty name is refused; a name of blanks is a name.
    const int code = m_groupNameTF->text().isEmpty() ? CodeNameEmpty : CodeNone;
    if (code != CodeNone) {
        showAlert(errMessage(code));
        return;
    }
    if (m_group)
        m_group->name = m_groupNameTF->text();
    done(1);
}

void AddDeviceGroupSheetController::cancel() { done(0); }
