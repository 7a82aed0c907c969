/*
 * Shows the stored devices in a tree and opens the two settings sheets for the selected one.
 * reload() rebuilds the rows from the database, and runs again when a database notice arrives;
 * online notices change just the state text of a row. Rows are tied to devices by the id kept in
 * their item data, which the selection methods read back. The sheets are shown without blocking,
 * so their results come in callbacks that have to cope with a controller that is gone by then. The
 * enabled state of the buttons is worked out in one place, updateSettingsButton(), which has to
 * run after a change to what it depends on.
 */
#include "core/shell/DeviceListTabController.h"

#include "admin/AdminDialogs.h"
#include "admin/DeviceConnectionSettingSheetController.h"
#include "admin/DeviceSettingSheetController.h"
#include "core/db/KOVDatabase.h"
#include "core/model/Channel.h"
#include "core/shell/ShellServices.h"
#include "core/widgets/KOVTabView.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayNotifications.h"
#include "libplay/recording/RecordingNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIdRole = Qt::UserRole + 1; // the device's uniqueId, on its row and its channels' rows

QString stateText(bool online)
{
    return online ? KOVLocalizedString(QStringLiteral("MainWindow_Device_Online"))
                  : KOVLocalizedString(QStringLiteral("MainWindow_Device_Offline"));
}

QString kindText(const CDevice& device)
{
    return device.type == DeviceTypeNVR ? KOVLocalizedString(QStringLiteral("MainWindow_Device_Recorder"))
                                        : KOVLocalizedString(QStringLiteral("MainWindow_Device_Camera"));
}

} // namespace

DeviceListTabController::DeviceListTabController(
    ShellServices& services, std::function<bool()> isLocked, std::function<bool()> isAdministrator)
    : m_services(services)
    , m_isLocked(std::move(isLocked))
    , m_isAdministrator(std::move(isAdministrator))
    , m_view(new KOVTabView)
{
    m_view->setObjectName(QStringLiteral("DeviceListTab"));
    // The view holds a plain reference back to this object, which the destructor takes away again.
    m_view->setDelegate(this);
    auto* heading = new QLabel(KOVLocalizedString(QStringLiteral("MainWindow_Device_List")), m_view);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    heading->setFont(font);
    auto* note = new QLabel(KOVLocalizedString(QStringLiteral("MainWindow_Monitoring_To_Come")), m_view);
    note->setWordWrap(true);
    m_list = new QTreeWidget(m_view);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({ KOVLocalizedString(QStringLiteral("MainWindow_Device_Name")),
        KOVLocalizedString(QStringLiteral("MainWindow_Device_Kind")),
        KOVLocalizedString(QStringLiteral("MainWindow_Device_Address")),
        KOVLocalizedString(QStringLiteral("MainWindow_Device_State")) });
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    m_empty = new QLabel(KOVLocalizedString(QStringLiteral("MainWindow_No_Devices")), m_view);
    m_empty->setAlignment(Qt::AlignCenter);
    m_settings = new QPushButton(KOVLocalizedString(QStringLiteral("MainWindow_Device_Settings")), m_view);
    m_settings->setObjectName(QStringLiteral("DeviceSettings"));
    connect(m_settings, &QPushButton::clicked, this, &DeviceListTabController::openSettings);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &DeviceListTabController::updateSettingsButton);
    // One action serves the context menu and lends its text to the button; both lead to
    // connectionSettings(), and both are enabled together.
    m_connectionSettingsAction
        = new QAction(KOVLocalizedString(QStringLiteral("MainWindow_Connection_Settings")), m_view);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->addAction(m_connectionSettingsAction);
    m_connectionSettingsButton = new QPushButton(m_connectionSettingsAction->text(), m_view);
    m_connectionSettingsButton->setObjectName(QStringLiteral("connectionSettingsButton"));
    connect(
        m_connectionSettingsAction, &QAction::triggered, this, &DeviceListTabController::connectionSettings);
    connect(m_connectionSettingsButton, &QPushButton::clicked, this,
        &DeviceListTabController::connectionSettings);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_connectionSettingsButton);
    actions->addWidget(m_settings);
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_empty, 1);
    layout->addLayout(actions);

    // The callbacks hold a QPointer instead of this: a block already queued for the main thread
    // may run after the controller has been deleted, and then finds null.
    QPointer<DeviceListTabController> self(this);
    // The gateway posts on the device's queue: the row is changed on the main thread.
    m_observers.emplace_back(
        GatewayNotifications::kDeviceOnlineStateDidChange, nullptr, [self](const Notification& notification) {
            // A notice without an id gives -1, the same value that selectedDeviceId() uses for no
            // device.
            const int id = notification.userInfo.value(GatewayNotifications::kDeviceId, -1).toInt();
            const bool online = notification.userInfo.value(GatewayNotifications::kDeviceState).toBool();
            DispatchQueue::main().async([self, id, online] {
                if (self)
                    self->setOnline(id, online);
            });
        });
    m_observers.emplace_back(
        QString::fromLatin1(kDatabaseChangedNotification), nullptr, [self](const Notification&) {
            DispatchQueue::main().async([self] {
                if (self)
                    self->reload();
            });
        });
    // The first filling comes after the widgets exist and the observers are registered, so a
    // change during it still leads to a new reload.
    reload();
}

DeviceListTabController::~DeviceListTabController()
{
    // The observers go first, so that no further notice queues work during the teardown.
    m_observers.clear();
    if (m_view)
        m_view->setDelegate(nullptr);
    // The view may already have been deleted by a parent widget. The QPointer is null in that
    // case, and deleting null does nothing.
    delete m_view.data();
}

QWidget* DeviceListTabController::view() { return m_view.data(); }

bool DeviceListTabController::shouldRespondHitTestForView(KOVTabView* view)
{
    (void)view;
    // A controller made without a lock function counts as unlocked.
    return !(m_isLocked && m_isLocked());
}

void DeviceListTabController::reload()
{
    const QList<std::shared_ptr<CDevice>> devices = KOVDatabase::sharedKOVDatabase().fetchDevices();
    m_list->clear();
    // Kept so that selectedDevice() can turn a row's id back into its object; rows and list have
    // to come from the same fetch.
    m_devices = devices;
    for (const auto& device : devices) {
        // The serial number identifies the device when there is one; otherwise the address column
        // shows the IP and port joined by a colon.
        const QString address = device->serialNumber.isEmpty()
            ? QStringLiteral("%1:%2").arg(device->ip).arg(device->port)
            : device->serialNumber;
        auto* item = new QTreeWidgetItem(m_list,
            { device->name, kindText(*device), address,
                stateText(m_services.isDeviceOnline(device->uniqueId)) });
        item->setData(0, kIdRole, device->uniqueId);
        for (const auto& channel : KOVDatabase::sharedKOVDatabase().fetchChannelsWithDevice(device)) {
            auto* row = new QTreeWidgetItem(item, { channel->name });
            // A channel's row carries the id of its device, not its own, so selecting a channel
            // selects the device.
            row->setData(0, kIdRole, device->uniqueId);
        }
        // The row has been filled with the state known so far; a later online notice corrects it
        // through setOnline().
        m_services.testOnline(*device);
    }
    m_list->expandAll();
    // The list and the "no devices" label share the same place in the layout, so exactly one of
    // them is shown.
    m_list->setVisible(!devices.isEmpty());
    m_empty->setVisible(devices.isEmpty());
    // Clearing the tree dropped the selection, so the buttons have to be worked out anew.
    updateSettingsButton();
}

int DeviceListTabController::selectedDeviceId() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->data(0, kIdRole).toInt();
}

// Searches the listed devices, not the database. The shared pointer keeps the device alive for a
// sheet even when a reload replaces the list.
std::shared_ptr<CDevice> DeviceListTabController::selectedDevice() const
{
    const int id = selectedDeviceId();
    for (const auto& device : m_devices) {
        if (device->uniqueId == id)
            return device;
    }
    return nullptr;
}

// Without a function to ask, everybody counts as allowed.
bool DeviceListTabController::mayEditDevices() const { return !m_isAdministrator || m_isAdministrator(); }

void DeviceListTabController::updateSettingsButton()
{
    const bool selected = selectedDevice() != nullptr;
    // Off from the request to the gateway until the sheet has ended, which covers the wait for the
    // login as well as the open sheet.
    m_settings->setEnabled(selected && !m_settingSheet && !m_openingSettings);
    const bool connection = selected && mayEditDevices();
    m_connectionSettingsAction->setEnabled(connection);
    m_connectionSettingsButton->setEnabled(connection);
}

DeviceConnectionSettingSheetController* DeviceListTabController::connectionSheet() const
{
    return m_connectionSheet.data();
}

void DeviceListTabController::connectionSettings()
{
    // One sheet at a time, for administrators, on a device that is stored; none while locked.
    if (m_connectionSheet || !mayEditDevices() || (m_isLocked && m_isLocked()))
        return;
    const int id = selectedDeviceId();
    // Asked of the database again, since the row may be older than the stored data: a device
    // deleted meanwhile opens nothing.
    const std::shared_ptr<CDevice> device = id < 0
        ? nullptr
        : KOVDatabase::sharedKOVDatabase().fetchDeviceWithEntity(QStringLiteral("id"), QString::number(id));
    if (!device)
        return;
    auto* sheet = new DeviceConnectionSettingSheetController(
        DeviceConnectionSettingSheetController::kNibName, device, m_view->window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A QPointer, which becomes null when the closed sheet deletes itself; that is what allows the
    // next sheet.
    m_connectionSheet = sheet;
    // The callback owns a share of the device, so the edited object is still there after the
    // sheet. With this as the context, nothing is stored once the controller is gone.
    connect(sheet, &QDialog::finished, this, [this, device](int code) {
        if (code == 1)
            connectionSheetDidEnd(device);
    });
    sheet->open();
}

void DeviceListTabController::connectionSheetDidEnd(const std::shared_ptr<CDevice>& device)
{
    // The sheet has only changed the object in memory; the storing happens here. When it fails, a
    // warning is shown and the online test is left out.
    if (!DeviceConnectionSettingSheetController::storeEditedDevice(device, this)) {
        AdminDialogs::shared().alert(m_view->window(),
            { KOVLocalizedString(QStringLiteral("DeviceConnection_Save_Failed")), QString(),
                AdminDialogs::Style::Warning, {} });
        return;
    }
    m_services.testOnline(*device);
}

DeviceSettingSheetController* DeviceListTabController::settingSheet() const { return m_settingSheet.data(); }

void DeviceListTabController::openSettings()
{
    // The view swallows clicks while the application is locked; the button's keys
    // (Space on the focused button) come here as well.
    if (m_isLocked && m_isLocked())
        return;
    const std::shared_ptr<CDevice> device = selectedDevice();
    if (!device || m_settingSheet || m_openingSettings)
        return;
    // The panes work on the device's channels too.
    device->children.clear();
    // The list was emptied first because the same device object stays in m_devices: a second
    // opening would otherwise add its channels again.
    for (const auto& channel : KOVDatabase::sharedKOVDatabase().fetchChannelsWithDevice(device))
        device->children.append(channel);
    // Set before the request goes out, so a second click is turned away while the gateway is still
    // working on the first.
    m_openingSettings = true;
    updateSettingsButton();
    // Captured apart from the controller, so that the reference can be given back after the
    // controller is gone. The dispatch center therefore has to outlive the request and the sheet.
    DispatchCenter* center = &m_services.dispatchCenter();
    QPointer<DeviceListTabController> self(this);
    center->beginConfigDevice(device.get(), DispatchQueue::main(), [self, center, device](bool ok) {
        if (!self) {
            // With no controller left no sheet will open, so a reference that was granted is given
            // back at once.
            if (ok)
                center->endConfigDevice(device.get());
            return;
        }
        self->m_openingSettings = false;
        if (ok && self->m_view) {
            auto* sheet = new DeviceSettingSheetController(
                DeviceSettingSheetController::kNibName, device, *center, self->m_view->window());
            self->m_settingSheet = sheet;
            // The sheet itself is the context, not the controller: the reference is released when
            // the sheet ends even if the tab has been deleted in the meantime.
            connect(sheet, &QDialog::finished, sheet, [self, sheet, center, device] {
                center->endConfigDevice(device.get());
                sheet->deleteLater();
                if (self) {
                    // deleteLater() leaves the sheet alive until the event loop runs again, so the
                    // QPointer would still be set. It is cleared by hand, or the button would stay
                    // disabled.
                    self->m_settingSheet = nullptr;
                    self->updateSettingsButton();
                }
            });
            sheet->open();
        }
        // Also reached when the gateway refused, which makes the button usable again.
        self->updateSettingsButton();
    });
}

// Looks at the top level only, since channel rows carry the same id and would match too. Null when
// the device is not listed.
QTreeWidgetItem* DeviceListTabController::itemOf(int deviceId) const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->data(0, kIdRole).toInt() == deviceId)
            return item;
    }
    return nullptr;
}

void DeviceListTabController::setOnline(int deviceId, bool online)
{
    // A notice can arrive for a device that a reload has already removed; it is dropped.
    if (QTreeWidgetItem* item = itemOf(deviceId))
        item->setText(kStateColumn, stateText(online));
}
