/*
 * Edits the connection data of one stored device and tries changed login data on the device before
 * accepting it. The fields are filled from m_device, and deviceFromUI() turns them into a separate
 * probe, so a test or a failed login leaves m_device alone. test() runs in the background and
 * reports through the main queue, while done() logs in synchronously, may have the credentials
 * changed, logs out and then lets doOutput() write the fields back. Saving to the database is a
 * separate step, storeEditedDevice(), which also renames the channels and posts the change.
 */
#include "admin/DeviceConnectionSettingSheetController.h"

#include "admin/AdminDialogs.h"
#include "admin/ForcedCredentialChange.h"
#include "admin/ScopedWaitCursor.h"
#include "core/db/KOVDatabase.h"
#include "core/helpers/IntegerText.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/DatabaseOperation.h"
#include "gateway/DispatchCenter.h"
#include "libplay/recording/RecordingNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One tracker serves all sheets, so testsInFlight() counts across the process and not for one
// window.
PendingAnswers& pendingTests()
{
    static PendingAnswers answers;
    return answers;
}

} // namespace

const QString DeviceConnectionSettingSheetController::kNibName
    = QStringLiteral("DeviceConnectionSettingSheetController");

DeviceConnectionSettingSheetController::DeviceConnectionSettingSheetController(
    const QString& nibName, std::shared_ptr<CDevice> device, QWidget* parent)
    : QDialog(parent)
{
    (void)nibName; // the window is built in code
    // The fields have to exist before setDevice() fills them.
    buildWindow();
    setDevice(std::move(device));
}

DeviceConnectionSettingSheetController::~DeviceConnectionSettingSheetController() = default;

QStringList DeviceConnectionSettingSheetController::deviceTypes()
{
    // The order is part of the data: updateUI() uses a device's type as the index into this list,
    // so type 0 shows the first text and type 1 the second.
    return { QStringLiteral("TARVEX IPC"), QStringLiteral("TARVEX NVR") };
}

QString DeviceConnectionSettingSheetController::errMessage(int code)
{
    const char* key = KOV_KEY("KOV_Unknowerror");
    switch (code) {
    case CodeNone:
        key = KOV_KEY("DeviceConnection_Noerror");
        break;
    case CodeNameEmpty:
        key = KOV_KEY("AddDeviceSheet_Devicename_Cannotempty");
        break;
    case CodeUserNameEmpty:
        key = KOV_KEY("AddDeviceSheet_Userid_Cannot_Empty");
        break;
    default:
        break;
    }
    return KOVLocalizedString(QString::fromLatin1(key));
}

int DeviceConnectionSettingSheetController::testsInFlight() { return pendingTests().count(); }

bool DeviceConnectionSettingSheetController::storeEditedDevice(
    const std::shared_ptr<CDevice>& device, QObject* sender)
{
    KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
    // A null device or a failed update ends here, before a channel is renamed or a notification is
    // posted.
    if (!device || !database.updateDevice(*device))
        return false;
    // The stored channels, read beside the device so that its own children stay as they are.
    auto holder = std::make_shared<CDevice>();
    holder->uniqueId = device->uniqueId;
    // Channel names derive from the device, so a renamed device needs new ones. This replaces the
    // stored name of each channel, whatever it was.
    for (const auto& channel : database.fetchChannelsWithDevice(holder))
        database.updateChannelName(Channel::defaultName(*device, channel->logicId), channel->uniqueId);
    // The children in memory get the same names as the stored rows; children that are not channels
    // are passed over.
    for (const auto& child : device->children) {
        if (auto* channel = dynamic_cast<Channel*>(child.get()))
            channel->name = Channel::defaultName(*device, channel->logicId);
    }
    // Posted last, so that observers find the database and the device object already updated.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kDatabaseChangedNotification), sender,
        { { QString::fromLatin1(kDatabaseOperationKey),
              QVariant::fromValue(uint(DatabaseOperationDeviceUpdated)) },
            { QString::fromLatin1(kDatabaseDeviceKey), QVariant::fromValue(device) } });
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Window

void DeviceConnectionSettingSheetController::buildWindow()
{
    setObjectName(kNibName);
    setWindowTitle(KOVLocalizedString(QStringLiteral("DeviceConnection_Title")));
    // Fields made with enabled set to false are for display; doOutput() does not write them back.
    const auto field = [this](const char* name, bool enabled) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEnabled(enabled);
        return edit;
    };
    m_nameTF = field("nameTF", true);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("type"));
    m_type->addItems(deviceTypes());
    m_type->setEnabled(false);
    m_chnCountTF = field("chnCountTF", false);
    m_macAddrTF = field("macAddrTF", false);
    m_portTF = field("portTF", true);
    m_userNameTF = field("userNameTF", true);
    m_passwordTF = field("passwordTF", true);
    m_passwordTF->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(KOVLocalizedString(QStringLiteral("DeviceConnection_Name")), m_nameTF);
    form->addRow(KOVLocalizedString(QStringLiteral("DeviceConnection_Type")), m_type);
    form->addRow(KOVLocalizedString(QStringLiteral("DeviceConnection_Channels")), m_chnCountTF);
    form->addRow(KOVLocalizedString(QStringLiteral("DeviceConnection_Mac")), m_macAddrTF);
    form->addRow(KOVLocalizedString(QStringLiteral("DeviceConnection_Port")), m_portTF);
    form->addRow(KOVLocalizedString(QStringLiteral("DeviceConnection_User")), m_userNameTF);
    form->addRow(KOVLocalizedString(QStringLiteral("DeviceConnection_Password")), m_passwordTF);

    m_indicator = new QProgressBar(this);
    m_indicator->setObjectName(QStringLiteral("indicator"));
    m_indicator->setTextVisible(false);
    m_indicator->setMaximumWidth(80);
    m_testButton = new QPushButton(KOVLocalizedString(QStringLiteral("DeviceConnection_Test")), this);
    m_testButton->setObjectName(QStringLiteral("testButton"));
    m_cancelButton = new QPushButton(KOVLocalizedString(QStringLiteral("Cancel")), this);
    m_okButton = new QPushButton(KOVLocalizedString(QStringLiteral("OK")), this);
    m_okButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_testButton);
    buttons->addWidget(m_indicator);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // Starts with the indicator hidden; test() shows it.
    setActive(false);

    connect(m_testButton, &QPushButton::clicked, this, &DeviceConnectionSettingSheetController::test);
    // qOverload<> picks the done() that checks and logs in. The overload taking an int would close
    // the sheet without either.
    connect(
        m_okButton, &QPushButton::clicked, this, qOverload<>(&DeviceConnectionSettingSheetController::done));
    connect(m_cancelButton, &QPushButton::clicked, this, &DeviceConnectionSettingSheetController::cancel);
}

void DeviceConnectionSettingSheetController::setDevice(std::shared_ptr<CDevice> device)
{
    m_device = std::move(device);
    updateUI();
}

void DeviceConnectionSettingSheetController::updateUI()
{
    // Without a device the fields keep what they show.
    if (!m_device)
        return;
    m_nameTF->setText(m_device->name);
    // A type outside the list leaves the selection as it is; with two entries, 0 and 1 are
    // accepted.
    if (m_device->type >= 0 && m_device->type < m_type->count())
        m_type->setCurrentIndex(m_device->type);
    m_chnCountTF->setText(QString::number(m_device->channelCount));
    m_macAddrTF->setText(m_device->macAddress);
    m_portTF->setText(QString::number(m_device->port));
    m_userNameTF->setText(m_device->userName);
    m_passwordTF->setText(m_device->userPsw);
}

void DeviceConnectionSettingSheetController::setActive(bool active)
{
    // A running indicator is one without a range.
    m_indicator->setRange(0, active ? 0 : 1);
    m_indicator->setVisible(active);
}

// Overrides the virtual QDialog::done(int), through which reject() and so the Escape key also
// pass. The flag is set on each of these ways out, so a test answer that arrives while the closed
// sheet still exists is dropped.
void DeviceConnectionSettingSheetController::done(int result)
{
    m_ended = true;
    QDialog::done(result);
}

void DeviceConnectionSettingSheetController::cancel() { done(0); }

void DeviceConnectionSettingSheetController::showAlert(const QString& message, const QString& informative)
{
    // Each report says only its own texts.
    AdminDialogs::shared().alert(this, { message, informative, AdminDialogs::Style::Warning, {} });
}

// ---------------------------------------------------------------------------------------------------
// Test and OK

std::shared_ptr<CDevice> DeviceConnectionSettingSheetController::deviceFromUI() const
{
    // Gives null without a device, which test() takes as nothing to do.
    if (!m_device)
        return nullptr;
    const int port = IntegerText::intValue(m_portTF->text());
    // The address, type, serial number, decoder type and channel count come from the device being
    // edited, since the operator cannot change them here. The one port field supplies both port
    // arguments.
    return std::make_shared<CDevice>(m_device->uniqueId, m_nameTF->text(), m_device->type, m_device->ip, port,
        m_userNameTF->text(), m_passwordTF->text(), port, m_macAddrTF->text(), m_device->serialNumber,
        m_device->decoderType, m_device->channelCount, nullptr);
}

void DeviceConnectionSettingSheetController::test()
{
    const std::shared_ptr<CDevice> probe = deviceFromUI();
    if (!probe)
        return;
    setActive(true);
    // Allows one test at a time per sheet. The button comes back when the alert with the answer is
    // closed, not when the answer arrives.
    m_testButton->setEnabled(false);
    // The sheet can be deleted before the answer comes, so the callback holds a guarded pointer
    // that turns null then.
    QPointer<DeviceConnectionSettingSheetController> self(this);
    // Both callbacks carry the token, so it lives until the answer has been handled on the main
    // queue, even when the sheet is gone.
    PendingAnswers::Token token = pendingTests().begin();
    DispatchCenter::testDeviceValid(probe.get(), [self, token](bool ok, int result) {
        // Widgets may be touched on the main thread only, so the answer is passed to the main
        // queue before the sheet is looked at.
        DispatchQueue::main().async([self, token, ok, result] {
            // A sheet that has ended takes no answer.
            if (self && !self->m_ended)
                self->testDidAnswer(ok, result);
        });
    });
}

void DeviceConnectionSettingSheetController::testDidAnswer(bool ok, int result)
{
    setActive(false);
    QPointer<DeviceConnectionSettingSheetController> self(this);
    // The alert returns at once, and the sheet may be gone by the time it is closed, hence the
    // guarded pointer again. Which button was pressed makes no difference.
    AdminDialogs::shared().alert(this,
        { KOVLocalizedString(QString::fromLatin1(
              ok ? KOV_KEY("DeviceConnection_Available") : KOV_KEY("DeviceConnection_Not_Available"))),
            DispatchCenter::tarvexReturnMessage(result), AdminDialogs::Style::Informational, {} },
        [self](int) {
            if (self)
                self->m_testButton->setEnabled(true);
        });
}

// Reports the first problem found, the device name before the user name.
int DeviceConnectionSettingSheetController::checkParam() const
{
    if (m_nameTF->text().isEmpty())
        return CodeNameEmpty;
    if (m_userNameTF->text().isEmpty())
        return CodeUserNameEmpty;
    return CodeNone;
}

// The device name is left out on purpose of the login: changing "Door" to "Gate" is saved without
// contacting the device. Needs m_device to be set, which done() checks beforehand.
bool DeviceConnectionSettingSheetController::isLoginDataChanged() const
{
    // The port is compared as a number, in the same reading that doOutput() stores.
    return IntegerText::intValue(m_portTF->text()) != m_device->port
        || m_userNameTF->text() != m_device->userName || m_passwordTF->text() != m_device->userPsw;
}

// Writes into the shared device object, so other holders of it see the new values at once. It
// reads the fields, so whatever is to be saved must be in them before the call.
void DeviceConnectionSettingSheetController::doOutput()
{
    const int port = IntegerText::intValue(m_portTF->text());
    m_device->name = m_nameTF->text();
    m_device->port = port;
    m_device->userName = m_userNameTF->text();
    m_device->userPsw = m_passwordTF->text();
    done(1);
}

void DeviceConnectionSettingSheetController::done()
{
    if (!m_device)
        return;
    // The code is used as a condition, so CodeNone has to stay 0.
    if (const int code = checkParam()) {
        showAlert(errMessage(code), QString());
        return;
    }
    // Unchanged login data needs no proof, so a plain rename also works while the device is
    // offline.
    if (!isLoginDataChanged()) {
        doOutput();
        return;
    }
    const std::shared_ptr<CDevice> probe = deviceFromUI();
    int channels = 0;
    int result = 1;
    int64_t handle = -1;
    {
        // The inner block ends the wait cursor before an alert or the credential dialog appears.
        const ScopedWaitCursor wait;
        handle = DispatchCenter::loginDeviceSync(probe.get(), &channels, &result, true);
    }
    // A negative handle means there is no session, so there is nothing to log out. The sheet stays
    // open and m_device keeps its old values.
    if (handle < 0) {
        showAlert(KOVLocalizedString(QStringLiteral("DeviceConnection_Not_Available")),
            DispatchCenter::tarvexReturnMessage(result));
        return;
    }
    // A login with any other account is accepted as it is.
    ForcedCredentialChange::Outcome outcome = ForcedCredentialChange::Outcome::Changed;
    if (ForcedCredentialChange::isFactoryAccount(probe->userName, probe->userPsw)) {
        // The change runs over the session just opened, so the logout has to wait until it has
        // returned.
        const ForcedCredentialChange::Result change = ForcedCredentialChange::run(this, *probe, handle);
        outcome = change.outcome;
        if (outcome == ForcedCredentialChange::Outcome::Changed) {
            // doOutput() saves what the fields hold. Without these two lines the device would be
            // stored with the factory account that was just replaced.
            m_userNameTF->setText(change.userName);
            m_passwordTF->setText(change.password);
        }
    }
    {
        const ScopedWaitCursor wait;
        // Reached for any outcome of the credential change, so the session is closed before the
        // result is acted on.
        DispatchCenter::logoutDeviceSync(probe.get(), handle);
    }
    // Only Changed saves and closes the sheet. It is also the starting value, so an account that
    // needed no change takes the same way.
    switch (outcome) {
    case ForcedCredentialChange::Outcome::Changed:
        doOutput();
        break;
    case ForcedCredentialChange::Outcome::Refused:
        showAlert(
            KOVLocalizedString(QStringLiteral("ModifyLoginInfoSheet_Modifypassword_Failed")), QString());
        break;
    // The operator broke off the change, so no message is shown and the sheet stays open for
    // another try.
    case ForcedCredentialChange::Outcome::Cancelled:
        break;
    }
}
