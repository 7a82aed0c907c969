/*
 * Lets the operator name a device group and move devices between two lists, members and
 * candidates, which this object holds as shared pointers. The tables keep no rows of their own:
 * their models call back into the lists, so a change to a list is followed by a reload of its
 * model. setGroup() fills the members through the same moveInDevice() step that moveIn() uses, and
 * the moves touch the lists alone, not the group's children. Done writes the name into the group
 * object and ends with 1; Cancel ends with 0 and leaves the group as it was.
 */
#include "admin/AddDeviceGroupSheetController.h"

#include "admin/AdminDialogs.h"
#include "admin/GroupSheetLayout.h"
#include "admin/SheetTableModel.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Group.h"
#include "platform/foundation/Localization.h"

#include <QLineEdit>
#include <QTableView>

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
    // The fallback for a code outside the enum, so that every code yields a text.
    const char* key = KOV_KEY("KOV_Unknowerror");
    if (code == CodeNone)
        key = KOV_KEY("DeviceConnection_Noerror");
    else if (code == CodeNameEmpty)
        key = KOV_KEY("AddDeviceGroupSheet_Groupname_Cannotempty");
    return KOVLocalizedString(QString::fromLatin1(key));
}

const QList<std::shared_ptr<CDevice>>& AddDeviceGroupSheetController::groupOutDevices() const
{
    // The flag, not an empty list, tells whether the read has happened: when no device is free the
    // list stays empty and is not fetched again. List and flag are mutable because the first read
    // can come through a const call, such as the table model asking for its row count.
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
    *model = new SheetTableModel(
        { { QStringLiteral("index"), KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Index")) },
            { QStringLiteral("name"), KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Device")) } },
        [this, list] { return int((this->*list)().size()); },
        [this, list](int row, const QString& column) -> QVariant {
            // The zero-based row is shown as it is: the first device has index 0.
            if (column == QLatin1String("index"))
                return row;
            return (this->*list)().at(row)->name;
        },
        this);
    return GroupSheetLayout::makeTable(this, identifier, *model);
}

void AddDeviceGroupSheetController::buildWindow()
{
    setObjectName(kNibName);
    setWindowTitle(KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Title")));
    m_groupNameTF = new QLineEdit(this);
    m_groupNameTF->setObjectName(QStringLiteral("groupNameTF"));
    m_groupOutTableView
        = makeTable("group_out", &AddDeviceGroupSheetController::groupOutDevices, &m_outModel);
    m_groupInTableView = makeTable("group_in", &AddDeviceGroupSheetController::groupInDevices, &m_inModel);
    GroupSheetLayout::build(this,
        { m_groupNameTF, m_groupOutTableView, m_groupInTableView, KOV_KEY("AddDeviceGroupSheet_Candidates"),
            KOV_KEY("AddDeviceGroupSheet_Members"), [this] { moveIn(); }, [this] { moveOut(); },
            [this] { cancel(); }, [this] { done(); } });
    resize(560, 380);
}

void AddDeviceGroupSheetController::setGroup(std::shared_ptr<Group> group)
{
    m_group = std::move(group);
    // The members are the children of the group now edited; whatever an earlier group left goes.
    m_groupInDevices.clear();
    // Without a group the sheet shows an empty name and no members; the candidates are left alone.
    if (!m_group) {
        m_groupNameTF->clear();
        m_inModel->reload();
        return;
    }
    // An id of -1 marks the group as not stored yet: the preset name is shown even if the object
    // carries another.
    m_groupNameTF->setText(m_group->uniqueId == -1 ? kNewGroupName : m_group->name);
    for (const auto& child : m_group->children) {
        if (auto device = std::dynamic_pointer_cast<CDevice>(child))
            moveInDevice(device);
    }
    // Needed when no child was a device: the loop has then reloaded nothing, and the table would
    // keep the rows of the cleared list.
    m_inModel->reload();
}

// ---------------------------------------------------------------------------------------------------
// Moves

void AddDeviceGroupSheetController::moveInDevice(std::shared_ptr<CDevice> device)
{
    if (!device)
        return;
    // Makes sure the candidates are read before the removal; a first read after it could list the
    // device as a candidate although it is a member.
    groupOutDevices();
    // Compares pointers, not ids: another object for the same device would stay in the list.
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
    // The first read assigns the whole list, so it has to come before the append or it would wipe
    // out the device just added.
    groupOutDevices();
    m_groupOutDevices.append(device);
    m_outModel->reload();
}

void AddDeviceGroupSheetController::moveIn()
{
    const int row = GroupSheetLayout::selectedRow(m_groupOutTableView, groupOutDevices().size());
    if (row >= 0)
        moveInDevice(groupOutDevices().at(row));
}

void AddDeviceGroupSheetController::moveOut()
{
    const int row = GroupSheetLayout::selectedRow(m_groupInTableView, m_groupInDevices.size());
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
    // This is QDialog's overload, visible through the using declaration in the class; the done()
    // without arguments would hide it otherwise.
    done(1);
}

void AddDeviceGroupSheetController::cancel() { done(0); }
