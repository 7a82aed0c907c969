#pragma once

// The add-device sheet: above, the devices a network search found that are not stored yet (with a
// kind filter); below, the fields of one device, filled by hand or from a row. Add checks the fields
// and that the device is not stored yet, logs in once to prove the address and the account and to
// learn the channel count, forces a new account when the device still has its factory one, and stores
// the device with its channels, plans and alarm links. It ends with 1 once a device is stored (then
// offered as device()), with 0 on Cancel; the opener announces the new device. A failed attempt shows
// why and keeps the fields for a correction.
//
// The class-level insertDevice() stores a device for every way one comes in: this sheet and the
// automatic network search. Main thread, except insertDevice (any thread). The logins of an attempt
// block the main thread (short, with a wait cursor); the search runs on the global queue, and its
// answer is dropped once the sheet has ended.

#include "admin/PendingAnswers.h"

#include <QDialog>
#include <QList>

#include <memory>

class CDevice;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class AddDeviceSheetController : public QDialog {
    Q_OBJECT
public:
    // The layout name the shell opens the sheet with.
    static const QString kNibName;
    // Identifiers of the list's columns, in order.
    static const QStringList kColumnIdentifiers;

    // Codes of an add attempt (lastError), each with its message (errMsg).
    enum Error : unsigned {
        ErrorNone = 0,
        ErrorNameEmpty = 1,
        ErrorAddressEmpty = 2, // address mode
        ErrorInvalidPort = 3, // address mode: not in 1..65535
        ErrorMacEmpty = 4, // not produced by the checks
        ErrorUserNameEmpty = 5,
        ErrorPasswordEmpty = 6, // not produced by the checks
        ErrorUidEmpty = 7, // P2P mode
        ErrorAddFailed = 8, // stored already, or the writing failed
        ErrorLoginFailed = 9, // with the library's result in lastCode
        ErrorModifyFailed = 10, // the device refused the new account
    };
    // Items of the filter popup.
    enum Filter { FilterAll = 0, FilterCameras = 1, FilterRecorders = 2 };

    explicit AddDeviceSheetController(QWidget* parent = nullptr);
    ~AddDeviceSheetController() override;

    // Stores a new device with its channels, each channel's recording and alarm plans and its alarm
    // link, all or nothing. Refuses no device, a channel count below 1 and a database that cannot
    // count its channels. On success the device has its id and its channels as children; on failure
    // nothing is stored and the device is as it was. Any thread (the database serialises its callers).
    static bool insertDevice(const std::shared_ptr<CDevice>& device);
    // "IPC" for a camera, "NVR" for a recorder, empty for any other type.
    static QString typeStringWithIntegerType(int type);
    static QString errMsg(unsigned code);
    // Searches answered (on the main thread) or given up since they started, of every sheet.
    static int searchesInFlight();

    // ---- Actions
    // Starts a search of the local network; its answer replaces the list.
    void discovery();
    // One add attempt: ends the sheet with 1 on success, shows why otherwise (nothing when the
    // operator cancelled the credential change).
    void add();
    void cancel();

    // ---- Steps of an attempt
    // Checks, login, credential change and storing; sets lastError (and lastCode).
    std::shared_ptr<CDevice> manualAdd();
    // The field checks (Error), before any login.
    unsigned parser(const CDevice& device) const;
    // Whether a device with the same MAC address, or in P2P mode the same UID, is stored.
    bool isStoredAlready(const CDevice& device) const;
    // The duplicate test, then insertDevice; the stored device or nullptr.
    std::shared_ptr<CDevice> addDevice(const std::shared_ptr<CDevice>& device);
    // A new, unstored device from the fields.
    std::shared_ptr<CDevice> deviceFromFields() const;

    // ---- State
    std::shared_ptr<CDevice> device() const { return m_device; }
    const QList<std::shared_ptr<CDevice>>& discoveries() const { return m_discoveries; }
    bool enableP2pConnection() const;
    void setEnableP2pConnection(bool enable);
    unsigned lastError() const { return m_lastError; }
    int lastCode() const { return m_lastCode; }
    bool hasEnded() const { return m_ended; }
    // What a list cell shows (by column identifier); empty for another column or row.
    QString objectValue(const QString& columnIdentifier, int row) const;

    void done(int result) override;
    // A search of this sheet is over (answered or not).
    void searchDidEnd();
    bool isSearching() const { return m_searchesRunning > 0; }

    QComboBox* deviceTypeBtn() const { return m_deviceTypeBtn; }
    QLineEdit* deviceNameTF() const { return m_deviceNameTF; }
    QLineEdit* ipAddressTF() const { return m_ipAddressTF; }
    QLineEdit* macAddressTF() const { return m_macAddressTF; }
    QLineEdit* portTF() const { return m_portTF; }
    QLineEdit* userNameTF() const { return m_userNameTF; }
    QLineEdit* userPSWTF() const { return m_userPSWTF; }
    QLineEdit* uidTF() const { return m_uidTF; }
    QCheckBox* p2pCheckBox() const { return m_p2pCheckBox; }
    QTableWidget* discoveryList() const { return m_discoveryList; }
    QLabel* discoveryCountTF() const { return m_discoveryCountTF; }
    QPushButton* discoverBT() const { return m_discoverBT; }
    QComboBox* filterBT() const { return m_filterBT; }
    QPushButton* addBT() const { return m_addBT; }
    QPushButton* cancelBT() const { return m_cancelBT; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    // The first showing: a search, and no error yet.
    void windowDidLoad();
    void searchDidAnswer(const QList<std::shared_ptr<CDevice>>& unstored);
    // The last answer through the filter popup, into the list and the count line.
    void applyFilter();
    // The number of rows, or that a search is under way.
    void updateCountLine();
    void tableViewSelectionDidChange();
    void updateModeFields();
    // Both fields and the device take the account the device now has.
    void takeAccount(CDevice& device, const QString& userName, const QString& password);
    void showFailure();

    std::shared_ptr<CDevice> m_device;
    QList<std::shared_ptr<CDevice>> m_found; // the last answer's unstored devices
    QList<std::shared_ptr<CDevice>> m_discoveries; // those of them that pass the filter
    unsigned m_lastError = ErrorNone;
    int m_lastCode = 0;
    int m_searchesRunning = 0;
    bool m_loaded = false;
    bool m_ended = false;

    QComboBox* m_deviceTypeBtn = nullptr;
    QLineEdit* m_deviceNameTF = nullptr;
    QLineEdit* m_ipAddressTF = nullptr;
    QLineEdit* m_macAddressTF = nullptr;
    QLineEdit* m_portTF = nullptr;
    QLineEdit* m_userNameTF = nullptr;
    QLineEdit* m_userPSWTF = nullptr;
    QLineEdit* m_uidTF = nullptr;
    QCheckBox* m_p2pCheckBox = nullptr;
    QTableWidget* m_discoveryList = nullptr;
    QLabel* m_discoveryCountTF = nullptr;
    QPushButton* m_discoverBT = nullptr;
    QComboBox* m_filterBT = nullptr;
    QPushButton* m_addBT = nullptr;
    QPushButton* m_cancelBT = nullptr;
    QWidget* m_managementView = nullptr;
};
