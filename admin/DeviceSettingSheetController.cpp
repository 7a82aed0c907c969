/*
 * Shows the settings of one device as an outline of groups beside tabs that hold the chosen
 * group's panes. When first shown, it asks on a background queue what the device lacks, then
 * builds the outline on the main thread; selecting a row makes that group's panes, and selecting a
 * tab fetches its pane. The panes report back as to a delegate: a fetch switches m_activity, and a
 * changed device starts a DeviceSettingReconnect, which switches m_reconnect. Both flags together
 * decide whether the pane area, Refresh and Save respond. A pane is retired before it is deleted,
 * so that it no longer calls the sheet.
 */
#include "admin/DeviceSettingSheetController.h"

#include "admin/AdminDialogs.h"
#include "admin/DeviceSettingReconnect.h"
#include "admin/SettingViewController.h"
#include "core/SLog/libSLog.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Group.h"
#include "core/widgets/KOVTabView.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Raised on the main thread before the job is queued and lowered in its last main-thread step,
// even when the sheet has gone meanwhile, so it returns to 0 once every job has run.
std::atomic<int> g_filtersInFlight { 0 };

constexpr int kOutlineWidth = 180;
constexpr int kIndicatorWidth = 60;
// Each outline row carries its index in m_entries under this role; the selection handler finds the
// group by it and not by the translated text.
constexpr int kItemIndexRole = Qt::UserRole + 1;

QProgressBar* makeIndicator(const QString& name, QWidget* parent)
{
    // A bar without a range moves on its own: the spinning indicator.
    auto* indicator = new QProgressBar(parent);
    indicator->setObjectName(name);
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedWidth(kIndicatorWidth);
    indicator->hide();
    return indicator;
}

} // namespace

const QString DeviceSettingSheetController::kNibName = QStringLiteral("DeviceSettingSheet");

// buildWindow() must come before the two state calls, which already show or hide the indicators
// and enable the buttons. Without a device the list path stays empty and windowDidLoad() does
// nothing.
DeviceSettingSheetController::DeviceSettingSheetController(
    const QString& nibName, std::shared_ptr<CDevice> device, DispatchCenter& center, QWidget* parent)
    : QDialog(parent)
    , m_device(std::move(device))
    , m_center(center)
{
    setObjectName(nibName);
    setWindowModality(Qt::WindowModal);
    if (m_device)
        m_paneListPath = DeviceSettingPaneList::resourceForDeviceType(m_device->type);
    buildWindow();
    setActivity(true);
    setReconnect(false);
}

// Runs while the child widgets still exist, as QWidget deletes them only after this body;
// retirePane() needs that, because it uses the close button. The pane area outlives the body too
// and therefore loses its delegate here.
DeviceSettingSheetController::~DeviceSettingSheetController()
{
    std::fprintf(stderr, "Running in %s,'%s'\n", "DeviceSettingSheetController", "dealloc");
    std::fflush(stderr);
    m_onlineObserver.reset();
    for (SettingViewController* pane : panes())
        retirePane(pane);
    m_paneArea->setDelegate(nullptr);
}

void DeviceSettingSheetController::buildWindow()
{
    setWindowTitle(KOVLocalizedString(QStringLiteral("DeviceSetting_Title"))
        + (m_device ? QStringLiteral(" - ") + m_device->name : QString()));
    resize(860, 560);

    auto* title = new QLabel(windowTitle(), this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    m_btnClose = new QPushButton(this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setFlat(true);
    m_btnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_btnClose->setToolTip(KOVLocalizedString(QStringLiteral("DeviceSetting_Close")));
    connect(m_btnClose, &QPushButton::clicked, this, [this] { done(1); });
    auto* header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(m_btnClose);

    m_sourceview = new QTreeWidget(this);
    m_sourceview->setObjectName(QStringLiteral("sourceview"));
    m_sourceview->setColumnCount(1);
    m_sourceview->setHeaderLabels({ KOVLocalizedString(QStringLiteral("DeviceSetting_Groups")) });
    m_sourceview->header()->hide();
    m_sourceview->setRootIsDecorated(false);
    m_sourceview->setUniformRowHeights(true);
    m_sourceview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sourceview->setFixedWidth(kOutlineWidth);
    connect(m_sourceview, &QTreeWidget::itemSelectionChanged, this,
        &DeviceSettingSheetController::outlineViewSelectionDidChange);

    m_paneArea = new KOVTabView(this);
    m_paneArea->setObjectName(QStringLiteral("paneArea"));
    m_paneArea->setDelegate(this);
    m_tabView = new QTabWidget(m_paneArea);
    m_tabView->setObjectName(QStringLiteral("tabView"));
    auto* paneLayout = new QVBoxLayout(m_paneArea);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(m_tabView);
    // This signal also comes when tabs are removed, which is why setTabViewControllers() raises
    // m_replacingTabs while it clears the old ones.
    connect(m_tabView, &QTabWidget::currentChanged, this,
        &DeviceSettingSheetController::tabViewDidSelectTabViewItem);

    auto* body = new QHBoxLayout;
    body->addWidget(m_sourceview);
    body->addWidget(m_paneArea, 1);

    m_indicator = makeIndicator(QStringLiteral("indicator"), this);
    m_reconnectIndicator = makeIndicator(QStringLiteral("reconnectIndicator"), this);
    m_tips = new QLabel(this);
    m_tips->setObjectName(QStringLiteral("tips"));
    m_refreshBtn = new QPushButton(KOVLocalizedString(QStringLiteral("DeviceSetting_Refresh")), this);
    m_refreshBtn->setObjectName(QStringLiteral("refreshBtn"));
    m_saveBtn = new QPushButton(KOVLocalizedString(QStringLiteral("DeviceSetting_Save")), this);
    m_saveBtn->setObjectName(QStringLiteral("saveBtn"));
    m_doneBtn = new QPushButton(KOVLocalizedString(QStringLiteral("DeviceSetting_Done")), this);
    m_doneBtn->setObjectName(QStringLiteral("doneBtn"));
    m_doneBtn->setDefault(true);
    m_refreshBtn->hide();
    m_saveBtn->hide();
    connect(m_refreshBtn, &QPushButton::clicked, this, &DeviceSettingSheetController::refresh);
    connect(m_saveBtn, &QPushButton::clicked, this, &DeviceSettingSheetController::save);
    connect(m_doneBtn, &QPushButton::clicked, this, [this] { done(1); });
    auto* footer = new QHBoxLayout;
    footer->addWidget(m_indicator);
    footer->addWidget(m_reconnectIndicator);
    footer->addWidget(m_tips, 1);
    footer->addWidget(m_refreshBtn);
    footer->addWidget(m_saveBtn);
    footer->addWidget(m_doneBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(body, 1);
    layout->addLayout(footer);
}

void DeviceSettingSheetController::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again; the flag keeps the filter job and
    // the building of the outline to the first one.
    if (!m_loaded) {
        m_loaded = true;
        windowDidLoad();
    }
}

// ---------------------------------------------------------------------------------------------------
// Capability filter

bool DeviceSettingSheetController::isAmbDevice(int model)
{
    // Both ends belong to a range: 1001 and 1999 give false, 2000 and 4500 give true. Zero and
    // negative models would give true as well, but disabledItems() has turned those away before it
    // asks.
    const auto within = [model](int low, int high) { return model >= low && model <= high; };
    return !(within(1001, 1999) || within(3001, 3999) || within(6001, 6999) || within(7001, 7999));
}

bool DeviceSettingSheetController::supportsWifiChannel(const tagNvrDevInfo& info)
{
    // The field need not hold its terminator: the name is read within it.
    const QByteArray model(info.model, qsizetype(strnlen(info.model, sizeof info.model)));
    // An empty name counts as supporting the channel; otherwise only an exact match, case
    // included, with one of the three names rules it out.
    return model.isEmpty() || (model != "QR4420XA" && model != "QR4420XB" && model != "QR2260XC");
}

// False stands for two cases, a model without the channel and a recorder that gave no information,
// so the pane is also left out when the query fails.
bool DeviceSettingSheetController::NVRSupportWIFIChannle(DispatchCenter& center, const CDevice& device)
{
    tagNvrDevInfo info {};
    if (!center.getDevInfo(&info, &device))
        return false;
    return supportsWifiChannel(info);
}

// No value and an empty list mean different things. No value says that the abilities are unknown
// or the type is neither camera nor recorder, and the outline is then not built at all; an empty
// list says that nothing is disabled, and every group is shown. It is called on a background
// queue, so it must not touch the sheet or its widgets.
std::optional<QStringList> DeviceSettingSheetController::disabledItems(
    DispatchCenter& center, const CDevice& device)
{
    QStringList disabled;
    if (device.type == DeviceTypeIPC) {
        const std::optional<TvxAbility> ability = center.abilityOfDevice(&device, 0);
        if (!ability || ability->model <= 0)
            return std::nullopt;
        SLog_Log(0, __FILE__, __LINE__, "ability.sdFlag = %d", ability->sdFlag);
        // For example, model 4500 with wifiType 0, ptFlag 1 and sdFlag 0 loses the
        // WifiConfigViewController and SdSheetController panes. Model 6500 also loses
        // OSDMaskViewController, being above 5999, and WdrViewController, since isAmbDevice(6500)
        // is false.
        if (ability->wifiType == 0)
            disabled.append(QStringLiteral("WifiConfigViewController"));
        if (ability->model < 4001 || ability->model > 5999)
            disabled.append(QStringLiteral("OSDMaskViewController"));
        // filter() compares this name with group names as well as class names, so it takes away a
        // whole group when one is called "PTZ".
        if (ability->ptFlag != 1)
            disabled.append(QStringLiteral("PTZ"));
        if (ability->sdFlag != 1)
            disabled.append(QStringLiteral("SdSheetController"));
        if (!isAmbDevice(ability->model))
            disabled.append(QStringLiteral("WdrViewController"));
        return disabled;
    }
    if (device.type == DeviceTypeNVR) {
        if (!NVRSupportWIFIChannle(center, device))
            disabled.append(QStringLiteral("NVRWifiChannelViewController"));
        return disabled;
    }
    return std::nullopt;
}

int DeviceSettingSheetController::filtersInFlight() { return g_filtersInFlight.load(); }

void DeviceSettingSheetController::windowDidLoad()
{
    if (!m_device)
        return;
    // The recorder's device information is device I/O: off the main thread, on a copy.
    std::shared_ptr<const CDevice> device = m_device->copy();
    // Taken out as a plain pointer so that the background part never reads a member of the sheet,
    // which may be deleted meanwhile. The dispatch center itself must outlive the job.
    DispatchCenter* center = &m_center;
    QPointer<DeviceSettingSheetController> self(this);
    ++g_filtersInFlight;
    DispatchQueue::global().async([self, device, center] {
        const std::optional<QStringList> disabled = disabledItems(*center, *device);
        // Back to the main thread before `self` is looked at: the sheet is deleted there, so the
        // check and the use cannot be split by its end. A sheet that has ended, or a filter
        // without a value, leaves the outline empty and installs no observer.
        DispatchQueue::main().async([self, disabled] {
            if (self && !self->m_ended && disabled) {
                self->setupWithDisableItems(*disabled);
                QPointer<DeviceSettingSheetController> sheet = self;
                self->m_onlineObserver
                    = NotificationObserver(GatewayNotifications::kDeviceOnlineStateDidChange, nullptr,
                        [sheet](const Notification& notification) {
                            // The values are read out of the notification at once and only the
                            // plain id and state travel to the main queue, where the sheet is
                            // checked again. A notification without an id gives -1.
                            const int id
                                = notification.userInfo.value(GatewayNotifications::kDeviceId, -1).toInt();
                            const bool online
                                = notification.userInfo.value(GatewayNotifications::kDeviceState).toBool();
                            DispatchQueue::main().async([sheet, id, online] {
                                if (sheet)
                                    sheet->handleOnlineStateChange(id, online);
                            });
                        });
            }
            --g_filtersInFlight;
        });
    });
}

// Fills the outline from the list of the device's type. When the list has no usable group it
// returns before clearing, and the outline stays as it is.
void DeviceSettingSheetController::setupWithDisableItems(const QStringList& disabled)
{
    if (!m_device || (m_device->type != DeviceTypeIPC && m_device->type != DeviceTypeNVR))
        return;
    m_entries = DeviceSettingPaneList::filter(DeviceSettingPaneList::read(m_paneListPath), disabled);
    if (m_entries.isEmpty())
        return;
    m_sourceview->clear();
    for (int row = 0; row < m_entries.size(); ++row) {
        auto* item = new QTreeWidgetItem(m_sourceview, { KOVLocalizedString(m_entries[row].name) });
        item->setData(0, kItemIndexRole, row);
    }
    // Making the first row current also selects it, which calls outlineViewSelectionDidChange()
    // and so loads the first group's panes without a click.
    m_sourceview->setCurrentItem(m_sourceview->topLevelItem(0));
}

// ---------------------------------------------------------------------------------------------------
// Outline and tabs

void DeviceSettingSheetController::outlineViewSelectionDidChange()
{
    const QList<QTreeWidgetItem*> selected = m_sourceview->selectedItems();
    // With nothing selected the panes shown so far stay.
    if (selected.isEmpty())
        return;
    const int row = selected.first()->data(0, kItemIndexRole).toInt();
    if (row < 0 || row >= m_entries.size())
        return;
    std::vector<std::unique_ptr<SettingViewController>> panes;
    for (const DeviceSettingPaneList::Item& item : m_entries[row].items) {
        std::unique_ptr<SettingViewController> pane
            = SettingPaneRegistry::shared().make(item.className, item.nibName);
        if (!pane)
            continue;
        // Device, delegate and dispatch center must be set before the pane becomes a tab: adding
        // the first tab selects it and fetches it at once.
        pane->setDevice(m_device);
        pane->setDelegate(this);
        pane->setDispatchCenter(&m_center);
        panes.push_back(std::move(pane));
    }
    setTabViewControllers(std::move(panes));
}

// The delegate is cut before the requests are cancelled, so that nothing the cancelling sets off
// can reach the sheet. Null is accepted because the callers pass the result of a cast, which is
// null for a page that is no setting pane.
void DeviceSettingSheetController::retirePane(SettingViewController* pane)
{
    if (!pane)
        return;
    pane->setDelegate(nullptr);
    pane->cancelRequests();
    // A pane that goes can no longer give back a close button it took (a restart wait, an
    // upgrade under way): the sheet stays closable.
    m_btnClose->setEnabled(true);
}

void DeviceSettingSheetController::setTabViewControllers(
    std::vector<std::unique_ptr<SettingViewController>> panes)
{
    // The selected tab goes last, so that the tab view never selects (and fetches) an
    // old pane on the way; the tab items own their panes, which go with them.
    m_replacingTabs = true;
    const int selected = m_tabView->currentIndex();
    // Going backwards keeps the lower indexes valid after each removal. With four tabs and tab 1
    // selected, tabs 3, 2 and 0 go first; the selected one is then at index 0, where the step
    // after the loop takes it.
    for (int index = m_tabView->count() - 1; index >= 0; --index) {
        if (index == selected)
            continue;
        QWidget* page = m_tabView->widget(index);
        // removeTab() only takes the page out of the tab view without deleting it, hence the
        // delete after the pane is retired.
        m_tabView->removeTab(index);
        retirePane(qobject_cast<SettingViewController*>(page));
        delete page;
    }
    if (m_tabView->count() > 0) {
        QWidget* page = m_tabView->widget(0);
        m_tabView->removeTab(0);
        retirePane(qobject_cast<SettingViewController*>(page));
        delete page;
    }
    m_replacingTabs = false;
    // The old panes' "idle again" will never come; and without a pane neither button acts.
    setActivity(true);
    m_refreshBtn->hide();
    m_saveBtn->hide();
    // Adding the first tab selects it.
    for (std::unique_ptr<SettingViewController>& pane : panes) {
        // Ownership passes from the unique_ptr to the tab view, which becomes the page's parent in
        // addTab(). m_replacingTabs must be false again by now, or the first pane would be neither
        // fetched nor given its buttons.
        SettingViewController* raw = pane.release();
        raw->view();
        m_tabView->addTab(raw, raw->description());
    }
}

void DeviceSettingSheetController::tabViewDidSelectTabViewItem(int index)
{
    if (m_replacingTabs)
        return;
    // With no tab left the index is -1, widget() gives null, and the handler ends here.
    auto* pane = qobject_cast<SettingViewController*>(m_tabView->widget(index));
    if (!pane)
        return;
    const std::uint64_t option = pane->option();
    m_refreshBtn->setVisible(option & SVCOptionRefresh);
    m_saveBtn->setVisible(option & SVCOptionSave);
    // Runs at every selection, so coming back to a tab reads its values again.
    pane->fetch();
}

QList<SettingViewController*> DeviceSettingSheetController::panes() const
{
    QList<SettingViewController*> list;
    for (int index = 0; index < m_tabView->count(); ++index) {
        if (auto* pane = qobject_cast<SettingViewController*>(m_tabView->widget(index)))
            list.append(pane);
    }
    return list;
}

SettingViewController* DeviceSettingSheetController::selectedPane() const
{
    return qobject_cast<SettingViewController*>(m_tabView->currentWidget());
}

// ---------------------------------------------------------------------------------------------------
// Actions

void DeviceSettingSheetController::refresh()
{
    if (SettingViewController* pane = selectedPane())
        pane->fetch();
}

void DeviceSettingSheetController::save()
{
    if (SettingViewController* pane = selectedPane())
        pane->requestPush();
}

// For the panes, to keep the sheet from being closed by its button during work of their own: 0
// disables it, any other value enables it. retirePane() enables it again for a pane that goes
// first.
void DeviceSettingSheetController::closeBtnEnabled(int flag) { m_btnClose->setEnabled(flag != 0); }

// Every way of ending arrives here, Escape included, and ends with 1 whatever was passed. m_ended
// is set before the panes are retired; a filter job or an online notice still queued sees it and
// does nothing. The panes themselves stay in the tabs until the sheet is deleted or the tabs are
// replaced.
void DeviceSettingSheetController::done(int result)
{
    (void)result;
    if (!m_ended) {
        m_ended = true;
        m_onlineObserver.reset();
        for (SettingViewController* pane : panes())
            retirePane(pane);
    }
    QDialog::done(1);
}

// ---------------------------------------------------------------------------------------------------
// SVCDelegate

void DeviceSettingSheetController::svcWillFetch(SettingViewController* svc, const QVariant& object)
{
    (void)svc;
    (void)object;
    // The argument means idle, so false shows the indicator and locks the panes until
    // svcDidFetch().
    setActivity(false);
}

void DeviceSettingSheetController::svcDidFetch(SettingViewController* svc, const QVariant& object)
{
    (void)svc;
    (void)object;
    setActivity(true);
}

void DeviceSettingSheetController::closeView() { done(1); }

// Stores the changed device, then starts the wait and new login, or starts the running one again.
// A failed store only raises the alert; the reconnect follows all the same.
void DeviceSettingSheetController::svcDeviceInfoDidChange(
    SettingViewController* svc, const Notification& notice)
{
    (void)svc;
    if (!m_device || m_ended)
        return;
    // The device already answers at what the pane changed: a record the next start
    // would read without it must not go unnoticed. The group is not the pane's to change:
    // the record keeps the stored one, whether or not the opener's record was read with it
    // (the device list's records are not), so that the device does not leave its group.
    KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
    const std::shared_ptr<CDevice> stored
        = database.fetchDeviceWithEntity(QStringLiteral("id"), QString::number(m_device->uniqueId));
    // The group is set on a copy, so the device shared with the panes keeps its own.
    const std::shared_ptr<CDevice> record = m_device->copy();
    record->group = stored ? stored->group : std::weak_ptr<Group>();
    if (!database.updateDevice(*record)) {
        AdminDialogs::shared().alert(this,
            { KOVLocalizedString(QStringLiteral("DeviceSetting_Store_Failed")),
                KOVLocalizedString(QStringLiteral("DeviceSetting_Store_Failed_Info")),
                AdminDialogs::Style::Warning, {} });
    }
    // A notice without a wait time gives 0, and restart() then logs in again without counting
    // down.
    const int wait = notice.userInfo.value(SVCNotice::kReloadWaitTime).toInt();
    setReconnect(true);
    m_doneBtn->setEnabled(false);
    if (!m_reconnectRun) {
        // Made without a parent: it deletes itself after the reload and goes on when the sheet is
        // closed during the wait. The connections below have the sheet as their receiver and end
        // with it.
        m_reconnectRun = new DeviceSettingReconnect(m_device, m_center);
        connect(m_reconnectRun, &DeviceSettingReconnect::tipsChanged, this,
            &DeviceSettingSheetController::setTips);
        connect(m_reconnectRun, &DeviceSettingReconnect::finished, this, [this] {
            // The next notice starts a reconnect of its own; this one is going.
            m_reconnectRun = nullptr;
            setTips(QString());
            setReconnect(false);
            m_doneBtn->setEnabled(true);
        });
    }
    // A second notice during a run lands here with the same object and counts down anew, so there
    // is never more than one run for this sheet. Only a restore to factory makes the logout forget
    // the logins.
    m_reconnectRun->restart(wait, notice.name == SVCNotice::kRestoreToFactory);
}

int DeviceSettingSheetController::reLoadWaitTime() const
{
    return m_reconnectRun ? m_reconnectRun->reLoadWaitTime() : 0;
}

DeviceSettingReconnect* DeviceSettingSheetController::reconnectRun() const { return m_reconnectRun.data(); }

// ---------------------------------------------------------------------------------------------------
// Busy and reconnect state

bool DeviceSettingSheetController::shouldRespondHitTestForView(KOVTabView* view)
{
    (void)view;
    // The pane area asks this through its delegate; it is the same condition that enables Refresh
    // and Save in updateButtons().
    return m_activity && !m_reconnect;
}

void DeviceSettingSheetController::setActivity(bool idle)
{
    // One flag for all panes and not a count: the latest call decides.
    m_activity = idle;
    m_indicator->setVisible(!idle);
    updateButtons();
}

void DeviceSettingSheetController::setReconnect(bool reconnecting)
{
    m_reconnect = reconnecting;
    m_reconnectIndicator->setVisible(reconnecting);
    updateButtons();
}

void DeviceSettingSheetController::updateButtons()
{
    // Refresh and Save act on the panes too: a Save while a read still fills the pane
    // would write what the pane shows before it.
    const bool usable = m_activity && !m_reconnect;
    m_refreshBtn->setEnabled(usable);
    m_saveBtn->setEnabled(usable);
}

// Follows the device going offline and online without a setting having caused it. Offline shuts
// the panes until the device is back; notices for other devices are dropped by their id.
void DeviceSettingSheetController::handleOnlineStateChange(int deviceId, bool online)
{
    if (m_ended || !m_device || deviceId != m_device->uniqueId)
        return;
    if (!online) {
        setTips(KOVLocalizedString(QStringLiteral("DeviceSetting_Disconnected_TOConnected")));
        setReconnect(true);
        return;
    }
    const QString reconnected = KOVLocalizedString(QStringLiteral("DeviceSetting_Reconnected"));
    setTips(reconnected);
    // A reconnect under way still logs the device out and in again: the panes stay shut
    // until its new login, which ends the reconnect state itself.
    setReconnect(m_reconnectRun != nullptr);
    // The message stays for one countdown tick. The sheet is the timer's context object, so the
    // call is dropped if the sheet is deleted first.
    QTimer::singleShot(AdminDialogs::shared().countdownTick(), this, [this, reconnected] {
        // A countdown that wrote since keeps its text.
        if (m_tips->text() == reconnected)
            setTips(QString());
    });
}

// All texts of the tips line go through here, so that tipsDidChange() is sent with each of them,
// the empty one that clears the line included.
void DeviceSettingSheetController::setTips(const QString& text)
{
    m_tips->setText(text);
    emit tipsDidChange(text);
}
