/*
 * Finds devices on the network, fills a form from a chosen one or by hand, and turns the form into
 * a stored device. discovery() searches in the background, drops the devices already stored and
 * passes the rest to the main thread, where m_found keeps the answer and m_discoveries the
 * filtered rows of the table. add() runs manualAdd(), which goes from field checks through
 * duplicate test, login and a possible account change to the insertion, and stops at the first
 * failure with its code in m_lastError. Searches may overlap, so they are counted, and an ended
 * sheet ignores their answers.
 */
#include "admin/AddDeviceSheetController.h"

#include "admin/AdminDialogs.h"
#include "admin/ForcedCredentialChange.h"
#include "admin/ScopedWaitCursor.h"
#include "core/db/KOVDatabase.h"
#include "core/helpers/IntegerText.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <arpa/inet.h>

namespace {

const QString kMacAddressColumn = QStringLiteral("mac_address");
const QString kSerialNumberColumn = QStringLiteral("serial_number");
constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;

// One counter for all sheets, so searchesInFlight() also covers searches whose sheet is already
// gone.
PendingAnswers& pendingSearches()
{
    static PendingAnswers answers;
    return answers;
}

// An IPv4 address in the classic dotted form; the all-ones broadcast address does not count.
bool isDottedIPv4(const QString& text)
{
    in_addr address {};
    const QByteArray bytes = text.toLatin1();
    if (text.isEmpty() || bytes.contains('\0') || inet_pton(AF_INET, bytes.constData(), &address) != 1)
        return false;
    return address.s_addr != INADDR_NONE;
}

// One login of the attempt: the handle (below 0 when it failed) with the channel count and the
// library's result.
struct SyncLogin {
    // Starts as a failure, so a login that sets nothing is not taken for a success. A handle of 0
    // counts as a valid login.
    int64_t handle = -1;
    int channels = 0;
    int result = 1;
};

SyncLogin loginOnce(const CDevice& device)
{
    // Lives until the return, so the wait cursor covers the whole blocking call.
    const ScopedWaitCursor wait;
    SyncLogin login;
    login.handle = DispatchCenter::loginDeviceSync(&device, &login.channels, &login.result, true);
    return login;
}

void logout(const CDevice& device, int64_t handle)
{
    const ScopedWaitCursor wait;
    DispatchCenter::logoutDeviceSync(&device, handle);
}

} // namespace

const QString AddDeviceSheetController::kNibName = QStringLiteral("AddDeviceSheetController");
// The order ties three places together: the header labels in buildWindow(), the column numbers in
// applyFilter() and the names objectValue() compares. A column added here needs its label and its
// branch there.
const QStringList AddDeviceSheetController::kColumnIdentifiers = { QStringLiteral("name"),
    QStringLiteral("type"), QStringLiteral("ip"), QStringLiteral("port"), QStringLiteral("mac") };

AddDeviceSheetController::AddDeviceSheetController(QWidget* parent)
    : QDialog(parent)
{
    buildWindow();
}

AddDeviceSheetController::~AddDeviceSheetController() { qInfo("Add device sheet controller dealloc"); }

// ---------------------------------------------------------------------------------------------------
// Class-level

bool AddDeviceSheetController::insertDevice(const std::shared_ptr<CDevice>& device)
{
    if (!device || device->channelCount < 1)
        return false;
    KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
    // Just the sign of the count matters: an empty table gives 0 and passes, while a negative
    // count means the table could not be read and stops the insertion before it starts.
    if (database.fetchEntityCount(QStringLiteral("t_channel")) < 0)
        return false;
    return database.insertDeviceWithChannels(device) > 0;
}

QString AddDeviceSheetController::typeStringWithIntegerType(int type)
{
    switch (type) {
    case DeviceTypeIPC:
        return QStringLiteral("IPC");
    case DeviceTypeNVR:
        return QStringLiteral("NVR");
    default:
        return QString();
    }
}

QString AddDeviceSheetController::errMsg(unsigned code)
{
    // Indexed by the Error code, so the order must follow the enum: code 3, ErrorInvalidPort,
    // picks Net_Invalid_Port. There are eleven entries, for codes 0 to 10; from 11 on the
    // unknown-error text is used.
    static const char* const keys[] = {
        KOV_KEY("DeviceConnection_Noerror"),
        KOV_KEY("AddDeviceSheet_Devicename_Cannotempty"),
        KOV_KEY("AddDeviceSheet_IP_Cannotempty"),
        KOV_KEY("Net_Invalid_Port"),
        KOV_KEY("AddDeviceSheet_Mac_Isempty"),
        KOV_KEY("AddDeviceSheet_Userid_Cannot_Empty"),
        KOV_KEY("AddDeviceSheet_Password_Isempty"),
        KOV_KEY("AddDeviceSheet_Uid_Isempty"),
        KOV_KEY("AddDevice_Add_Failed"),
        KOV_KEY("AddDeviceSheet_Loginfailed"),
        KOV_KEY("ModifyLoginInfoSheet_Modifypassword_Failed"),
    };
    const char* key = code < std::size(keys) ? keys[code] : KOV_KEY("KOV_Unknowerror");
    return KOVLocalizedString(QString::fromLatin1(key));
}

int AddDeviceSheetController::searchesInFlight() { return pendingSearches().count(); }

// ---------------------------------------------------------------------------------------------------
// Window

void AddDeviceSheetController::buildWindow()
{
    setObjectName(kNibName);
    setWindowTitle(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Title")));

    // The devices found.
    m_filterBT = new QComboBox(this);
    m_filterBT->setObjectName(QStringLiteral("filterBT"));
    // The item order is that of the Filter enum, since applyFilter() compares the current index
    // with it: 0 all, 1 cameras, 2 recorders.
    m_filterBT->addItems({ KOVLocalizedString(QStringLiteral("AddDeviceSheet_Filter_All")),
        KOVLocalizedString(QStringLiteral("AddDeviceSheet_Filter_Cameras")),
        KOVLocalizedString(QStringLiteral("AddDeviceSheet_Filter_Recorders")) });
    m_discoverBT = new QPushButton(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Search")), this);
    m_discoverBT->setObjectName(QStringLiteral("discoverBT"));
    m_discoveryList = new QTableWidget(0, int(kColumnIdentifiers.size()), this);
    m_discoveryList->setObjectName(QStringLiteral("discoveryList"));
    m_discoveryList->setHorizontalHeaderLabels({ KOVLocalizedString(QStringLiteral("AddDeviceSheet_Name")),
        KOVLocalizedString(QStringLiteral("AddDeviceSheet_Type")),
        KOVLocalizedString(QStringLiteral("AddDeviceSheet_Address")),
        KOVLocalizedString(QStringLiteral("AddDeviceSheet_Port")),
        KOVLocalizedString(QStringLiteral("AddDeviceSheet_Mac")) });
    m_discoveryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_discoveryList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One whole row at a time, which lets tableViewSelectionDidChange() take the row from
    // whichever selected cell comes first.
    m_discoveryList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_discoveryList->verticalHeader()->setVisible(false);
    m_discoveryList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the general resize mode, which would otherwise set the name column back to its
    // content width.
    m_discoveryList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Table rows are used as indexes into m_discoveries, so the rows must keep that list's order;
    // the header offers no click to sort by.
    m_discoveryList->horizontalHeader()->setSectionsClickable(false);
    m_discoveryList->setMinimumHeight(160);
    m_discoveryCountTF = new QLabel(this);
    m_discoveryCountTF->setObjectName(QStringLiteral("discoveryCountTF"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Found")), this));
    searchRow->addStretch(1);
    searchRow->addWidget(m_filterBT);
    searchRow->addWidget(m_discoverBT);

    // The fields of one device.
    m_managementView = new QWidget(this);
    m_managementView->setObjectName(QStringLiteral("managementView"));
    m_deviceTypeBtn = new QComboBox(m_managementView);
    m_deviceTypeBtn->setObjectName(QStringLiteral("deviceTypeBtn"));
    // Item index = device type: cameras first.
    m_deviceTypeBtn->addItems({ KOVLocalizedString(QStringLiteral("AddDeviceSheet_Camera")),
        KOVLocalizedString(QStringLiteral("AddDeviceSheet_Recorder")) });
    const auto field = [this](const char* name) {
        auto* edit = new QLineEdit(m_managementView);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    m_deviceNameTF = field("deviceNameTF");
    m_ipAddressTF = field("ipAddressTF");
    m_macAddressTF = field("macAddressTF");
    m_portTF = field("portTF");
    m_userNameTF = field("userNameTF");
    m_userPSWTF = field("userPSWTF");
    m_userPSWTF->setEchoMode(QLineEdit::Password);
    m_uidTF = field("uidTF");
    m_p2pCheckBox = new QCheckBox(KOVLocalizedString(QStringLiteral("AddDeviceSheet_P2P")), m_managementView);
    m_p2pCheckBox->setObjectName(QStringLiteral("p2pCheckBox"));
    auto* form = new QFormLayout(m_managementView);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Type")), m_deviceTypeBtn);
    form->addRow(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Name")), m_deviceNameTF);
    form->addRow(QString(), m_p2pCheckBox);
    form->addRow(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Address")), m_ipAddressTF);
    form->addRow(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Port")), m_portTF);
    form->addRow(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Uid")), m_uidTF);
    form->addRow(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Mac")), m_macAddressTF);
    form->addRow(KOVLocalizedString(QStringLiteral("AddDeviceSheet_User")), m_userNameTF);
    form->addRow(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Password")), m_userPSWTF);

    m_cancelBT = new QPushButton(KOVLocalizedString(QStringLiteral("Cancel")), this);
    m_cancelBT->setObjectName(QStringLiteral("cancelBT"));
    m_addBT = new QPushButton(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Add")), this);
    m_addBT->setObjectName(QStringLiteral("addBT"));
    // Return in one of the fields starts an add attempt.
    m_addBT->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelBT);
    buttons->addWidget(m_addBT);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_discoveryList, 1);
    layout->addWidget(m_discoveryCountTF);
    layout->addSpacing(8);
    layout->addWidget(m_managementView);
    layout->addLayout(buttons);
    resize(560, 600);

    connect(m_discoverBT, &QPushButton::clicked, this, &AddDeviceSheetController::discovery);
    connect(m_addBT, &QPushButton::clicked, this, &AddDeviceSheetController::add);
    connect(m_cancelBT, &QPushButton::clicked, this, &AddDeviceSheetController::cancel);
    // Connected after the items were added: adding them selects the first one and would have
    // called applyFilter() while the table did not exist yet.
    connect(m_filterBT, &QComboBox::currentIndexChanged, this, &AddDeviceSheetController::applyFilter);
    connect(m_discoveryList, &QTableWidget::itemSelectionChanged, this,
        &AddDeviceSheetController::tableViewSelectionDidChange);
    connect(m_p2pCheckBox, &QCheckBox::toggled, this, &AddDeviceSheetController::updateModeFields);
    // The initial states send no signal, so the enabled fields and the count line are set here
    // once by hand.
    updateModeFields();
    applyFilter();
}

void AddDeviceSheetController::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the sheet again after hiding it starts no new search. The flag is set before the
    // work, so a nested show event cannot repeat it.
    if (!m_loaded) {
        m_loaded = true;
        windowDidLoad();
    }
}

void AddDeviceSheetController::windowDidLoad()
{
    discovery();
    m_lastError = ErrorNone;
}

bool AddDeviceSheetController::enableP2pConnection() const { return m_p2pCheckBox->isChecked(); }

// The check box is the one place that holds the mode. Changing it emits toggled, which brings the
// enabled fields in line through updateModeFields().
void AddDeviceSheetController::setEnableP2pConnection(bool enable) { m_p2pCheckBox->setChecked(enable); }

void AddDeviceSheetController::updateModeFields()
{
    // P2P mode reaches the device by its identifier: the address and port are not used.
    const bool p2p = enableP2pConnection();
    // Disabled fields keep their text, so switching back restores what was typed;
    // deviceFromFields() leaves out the address or the UID that the mode does not use.
    m_ipAddressTF->setEnabled(!p2p);
    m_portTF->setEnabled(!p2p);
    m_uidTF->setEnabled(p2p);
}

void AddDeviceSheetController::done(int result)
{
    // Set before the base class closes the dialog and emits its signals, so that slots on them
    // already see hasEnded(). Escape ends here too, because QDialog::reject() calls the virtual
    // done(); an answer arriving afterwards is dropped in each case.
    m_ended = true;
    QDialog::done(result);
}

void AddDeviceSheetController::cancel() { done(0); }

// ---------------------------------------------------------------------------------------------------
// Search and list

namespace {

// Tells the sheet that its search is over, answered or not (a failed search has no answer), once the
// search and its answer let go of it; posted after the answer. The search counts as in flight until then.
struct SearchEnd {
    QPointer<AddDeviceSheetController> sheet;
    PendingAnswers::Token token;
    // Runs on whichever thread releases the last reference, hence the post to the main queue,
    // where the sheet lives and its pointer can be tested. The token moves into the block and goes
    // away with it, after searchDidEnd() has run.
    ~SearchEnd()
    {
        DispatchQueue::main().async([sheet = sheet, token = std::move(token)] {
            if (sheet)
                sheet->searchDidEnd();
        });
    }
};

} // namespace

void AddDeviceSheetController::discovery()
{
    qInfo("Running in %s,'%s'", "AddDeviceSheetController", "discovery:");
    m_discoverBT->setEnabled(true);
    QPointer<AddDeviceSheetController> self(this);
    // A count and not a flag, because the search button stays enabled. Two clicks give 2; the
    // first end leaves 1 and the line still says searching, the second gives 0 and the number of
    // rows appears.
    ++m_searchesRunning;
    updateCountLine();
    // Shared by the search's handler and the block that delivers the answer. If the search fails
    // and drops its handler uncalled, the last reference goes with it and the sheet still learns
    // that the search is over.
    auto end = std::make_shared<SearchEnd>(self, pendingSearches().begin());
    DispatchCenter::searchDevicesWithCompletingHandle([self, end](QList<std::shared_ptr<CDevice>> found) {
        // On the global queue: the devices whose MAC address matches no stored device, in order.
        KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
        QList<std::shared_ptr<CDevice>> unstored;
        // One database lookup per device found, done here to keep the main thread free. Null
        // entries are dropped, and the code that later dereferences the rows relies on that.
        for (const auto& device : found) {
            if (device && !database.fetchDeviceWithEntity(kMacAddressColumn, device->macAddress))
                unstored.append(device);
        }
        // Capturing `end` keeps it alive until this block is finished, so the end notice is queued
        // behind the answer and the count line changes to a number once the new rows are in place.
        DispatchQueue::main().async([self, end, unstored] {
            // A sheet that has ended takes no answer.
            if (self && !self->m_ended)
                self->searchDidAnswer(unstored);
        });
    });
}

void AddDeviceSheetController::searchDidAnswer(const QList<std::shared_ptr<CDevice>>& unstored)
{
    // Replaces the earlier answer as a whole: with overlapping searches, the one that answers last
    // decides the list.
    m_found = unstored;
    applyFilter();
    m_discoverBT->setEnabled(true);
}

void AddDeviceSheetController::searchDidEnd()
{
    // The method is public, so the guard keeps an extra call from making the count negative, after
    // which a running search would no longer show.
    if (m_searchesRunning > 0)
        --m_searchesRunning;
    updateCountLine();
}

void AddDeviceSheetController::updateCountLine()
{
    if (m_searchesRunning > 0) {
        m_discoveryCountTF->setText(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Searching")));
        return;
    }
    // Counts the rows that pass the filter, not all devices found: with five found and two of them
    // recorders, the recorder filter shows 2.
    m_discoveryCountTF->setText(QStringLiteral("%1 %2")
                                    .arg(m_discoveries.size())
                                    .arg(KOVLocalizedString(QStringLiteral("AddDeviceSheet_Devices_Found"))));
}

// Rebuilds list and table from m_found, so changing the filter needs no new search and loses no
// device.
void AddDeviceSheetController::applyFilter()
{
    const int filter = m_filterBT->currentIndex();
    m_discoveries.clear();
    for (const auto& device : m_found) {
        // A device that is neither camera nor recorder fails both tests and is listed under the
        // "all" item alone.
        if ((filter == FilterCameras && device->type != DeviceTypeIPC)
            || (filter == FilterRecorders && device->type != DeviceTypeNVR))
            continue;
        m_discoveries.append(device);
    }
    // Rebuilding can change the selection. Without the blocker that would reach
    // tableViewSelectionDidChange(), which could overwrite what the operator has typed into the
    // fields.
    const QSignalBlocker blocker(m_discoveryList);
    m_discoveryList->clearContents();
    m_discoveryList->setRowCount(int(m_discoveries.size()));
    for (int row = 0; row < m_discoveries.size(); ++row) {
        for (int column = 0; column < kColumnIdentifiers.size(); ++column) {
            auto* item = new QTableWidgetItem(objectValue(kColumnIdentifiers[column], row));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The table takes ownership of the item; clearContents() deletes the items of the
            // previous list.
            m_discoveryList->setItem(row, column, item);
        }
    }
    updateCountLine();
}

QString AddDeviceSheetController::objectValue(const QString& columnIdentifier, int row) const
{
    if (row < 0 || row >= m_discoveries.size())
        return QString();
    const CDevice& device = *m_discoveries[row];
    if (columnIdentifier == QLatin1String("name"))
        return device.name;
    if (columnIdentifier == QLatin1String("type"))
        return typeStringWithIntegerType(device.type);
    if (columnIdentifier == QLatin1String("ip"))
        return device.ip;
    if (columnIdentifier == QLatin1String("port"))
        return QString::number(device.port);
    if (columnIdentifier == QLatin1String("mac"))
        return device.macAddress;
    return QString();
}

void AddDeviceSheetController::tableViewSelectionDidChange()
{
    // Losing the selection leaves the fields as they are, so the form can still be edited. A
    // selected row overwrites all text fields, including user name and password, but leaves the
    // P2P mode alone.
    const QList<QTableWidgetItem*> selected = m_discoveryList->selectedItems();
    const int row = selected.isEmpty() ? -1 : selected.first()->row();
    if (row < 0 || row >= m_discoveries.size())
        return;
    const CDevice& device = *m_discoveries[row];
    m_deviceNameTF->setText(device.name);
    m_ipAddressTF->setText(device.ip);
    m_portTF->setText(QString::number(device.port));
    m_macAddressTF->setText(device.macAddress);
    m_userNameTF->setText(device.userName);
    m_userPSWTF->setText(device.userPsw);
    m_uidTF->setText(device.serialNumber);
    // The type doubles as the item index. A type without an item keeps the current choice, since
    // an index out of range could leave the box with nothing selected.
    if (device.type >= 0 && device.type < m_deviceTypeBtn->count())
        m_deviceTypeBtn->setCurrentIndex(device.type);
}

// ---------------------------------------------------------------------------------------------------
// Add attempt

std::shared_ptr<CDevice> AddDeviceSheetController::deviceFromFields() const
{
    const bool p2p = enableP2pConnection();
    const QString address = m_ipAddressTF->text();
    // The suffix tells devices of the same name apart. For the name "Door", P2P mode gives
    // "Door(UID)" with the UID typed, a dotted IPv4 address gives the MAC address in the brackets,
    // and anything else, such as the host name "cam1", gives "Door(cam1)".
    QString suffix = m_uidTF->text();
    if (!p2p)
        suffix = isDottedIPv4(address) ? m_macAddressTF->text() : address;
    const int port = IntegerText::intValue(m_portTF->text());
    // The two-argument arg() fills both places in one pass, so a "%2" typed into the name stays
    // text; chained calls would replace it. The id -1 marks the device as not stored. The port is
    // read in both modes, but parser() checks it in address mode alone.
    return std::make_shared<CDevice>(-1, QStringLiteral("%1(%2)").arg(m_deviceNameTF->text(), suffix),
        DeviceType(m_deviceTypeBtn->currentIndex()), p2p ? QString() : address, port, m_userNameTF->text(),
        m_userPSWTF->text(), port, m_macAddressTF->text(), p2p ? m_uidTF->text() : QString(), 0, 1, nullptr);
}

unsigned AddDeviceSheetController::parser(const CDevice& device) const
{
    // Tests the field and not device.name: deviceFromFields() adds the brackets even to an empty
    // name, so the device's own name is never empty.
    if (m_deviceNameTF->text().isEmpty())
        return ErrorNameEmpty;
    if (device.userName.isEmpty())
        return ErrorUserNameEmpty;
    // The remaining checks depend on the mode. P2P needs just the UID and returns here, so an
    // empty address or a port of 0 does not stop it.
    if (enableP2pConnection())
        return device.serialNumber.isEmpty() ? ErrorUidEmpty : ErrorNone;
    if (device.ip.isEmpty())
        return ErrorAddressEmpty;
    // In address mode 0 and 65536 are both refused, 1 and 65535 both accepted.
    if (device.port < kMinPort || device.port > kMaxPort)
        return ErrorInvalidPort;
    return ErrorNone;
}

bool AddDeviceSheetController::isStoredAlready(const CDevice& device) const
{
    // An empty value matches nothing. The MAC address tells a device in both modes, so that a device
    // stored by address is not taken again by its UID.
    KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
    if (enableP2pConnection() && database.fetchDeviceWithEntity(kSerialNumberColumn, device.serialNumber))
        return true;
    return database.fetchDeviceWithEntity(kMacAddressColumn, device.macAddress) != nullptr;
}

std::shared_ptr<CDevice> AddDeviceSheetController::addDevice(const std::shared_ptr<CDevice>& device)
{
    // manualAdd() has tested for duplicates already, but logins and perhaps an account change lie
    // between, time in which the same device can be stored by another way in. The test also covers
    // direct callers of this method.
    if (!device || isStoredAlready(*device))
        return nullptr;
    // All or nothing: a failed insertion leaves no half-stored device to delete.
    return insertDevice(device) ? device : nullptr;
}

void AddDeviceSheetController::takeAccount(CDevice& device, const QString& userName, const QString& password)
{
    device.userName = userName;
    device.userPsw = password;
    // The next attempt builds a fresh device from the fields, so changing the device object alone
    // would send the old account again.
    m_userNameTF->setText(userName);
    m_userPSWTF->setText(password);
}

std::shared_ptr<CDevice> AddDeviceSheetController::manualAdd()
{
    // Cleared first, so an earlier failure is not reported for this attempt. m_lastCode is not
    // cleared: it has a meaning just together with ErrorLoginFailed.
    m_lastError = ErrorNone;
    const std::shared_ptr<CDevice> device = deviceFromFields();
    if (const unsigned code = parser(*device)) {
        m_lastError = code;
        return nullptr;
    }
    // Before any login: a device stored already must not reach the credential change, which would
    // leave its stored entry with an account the device no longer has.
    if (isStoredAlready(*device)) {
        m_lastError = ErrorAddFailed;
        return nullptr;
    }
    // From a successful login on, each way out must log out: the failed change below does so
    // itself, the other paths do so after the change. The handle has to stay open until then,
    // because the change works through it.
    SyncLogin login = loginOnce(*device);
    if (login.handle < 0) {
        m_lastError = ErrorLoginFailed;
        m_lastCode = login.result;
        return nullptr;
    }
    bool changed = false;
    if (ForcedCredentialChange::isFactoryAccount(device->userName, device->userPsw)) {
        const ForcedCredentialChange::Result change
            = ForcedCredentialChange::run(this, *device, login.handle);
        if (change.outcome != ForcedCredentialChange::Outcome::Changed) {
            logout(*device, login.handle);
            // A refusal by the device is reported. Any other outcome short of a change leaves
            // ErrorNone, which together with the null return tells add() to stay silent.
            m_lastError
                = change.outcome == ForcedCredentialChange::Outcome::Refused ? ErrorModifyFailed : ErrorNone;
            return nullptr;
        }
        // From here on the device has only the new account: a retry must use it.
        takeAccount(*device, change.userName, change.password);
        changed = true;
    }
    logout(*device, login.handle);
    if (changed && device->type == DeviceTypeNVR) {
        // The recorder tells its channels again under the new account.
        login = loginOnce(*device);
        // The account change stands even if this login fails. Nothing is stored, but the fields
        // hold the new account, so the operator can press Add again.
        if (login.handle < 0) {
            m_lastError = ErrorLoginFailed;
            m_lastCode = login.result;
            return nullptr;
        }
        logout(*device, login.handle);
    }
    // Comes from the second login for a recorder whose account changed, from the first otherwise.
    // A login reporting 0 channels succeeds, yet insertDevice() refuses the device and the attempt
    // ends with ErrorAddFailed.
    device->channelCount = login.channels;
    const std::shared_ptr<CDevice> stored = addDevice(device);
    if (!stored) {
        m_lastError = ErrorAddFailed;
        return nullptr;
    }
    // Set after the insertion has succeeded, so device() does not offer a device that was not
    // stored.
    m_device = stored;
    return stored;
}

void AddDeviceSheetController::add()
{
    // The sheet closes on success alone; after a failure it stays open with its fields as they
    // are, apart from an account just changed.
    if (manualAdd()) {
        done(1);
        return;
    }
    // A cancelled credential change ends the attempt without a word.
    if (m_lastError != ErrorNone)
        showFailure();
}

void AddDeviceSheetController::showFailure()
{
    // A failed login is explained by the library's own message for m_lastCode, which says more
    // than the general login text in errMsg(); the other codes use that table.
    const QString informative = m_lastError == ErrorLoginFailed
        ? DispatchCenter::tarvexReturnMessage(m_lastCode)
        : errMsg(m_lastError);
    AdminDialogs::shared().alert(this,
        { KOVLocalizedString(QStringLiteral("AddDevice_Add_Failed")), informative,
            AdminDialogs::Style::Warning, {} });
}
