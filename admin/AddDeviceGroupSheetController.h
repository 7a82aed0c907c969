#pragma once

// The device-group sheet: the name of a device group and its member devices, chosen among the stored
// devices that belong to no group. It edits the group it is given and writes nothing to the database;
// it ends with 1 (Done, a name given) or 0 (Cancel), and the opener stores group(), groupInDevices()
// (the members) and groupOutDevices() (the devices of no group, with those moved out of this one).
// A device moves between the lists as the same object. Window-modal on the opener's window; a new
// sheet per opening. Main thread; the database reads are synchronous.

#include <QDialog>
#include <QList>

#include <memory>

class CDevice;
class Group;
class QLineEdit;
class QTableView;
class SheetTableModel;

class AddDeviceGroupSheetController : public QDialog {
    Q_OBJECT
public:
    // The layout name the openers make the sheet with.
    static const QString kNibName;
    // The name a group not stored yet starts with (as it stands, not localised).
    static const QString kNewGroupName;

    // Codes of the name check, each with its message (errMessage).
    enum Code { CodeNone = 0, CodeNameEmpty = 1 };

    explicit AddDeviceGroupSheetController(const QString& nibName = kNibName, QWidget* parent = nullptr);
    ~AddDeviceGroupSheetController() override;

    std::shared_ptr<Group> group() const { return m_group; }
    // Edits `group` from here on: the name field shows its name ("New Group" for one not stored)
    // and its children become the members.
    void setGroup(std::shared_ptr<Group> group);

    // The members in list order.
    const QList<std::shared_ptr<CDevice>>& groupInDevices() const { return m_groupInDevices; }
    // The candidates: read once, at first use, as the enabled devices of no group (by id).
    const QList<std::shared_ptr<CDevice>>& groupOutDevices() const;

    // ---- Actions
    void done();
    void cancel();
    // The selected candidate in, the selected member out; nothing without a selected row.
    void moveIn();
    void moveOut();

    // ---- Steps
    // By value: the device may be an element of the list it leaves.
    void moveInDevice(std::shared_ptr<CDevice> device);
    void moveOutDevice(std::shared_ptr<CDevice> device);
    static QString errMessage(int code);

    QLineEdit* groupNameTF() const { return m_groupNameTF; }
    QTableView* groupInTableView() const { return m_groupInTableView; }
    QTableView* groupOutTableView() const { return m_groupOutTableView; }

    using QDialog::done;

private:
    void buildWindow();
    using DeviceList = const QList<std::shared_ptr<CDevice>>& (AddDeviceGroupSheetController::*)() const;
    QTableView* makeTable(const char* identifier, DeviceList list, SheetTableModel** model);
    void showAlert(const QString& message);

    std::shared_ptr<Group> m_group;
    QList<std::shared_ptr<CDevice>> m_groupInDevices;
    mutable QList<std::shared_ptr<CDevice>> m_groupOutDevices;
    mutable bool m_groupOutRead = false;

    QLineEdit* m_groupNameTF = nullptr;
    QTableView* m_groupInTableView = nullptr;
    QTableView* m_groupOutTableView = nullptr;
    SheetTableModel* m_inModel = nullptr;
    SheetTableModel* m_outModel = nullptr;
};
