// The command layer of the live view: the tree's and the grid's context menus, the
// editor sheets they open and what happens when those end, SD-card playback, drags
// between grid cells, the grid controls, the split between the device list and the
// PTZ panel, and the lock check on clicks.

#include "liveview/VideoMonitoringController.h"

#include "liveview/DeviceOutlineView.h"
#include "liveview/DeviceTreeModel.h"
#include "liveview/LiveViewEnvironment.h"
#include "liveview/LiveViewTimer.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/PTZPanelView.h"
#include "liveview/PollingState.h"
#include "liveview/SdPlaybackWindowRegistry.h"
#include "liveview/YRSplitView.h"

#include "admin/AdminDialogs.h"
#include "admin/DeviceConnectionSettingSheetController.h"
#include "admin/DeviceSettingSheetController.h"
#include "admin/GroupEditorSheet.h"
#include "core/app/AppDelegate.h"
#include "core/app/SharedAlert.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/DatabaseOperation.h"
#include "core/model/Group.h"
#include "core/model/Poll.h"
#include "core/widgets/KOVImages.h"
#include "core/widgets/KOVTabView.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"

#include <QAction>
#include <QDialog>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>

#include <atomic>

namespace {

// Counts SD-card logins from the request in performSdPlayback until the answer reaches the main
// queue. It is shared by the whole process and not held by a controller, so the count still comes
// down when the controller that asked has been destroyed in the meantime.
std::atomic<int> s_sdLogins { 0 };

// The tree menu's items: tag, title key.
const struct {
    // The tag is the key of the switches in menuNeedsUpdate and outlineViewContextMenuAction, and
    // the array order is the order in the menu. A new entry needs a case in both switches and a
    // raised tag limit in menuNeedsUpdate: a tag of 16 would be skipped there and stay visible on
    // any kind of node.
    int tag;
    const char* key;
} kTreeItems[] = {
    { 0, KOV_KEY("VideoMonitoring_Menu_AddDevice") },
    { 1, KOV_KEY("VideoMonitoring_Menu_NewDeviceGroup") },
    { 2, KOV_KEY("VideoMonitoring_Menu_NewPollingGroup") },
    { 3, KOV_KEY("VideoMonitoring_Menu_PreviewAll") },
    { 4, KOV_KEY("VideoMonitoring_Menu_StopAll") },
    { 5, KOV_KEY("VideoMonitoring_Menu_RemoveAllDevices") },
    { 6, KOV_KEY("VideoMonitoring_Menu_EditDeviceGroup") },
    { 7, KOV_KEY("VideoMonitoring_Menu_DissolveDeviceGroup") },
    { 8, KOV_KEY("VideoMonitoring_Menu_Polling") },
    { 9, KOV_KEY("VideoMonitoring_Menu_EditPollingGroup") },
    { 10, KOV_KEY("VideoMonitoring_Menu_DissolvePollingGroup") },
    { 11, KOV_KEY("VideoMonitoring_Menu_Preview") },
    { 12, KOV_KEY("VideoMonitoring_Menu_DeviceSettings") },
    { 13, KOV_KEY("VideoMonitoring_Menu_ConnectionSettings") },
    { 14, KOV_KEY("VideoMonitoring_Menu_RemoveDevice") },
    { 15, KOV_KEY("VideoMonitoring_Menu_SDPlayback") },
};

// The grid menu's tags are a separate set from the tree's: 4 is device settings here but stops the
// previews there. The two menus therefore need their own handlers. Tag 1 is not in use.
const struct {
    int tag;
    const char* key;
    bool checkable;
} kGridItems[] = {
    { 0, KOV_KEY("VideoMonitoring_Menu_HideToolbar"), true },
    { 2, KOV_KEY("VideoMonitoring_Menu_FullScreen"), true },
    { 3, KOV_KEY("VideoMonitoring_Menu_CloseCell"), false },
    { 4, KOV_KEY("VideoMonitoring_Menu_DeviceSettings"), false },
    { 5, KOV_KEY("VideoMonitoring_Menu_SDPlayback"), false },
};

// A null action gives -1, which matches no case. An action without data would read as 0, which is
// a real tag in both menus, so setData must be called for new entries.
int tagOf(const QAction* item) { return item ? item->data().toInt() : -1; }

// Cancel comes first and OK second, at index 1. The callers go ahead only if confirm returns 1, so
// the order of these two buttons must not change.
AdminDialogs::Alert question(const QString& key)
{
    return { KOVLocalizedString(key), QString(), AdminDialogs::Style::Warning,
        { KOVLocalizedString(QStringLiteral("Cancel")), KOVLocalizedString(QStringLiteral("OK")) } };
}

// A device whose ability is not known counts as having no card, which keeps the playback item
// hidden for it.
bool hasSdCard(DispatchCenter& gateway, const CDevice& device)
{
    const auto ability = gateway.abilityOfDevice(&device, 0);
    return ability && ability->sdFlag != 0;
}

} // namespace

// The presence of this format tells dragViewValidateDrop that a drag began in a grid cell and not
// in the tree. The data is the source view id as decimal text, but the drop itself works from
// m_draggedNode and m_draggedViewId.
const QString VideoMonitoringController::kCellDragFormat = QStringLiteral("application/x-kov-grid-cell");

// ---------------------------------------------------------------------------------------------------
// Menus

void VideoMonitoringController::buildMenus()
{
    // Both menus are built once and keep their actions. What is visible, enabled and checked is
    // worked out afresh in menuNeedsUpdate each time a menu is about to show.
    m_outlineMenu = new QMenu(m_view);
    m_outlineMenu->setObjectName(QStringLiteral("outlineMenu"));
    for (const auto& entry : kTreeItems) {
        QAction* item = m_outlineMenu->addAction(KOVLocalizedString(QString::fromLatin1(entry.key)));
        item->setData(entry.tag);
        // Polling and Preview are switches: their check mark shows that the group or channel is
        // running, and choosing them again stops it.
        item->setCheckable(entry.tag == 8 || entry.tag == 11);
    }
    connect(m_outlineMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(m_outlineMenu); });
    connect(m_outlineMenu, &QMenu::triggered, this,
        [this](QAction* item) { outlineViewContextMenuAction(item); });
    m_outlineView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outlineView, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // The node under the pointer has to be stored before popup, because aboutToShow runs
        // menuNeedsUpdate, which reads it through clickedItem. A click on empty space stores null,
        // and the menu then applies to the selected node.
        const QModelIndex index = m_outlineView->indexAt(point);
        m_clickedItem = index.isValid() ? m_treeModel->nodeOfIndex(index) : nullptr;
        m_outlineMenu->popup(m_outlineView->viewport()->mapToGlobal(point));
    });

    m_contextMenu = new QMenu(m_view);
    m_contextMenu->setObjectName(QStringLiteral("contextMenu"));
    for (const auto& entry : kGridItems) {
        QAction* item = m_contextMenu->addAction(KOVLocalizedString(QString::fromLatin1(entry.key)));
        item->setData(entry.tag);
        item->setCheckable(entry.checkable);
    }
    connect(m_contextMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(m_contextMenu); });
    connect(
        m_contextMenu, &QMenu::triggered, this, [this](QAction* item) { videoViewContextMenuAction(item); });
    multyVideoViewsManager().view()->setMenu(m_contextMenu);
}

std::shared_ptr<TreeNode> VideoMonitoringController::clickedItem() const
{
    // The menu's update and its action both come through here, so the command acts on the node for
    // which the items were shown. The selection stands in when the right click hit no node.
    return m_clickedItem ? m_clickedItem : selectedItemOfOultineView();
}

bool VideoMonitoringController::isAdministrator() const
{
    // Goes from the current user to the user's group and compares the group's level. No
    // application object, no user or no stored group all mean no administrator rights. The group
    // is read from the database on each call, so menuNeedsUpdate asks once and keeps the answer
    // for its loop.
    const AppDelegate* app = AppDelegate::shared();
    const auto user = app ? app->currentUser() : std::nullopt;
    if (!user)
        return false;
    const auto group = KOVDatabase::sharedKOVDatabase().fetchUserGroupWithUniqueId(user->groupId);
    return group && group->level == UserLevelAdmin;
}

void VideoMonitoringController::menuNeedsUpdate(QMenu* menu)
{
    // For the tree, each action starts as hidden and enabled, and its case sets what differs.
    // Example: on a NodeTypeDevice node whose device is an online IPC with a card, tags 11 to 15
    // show and the others are hidden; a user who is not an administrator sees 13 and 14 greyed
    // out.
    if (menu == m_outlineMenu) {
        const std::shared_ptr<TreeNode> item = clickedItem();
        const int type = nodeTypeOfItem(item.get());
        const bool admin = isAdministrator();
        const auto group = std::dynamic_pointer_cast<Group>(item);
        const auto device = std::dynamic_pointer_cast<CDevice>(item);
        const bool camera = device && device->type == DeviceTypeIPC;
        const bool online = device && isDeviceOnline(device->uniqueId);
        // A camera stands for its first channel.
        std::shared_ptr<TreeNode> previewItem = item;
        if (camera)
            previewItem = device->children.isEmpty() ? nullptr : device->children.first();
        for (QAction* action : menu->actions()) {
            const int tag = tagOf(action);
            // A tag outside the table leaves the action as it is, without hiding or disabling it.
            if (tag < 0 || tag >= 16)
                continue;
            bool shown = false;
            bool enabled = true;
            switch (tag) {
            case 0:
            case 1:
            case 2:
                shown = type == NodeTypeRoot;
                enabled = admin;
                break;
            case 3:
            case 4:
                shown = type == NodeTypeRoot;
                break;
            case 5:
                shown = type == NodeTypeRoot;
                // Removing all devices also needs something to remove, so an empty root greys the
                // item out even for an administrator.
                enabled = admin && item && !item->children.isEmpty();
                break;
            case 6:
            case 7:
                shown = type == NodeTypeDeviceGroup;
                enabled = admin;
                break;
            case 8:
                shown = type == NodeTypePollingGroup;
                // setChecked emits toggled but not triggered, so bringing the mark up to date does
                // not start or stop the polling.
                action->setChecked(isPlaying(item));
                break;
            case 9:
                shown = type == NodeTypePollingGroup;
                // A polling group can be edited only while it is stopped. Dissolving it stays
                // possible while it runs, because performCancelGroup stops the polling first.
                enabled = admin && !isPlaying(item);
                break;
            case 10:
                shown = type == NodeTypePollingGroup;
                enabled = admin;
                break;
            case 11:
                shown = type == NodeTypeChannel || camera;
                action->setChecked(previewItem && isPlaying(previewItem));
                break;
            case 12:
                shown = type == NodeTypeDevice;
                enabled = online;
                break;
            case 13:
            case 14:
                shown = type == NodeTypeDevice;
                enabled = admin;
                break;
            case 15:
                // The order of the tests matters: online is true only with a device, so the
                // pointer is not dereferenced for groups and channels, and the gateway is asked
                // only about cameras that are online.
                shown = online && camera && hasSdCard(m_env.gateway(), *device);
                break;
            default:
                break;
            }
            action->setVisible(shown);
            action->setEnabled(enabled);
        }
    } else if (menu == m_contextMenu) {
        MultyVideoViewsManager& grid = multyVideoViewsManager();
        const auto selected = grid.selectedObj();
        const auto channel = grid.channelWithViewId(grid.selectedViewId());
        // The grid's channel is looked up again in the tree by its id, because the way to the
        // device goes through the tree channel's weak pointer. If any step finds nothing, device
        // is null and the SD playback item is hidden.
        const auto treeChannel = channel ? findChannel(channel->uniqueId, outlineViewContents()) : nullptr;
        const auto device = treeChannel ? treeChannel->device.lock() : nullptr;
        for (QAction* action : menu->actions()) {
            switch (tagOf(action)) {
            case 0:
                action->setChecked(grid.isHideToolbar());
                break;
            case 2:
                action->setChecked(grid.isFullScreenMode());
                break;
            case 3:
                action->setEnabled(selected != nullptr);
                break;
            case 4:
                // A cell can also show a polling group, which has no single device to set up, so
                // the cast to Channel decides.
                action->setEnabled(std::dynamic_pointer_cast<Channel>(selected) != nullptr);
                break;
            case 5:
                action->setVisible(
                    device && device->type == DeviceTypeIPC && hasSdCard(m_env.gateway(), *device));
                break;
            default:
                break;
            }
        }
    }
}

void VideoMonitoringController::outlineViewContextMenuAction(QAction* menuItem)
{
    // The casts leave group or device null when the node is of another kind. The sheet, dissolve
    // and playback methods called below return at once on null, so those cases pass the pointer on
    // without a test of their own.
    const std::shared_ptr<TreeNode> item = clickedItem();
    const auto group = std::dynamic_pointer_cast<Group>(item);
    const auto device = std::dynamic_pointer_cast<CDevice>(item);
    QWidget* window = m_view ? m_view->window() : nullptr;
    switch (tagOf(menuItem)) {
    case 0:
        if (AppDelegate* app = AppDelegate::shared())
            app->addDevice(this);
        break;
    case 1:
    case 2: {
        const bool polling = tagOf(menuItem) == 2;
        // The id -1 marks a group that is not stored yet. Nothing is written until the sheet ends
        // with code 1; after Cancel the new object is simply dropped.
        auto made = std::make_shared<Group>(-1, KOVLocalizedString(QStringLiteral("New Group")),
            polling ? GroupTypePolling : GroupTypeDevice, QString());
        if (polling)
            performSetPollingGroup(made);
        else
            performSetGroup(made);
        break;
    }
    case 3:
        previewAll();
        break;
    case 4:
        stopPreviewAll();
        break;
    case 5:
        if (AdminDialogs::shared().confirm(
                window, question(QStringLiteral(KOV_KEY("VideoMonitoring_Removealldevices_Tip"))))
            == 1)
            removeAllDevice();
        break;
    case 6:
        performSetGroup(group);
        break;
    case 7:
    case 10:
        performCancelGroup(group);
        break;
    case 8:
        // The check mark showed whether the group polls.
        if (!group)
            break;
        // The state comes from isPlaying and not from the action, because Qt has already flipped
        // the check mark by the time triggered arrives.
        if (isPlaying(group))
            performStopPolling(group);
        else
            performBeginPolling(group, -1);
        break;
    case 9:
        performSetPollingGroup(group);
        break;
    case 11: {
        std::shared_ptr<Channel> channel = std::dynamic_pointer_cast<Channel>(item);
        // The same rule as in menuNeedsUpdate: a camera means its first channel. Both places must
        // agree, or the check mark would describe one channel and the command would switch
        // another. A camera without channels leaves channel null and nothing happens.
        if (device && device->type == DeviceTypeIPC && !device->children.isEmpty())
            channel = std::dynamic_pointer_cast<Channel>(device->children.first());
        if (!channel)
            break;
        if (isPlaying(channel))
            performStopPreview(channel);
        else
            performBeginPreview(channel, -1);
        break;
    }
    case 12:
        performConfigSetting(device);
        break;
    case 13:
        performConnectionSetting(device);
        break;
    case 14:
        // The device is tested first, so the question does not come up when there is nothing to
        // remove.
        if (device
            && AdminDialogs::shared().confirm(
                   window, question(QStringLiteral(KOV_KEY("VideoMonitoring_Removedevices_Tip"))))
                == 1)
            removeDevice(device);
        break;
    case 15:
        performSdPlayback(device);
        break;
    default:
        break;
    }
}

void VideoMonitoringController::videoViewContextMenuAction(QAction* item)
{
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    switch (tagOf(item)) {
    case 0:
        // The check mark shows the state before the click (the action has flipped it).
        grid.setHideToolbar(!grid.isHideToolbar());
        break;
    case 2:
        toggleFullScreenMode();
        break;
    case 3:
        // The cell is stopped through the tree's object for its view id, which may be a channel or
        // a polling group. An empty cell finds none and is left alone.
        if (const auto shown = findPreviewObj(grid.selectedViewId(), outlineViewContents()))
            performStop(shown);
        break;
    case 4:
    case 5: {
        // Takes the same way from cell to device as menuNeedsUpdate. The lookup is repeated
        // because the menu's update keeps no result, and the device may have gone since.
        const auto channel = grid.channelWithViewId(grid.selectedViewId());
        const auto treeChannel = channel ? findChannel(channel->uniqueId, outlineViewContents()) : nullptr;
        const auto device = treeChannel ? treeChannel->device.lock() : nullptr;
        if (!device)
            break;
        if (tagOf(item) == 4)
            performConfigSetting(device);
        else
            performSdPlayback(device);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Sheets

QDialog* VideoMonitoringController::settingController() const { return m_settingController.data(); }

void VideoMonitoringController::openGroupSheet(const QString& className, const std::shared_ptr<Group>& group)
{
    // One sheet at a time: m_settingController is set while a sheet is open, and m_openingConfig
    // covers the wait before a settings sheet can appear. The other two openers keep the same
    // rule.
    if (!group || m_settingController || m_openingConfig)
        return;
    // Lets go of the previous group sheet now, in case the queued reset from didEndSheet has not
    // run yet.
    m_endedGroupSheet.reset();
    std::unique_ptr<GroupEditorSheet> sheet
        = GroupEditorSheetRegistry::shared().make(className, m_view ? m_view->window() : nullptr);
    // When the registry has no sheet for the class name, the method leaves before any member is
    // set, so later requests are not blocked.
    if (!sheet)
        return;
    sheet->setGroup(group);
    QDialog* dialog = &sheet->dialog();
    // m_groupSheet owns the sheet together with its dialog, while m_settingController only points
    // at the dialog. The members are set before open, because didEndSheet compares them to
    // recognise a group sheet and reads the group's type to choose how to store it.
    m_groupSheet = std::move(sheet);
    m_sheetGroup = group;
    m_settingController = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog](int code) { didEndSheet(dialog, code); });
    dialog->open();
}

void VideoMonitoringController::performSetGroup(const std::shared_ptr<Group>& group)
{
    openGroupSheet(QStringLiteral("AddDeviceGroupSheetController"), group);
}

void VideoMonitoringController::performSetPollingGroup(const std::shared_ptr<Group>& group)
{
    openGroupSheet(QStringLiteral("AddPollingGroupSheetController"), group);
}

void VideoMonitoringController::performConnectionSetting(const std::shared_ptr<CDevice>& device)
{
    if (!device || m_settingController || m_openingConfig)
        return;
    auto* sheet = new DeviceConnectionSettingSheetController(
        DeviceConnectionSettingSheetController::kNibName, device, m_view ? m_view->window() : nullptr);
    m_settingController = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet, device](int code) {
        // The edits are stored first, since didEndSheet schedules the sheet's deletion. The
        // captured shared pointer keeps the device alive while the sheet is open, even if the tree
        // drops it.
        endConnectionSheet(code, device);
        didEndSheet(sheet, code);
    });
    sheet->open();
}

void VideoMonitoringController::performConfigSetting(const std::shared_ptr<CDevice>& device)
{
    // While a begin is pending a second request does nothing.
    if (!device || m_settingController || m_openingConfig)
        return;
    m_openingConfig = true;
    // The callback gets the gateway as its own pointer, because it must still be able to give the
    // session back when the controller no longer exists.
    DispatchCenter* center = &m_env.gateway();
    QPointer<VideoMonitoringController> self(this);
    center->beginConfigDevice(device.get(), DispatchQueue::main(), [self, center, device](bool ok) {
        // A successful begin has to be matched by one endConfigDevice. That happens here if the
        // controller is gone, below if another sheet is in the way, and otherwise when the
        // settings sheet finishes. A failed begin took no reference, so nothing is given back.
        if (!self) {
            if (ok)
                center->endConfigDevice(device.get());
            return;
        }
        // Cleared before the result is looked at, so that a device that could not be reached can
        // be tried again.
        self->m_openingConfig = false;
        if (!ok) {
            AdminDialogs::shared().alert(self->m_view ? self->m_view->window() : nullptr,
                { KOVLocalizedString(QStringLiteral("VideoMonitoring_Device_Unreachable")), QString(),
                    AdminDialogs::Style::Warning, {} });
            return;
        }
        // A sheet opened meanwhile: this reference goes back.
        if (self->m_settingController) {
            center->endConfigDevice(device.get());
            return;
        }
        auto* sheet = new DeviceSettingSheetController(DeviceSettingSheetController::kNibName, device,
            *center, self->m_view ? self->m_view->window() : nullptr);
        self->m_settingController = sheet;
        connect(sheet, &QDialog::finished, self.data(), [self, sheet, center, device](int code) {
            // Any return code gives the session's reference back.
            center->endConfigDevice(device.get());
            self->didEndSheet(sheet, code);
        });
        sheet->open();
    });
}

void VideoMonitoringController::didEndSheet(QDialog* sheet, int returnCode)
{
    // Group sheets are owned by m_groupSheet and store their result here. The connection and
    // settings sheets have done their own work before this call and only need deleting.
    if (sheet == m_settingController.data() && m_groupSheet && &m_groupSheet->dialog() == sheet) {
        if (m_sheetGroup && m_sheetGroup->type == GroupTypePolling)
            endPollingGroupSheet(returnCode);
        else
            endGroupSheet(returnCode);
        // This runs inside the finished signal of the sheet's own dialog, so destroying the sheet
        // now would pull the dialog away under its caller. It is parked in m_endedGroupSheet and
        // destroyed in a later turn of the main queue. The move comes after the end methods
        // because they read m_groupSheet.
        m_endedGroupSheet = std::move(m_groupSheet);
        QPointer<VideoMonitoringController> self(this);
        DispatchQueue::main().async([self] {
            if (self)
                self->m_endedGroupSheet.reset();
        });
    } else {
        sheet->deleteLater();
    }
    sheet->hide();
    m_sheetGroup.reset();
    // Cleared last, so an alert shown while the result is being stored cannot be followed by a
    // second sheet before this one is finished with.
    m_settingController = nullptr;
}

void VideoMonitoringController::endGroupSheet(int returnCode)
{
    const std::shared_ptr<Group> group = m_groupSheet->group();
    if (returnCode != 1 || !group)
        return;
    KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
    // A new group, with id -1, is inserted and takes over the id the database returns; a group
    // with any other id is updated. The id must be set before the loops below, which compare
    // device groups by it. A negative id means the insert failed, and then no device is touched.
    if (group->uniqueId == -1) {
        const int id = database.insertGroup(*group);
        if (id < 0) {
            showPersistenceAlert(KOVLocalizedString(QStringLiteral("VideoMonitoring_Addgroup_Failed")));
            return;
        }
        group->uniqueId = id;
    } else if (!database.updateGroup(*group)) {
        showPersistenceAlert(KOVLocalizedString(QStringLiteral("VideoMonitoring_Addgroup_Failed")));
        return;
    }
    bool stored = true;
    for (const auto& device : m_groupSheet->groupOutDevices()) {
        const auto current = device->group.lock();
        // A device is taken out only if it is still in this group. Example: when group 5 is edited
        // and a listed device now belongs to group 7, it keeps group 7.
        if (current && current->uniqueId == group->uniqueId) {
            device->group.reset();
            // updateDevice stands on the left of && so that it runs for the remaining devices even
            // after one has failed. The failures add up to a single alert after both loops.
            stored = database.updateDevice(*device) && stored;
        }
    }
    // Runs after the removals, so a device found in both lists ends up in the group.
    for (const auto& device : m_groupSheet->groupInDevices()) {
        device->group = group;
        stored = database.updateDevice(*device) && stored;
    }
    if (!stored)
        showPersistenceAlert(KOVLocalizedString(QStringLiteral("VideoMonitoring_Updatedevice_Failed")));
    // Posted even if some devices failed, because the group and the other devices may have been
    // stored by then.
    postDatabaseChanged(DatabaseOperationDeviceUpdated, nullptr);
}

void VideoMonitoringController::endPollingGroupSheet(int returnCode)
{
    const std::shared_ptr<Group> group = m_groupSheet->group();
    if (returnCode != 1 || !group)
        return;
    const QList<std::shared_ptr<Poll>> polls = m_groupSheet->polls();
    // All or nothing: a failure leaves the stored group and its entries as they were.
    if (KOVDatabase::sharedKOVDatabase().savePollingGroup(group, polls) < 0)
        showPersistenceAlert(KOVLocalizedString(QStringLiteral("VideoMonitoring_Addgroup_Failed")));
    // Reads the data again after success and failure alike, so the tree follows what is stored and
    // not what was typed into the sheet.
    refetch();
}

void VideoMonitoringController::endConnectionSheet(int returnCode, const std::shared_ptr<CDevice>& device)
{
    if (returnCode != 1)
        return;
    if (!DeviceConnectionSettingSheetController::storeEditedDevice(device, this)) {
        showPersistenceAlert(KOVLocalizedString(QStringLiteral("VideoMonitoring_Updatedevice_Failed")));
        return;
    }
    // Fires the online test without waiting for the timer's next turn, and only once the edited
    // connection has been stored, so that the test can work with the new values.
    onLineTestTimer().fire();
}

void VideoMonitoringController::performCancelGroup(const std::shared_ptr<Group>& group)
{
    if (!group)
        return;
    KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
    // A device group is dissolved without a question. A polling group asks first and may have to
    // be stopped. A group of any other type is left alone.
    if (group->type == GroupTypeDevice) {
        if (!database.cancelGroup(*group))
            showPersistenceAlert(KOVLocalizedString(QStringLiteral("VideoMonitoring_Cancelgroup_Failed")));
        refetch();
    } else if (group->type == GroupTypePolling) {
        if (AdminDialogs::shared().confirm(m_view ? m_view->window() : nullptr,
                question(QStringLiteral(KOV_KEY("VideoMonitoring_Cancelgroup_Tip"))))
            != 1)
            return;
        // Polling stops while the group is still in the tree and the database; after the refetch
        // this object may no longer be the one the tree holds.
        if (isPlaying(group))
            performStopPolling(group);
        if (!database.cancelGroup(*group))
            showPersistenceAlert(KOVLocalizedString(QStringLiteral("VideoMonitoring_Cancelgroup_Failed")));
        refetch();
    }
}

// ---------------------------------------------------------------------------------------------------
// SD-card playback

int VideoMonitoringController::sdLoginsInFlight() { return s_sdLogins.load(); }

void VideoMonitoringController::performSdPlayback(const std::shared_ptr<CDevice>& device)
{
    if (!device)
        return;
    // The separate login runs off the main thread; its answer comes back here.
    ++s_sdLogins;
    QPointer<VideoMonitoringController> self(this);
    // The worker thread reads its own copy, so the main thread may go on changing the device
    // during the login. The original travels along only to be handed to finishSdLogin.
    const std::shared_ptr<const CDevice> copy = device->copy();
    DispatchQueue::global().async([self, device, copy] {
        int channels = 0;
        int result = 0;
        const int64_t handle = DispatchCenter::loginDeviceSync(copy.get(), &channels, &result, false);
        DispatchQueue::main().async([self, device, copy, handle, result] {
            // Lowered before finishSdLogin runs, so the count covers the login alone and not the
            // alert or the playback window that may follow.
            --s_sdLogins;
            // The controller is tested only here, on the main queue. If it is gone, a successful
            // login has no taker and its handle is logged out at once. Zero is a valid handle;
            // negative values mean failure.
            if (self)
                self->finishSdLogin(device, handle, result);
            else if (handle >= 0)
                DispatchCenter::logoutDeviceSync(copy.get(), handle);
        });
    });
}

void VideoMonitoringController::finishSdLogin(
    const std::shared_ptr<CDevice>& device, int64_t handle, int result)
{
    // A failed login leaves nothing to release, so the result code is just turned into a message.
    // From here on the handle is valid and must end up with a window or be logged out.
    if (handle < 0) {
        AdminDialogs::shared().alert(m_view ? m_view->window() : nullptr,
            { DispatchCenter::tarvexReturnMessage(result), QString(), AdminDialogs::Style::Warning, {} });
        return;
    }
    std::unique_ptr<QWidget> window
        = SdPlaybackWindowRegistry::shared().make(QStringLiteral("SdPlaybackController"), device, handle);
    if (!window) {
        // No window took the handle: it is logged out.
        const std::shared_ptr<const CDevice> copy = device->copy();
        // The logout is a synchronous call, so it goes to a global queue and does not hold up the
        // interface.
        DispatchQueue::global().async(
            [copy, handle] { DispatchCenter::logoutDeviceSync(copy.get(), handle); });
        return;
    }
    // The window keeps itself until it closes, then logs its handle out and deletes itself.
    QWidget* shown = window.release();
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// ---------------------------------------------------------------------------------------------------
// Grid controls

void VideoMonitoringController::turnPage(int tag)
{
    // Tag 0 goes one page up and tag 1 one page down; other values do nothing.
    if (tag == 0)
        multyVideoViewsManager().pageUp();
    else if (tag == 1)
        multyVideoViewsManager().pageDown();
}

void VideoMonitoringController::toggleFullScreenMode() { multyVideoViewsManager().toggleFullScreenMode(); }

void VideoMonitoringController::closeAll() { stopPreviewAll(); }

// The tag is the page size itself, for example 49, as buildGridControls passes it from
// validPageSize.
void VideoMonitoringController::togglePageSize(int tag) { multyVideoViewsManager().setPageSize(tag); }

void VideoMonitoringController::pagePolling(int state)
{
    // State 1 starts the page timer and 0 stops it. The interval is read at the start, so a
    // changed setting takes effect when page polling is next switched on. The callback uses the
    // controller directly, so the timer must not run on after the controller is destroyed.
    if (state == 1) {
        m_pagePollingTimer
            = LiveViewTimer::scheduledTimer(LiveViewTimer::intervalOfSeconds(pagePollingInterval()),
                [this](LiveViewTimer& timer) { pagePollingAction(timer); });
    } else if (state == 0) {
        if (m_pagePollingTimer)
            m_pagePollingTimer->invalidate();
        m_pagePollingTimer.reset();
    }
}

void VideoMonitoringController::togglePTZ()
{
    m_collapsed = !m_collapsed;
    // The flag and the panel's visibility change before the layout, because layoutSplitView reads
    // the flag to decide whether the panel gets any height.
    m_ptzPanel->setVisible(!m_collapsed);
    layoutSplitView();
}

void VideoMonitoringController::buildGridControls(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("gridControls"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    // Creates a button in the bar, which becomes its owner, and returns it so that callers can
    // keep a pointer. The buttons appear from left to right in the order of these calls.
    const auto button = [&](const QString& name, const QString& text, std::function<void()> action) {
        auto* made = new QPushButton(text, bar);
        made->setObjectName(name);
        connect(made, &QPushButton::clicked, this, std::move(action));
        layout->addWidget(made);
        return made;
    };
    button(QStringLiteral("pageUp"), QStringLiteral("\u25C0"), [this] { turnPage(0); });
    button(QStringLiteral("pageDown"), QStringLiteral("\u25B6"), [this] { turnPage(1); });
    for (const int size : MultyVideoViewsManager::validPageSize()) {
        QPushButton* made = button(QStringLiteral("pageSize%1").arg(size), QString::number(size),
            [this, size] { togglePageSize(size); });
        // The buttons for 49 and 64 cells are also kept in members; neither is set if
        // validPageSize does not list its size.
        if (size == 49)
            m_channel49 = made;
        if (size == 64)
            m_channel64 = made;
    }
    layout->addStretch(1);
    // Qt flips a checkable button before it emits clicked, so isChecked gives the new state: the
    // first click passes 1 and starts page polling, the next passes 0. The lambda reads the member
    // at click time, when it has long been assigned.
    m_pagePollingButton = button(QStringLiteral("pagePolling"),
        KOVLocalizedString(QStringLiteral("VideoMonitoring_PagePolling")),
        [this] { pagePolling(m_pagePollingButton->isChecked() ? 1 : 0); });
    m_pagePollingButton->setCheckable(true);
    button(QStringLiteral("fullScreen"), KOVLocalizedString(QStringLiteral("VideoMonitoring_FullScreen")),
        [this] { toggleFullScreenMode(); });
    button(QStringLiteral("closeAll"), KOVLocalizedString(QStringLiteral("VideoMonitoring_CloseAll")),
        [this] { closeAll(); });
    button(QStringLiteral("ptzToggle"), KOVLocalizedString(QStringLiteral("VideoMonitoring_PTZ")),
        [this] { togglePTZ(); });
    // The parent must already have a layout when this method is called, because the bar is added
    // to it without a test.
    parent->layout()->addWidget(bar);
}

// ---------------------------------------------------------------------------------------------------
// Split view

int VideoMonitoringController::positionOfDividerAtIndex(int index) const
{
    // The splitter has a single divider of interest, index 0; other indexes give 0.
    if (index != 0)
        return 0;
    // The list gets what the panel and the handle leave over. If kHeight were 200, a splitter 600
    // high with a handle of 4 would put the divider at 396, while a height of 150 would give a
    // negative value and is held at 0.
    return std::max(0, m_splitview->height() - PTZPanelView::kHeight - m_splitview->handleWidth());
}

void VideoMonitoringController::layoutSplitView()
{
    if (m_collapsed) {
        // With the panel collapsed, the list takes the full height.
        m_splitview->setSizes({ m_splitview->height(), 0 });
        return;
    }
    const int list = positionOfDividerAtIndex(0);
    // The panel keeps its fixed height and the list takes up any change in size. In a splitter too
    // low for both, the sizes no longer add up to its height and QSplitter shares out the
    // difference itself.
    m_splitview->setSizes({ list, PTZPanelView::kHeight });
}

// ---------------------------------------------------------------------------------------------------
// Lock check

bool VideoMonitoringController::refuseClickWhileLocked()
{
    AppDelegate* app = AppDelegate::shared();
    // Without an application object nothing counts as locked. True means the click was refused and
    // the alert shown, and eventFilter then swallows the event.
    if (!app || !app->isAppLocked())
        return false;
    SharedAlert& alert = app->alert();
    alert.setMessageText(QStringLiteral("应用程序已经上锁"));
    alert.setInformativeText(QStringLiteral("请先解锁"));
    alert.beginSheetModalForWindow(app->window());
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Grid delegate

void VideoMonitoringController::selectionDidChange(const Notification& notification)
{
    (void)notification;
    const int viewId = multyVideoViewsManager().selectedViewId();
    // With no cell selected, the tree's selection and the PTZ controls stay as they are.
    if (viewId < 0)
        return;
    // The old tree selection goes first, then the nodes are matched to the selected cell. The PTZ
    // controls are updated last so that they follow the new selection.
    m_outlineView->clearSelection();
    syncSelectedStateWithViewId(viewId, outlineViewContents());
    updatePtzUI();
}

void VideoMonitoringController::didExitFullScreenMode(QObject* object)
{
    (void)object;
    setupMultyVideoViewsManager();
}

// ---------------------------------------------------------------------------------------------------
// Drags between cells

std::unique_ptr<QMimeData> VideoMonitoringController::dragViewDraggingItemsAtPoint(
    DragView* view, const QPoint& screenPoint)
{
    (void)view;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    const int viewId = grid.viewIdForPoint(screenPoint);
    // A point outside the cells or on an empty one yields null, so there is nothing to drag.
    // Otherwise the data carries the object's name as text and the view id, for example "3" for
    // view 3.
    const auto object = viewId < 0 ? nullptr : grid.objOfView(viewId);
    if (!object)
        return nullptr;
    auto items = std::make_unique<QMimeData>();
    items->setText(object->name);
    items->setData(kCellDragFormat, QByteArray::number(viewId));
    return items;
}

void VideoMonitoringController::dragViewDraggingSessionWillBeginAtPoint(
    DragView* view, QDrag* drag, const QPoint& screenPoint)
{
    (void)view;
    // Nothing of an earlier drag is left for this one to move.
    m_draggedNode.reset();
    // With -1 here, dragViewDraggingSessionEndedAtPointOperation moves nothing if this drag turns
    // out to have no object under it.
    m_draggedViewId = -1;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    const int viewId = grid.viewIdForPoint(screenPoint);
    const auto object = viewId < 0 ? nullptr : findPreviewObj(viewId, outlineViewContents());
    if (!object)
        return;
    m_draggedNode = object;
    m_draggedViewId = viewId;
    if (drag) {
        // The tree's icon of the kind, at the tree's icon size, just below and right of the pointer.
        const QString icon = std::dynamic_pointer_cast<Channel>(object) ? QStringLiteral("ChannelConnected")
                                                                        : QStringLiteral("PatrolGroup");
        drag->setPixmap(KOVImages::imageNamed(icon).scaled(
            m_outlineView->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        drag->setHotSpot(QPoint(-5, -5));
    }
}

Qt::DropAction VideoMonitoringController::dragViewValidateDrop(DragView* view, QDragMoveEvent* event)
{
    if (!view || !event || !event->mimeData())
        return Qt::IgnoreAction;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    // The event's position is relative to the view, while the grid looks cells up by screen point.
    const int viewId = grid.viewIdForPoint(view->mapToGlobal(event->position().toPoint()));
    if (viewId < 0)
        return Qt::IgnoreAction;
    if (!event->mimeData()->hasFormat(kCellDragFormat))
        // From the tree: only onto a free cell.
        return grid.isFreeView(viewId) ? Qt::CopyAction : Qt::IgnoreAction;
    // A dragged cell must still be playing, that is, have an entry in m_preViewMap, and must not
    // be over its own cell. An occupied target is accepted, unlike for a drag from the tree,
    // because the two cells then change places.
    const QString key = identifierOfPreviewItem(m_draggedNode);
    const auto state = key.isEmpty() ? nullptr : m_preViewMap.value(key);
    return state && state->viewId != viewId ? Qt::CopyAction : Qt::IgnoreAction;
}

void VideoMonitoringController::dragViewDraggingSessionEndedAtPointOperation(
    DragView* view, QDrag* drag, const QPoint& screenPoint, Qt::DropAction operation)
{
    (void)view, (void)drag;
    if (operation != Qt::CopyAction)
        return;
    const int endViewId = multyVideoViewsManager().viewIdForPoint(screenPoint);
    // Nothing moves if the drop missed the cells, came back to its start or did not begin in a
    // cell.
    if (endViewId < 0 || endViewId == m_draggedViewId || m_draggedViewId < 0)
        return;
    // Both objects are looked up before the first move, because that move changes what the target
    // cell shows. Example: cell 2 shows A and cell 5 shows B; A goes to 5, then B to 2. If cell 5
    // was empty, only A moves.
    const auto startObject = findPreviewObj(m_draggedViewId, outlineViewContents());
    const auto endObject = findPreviewObj(endViewId, outlineViewContents());
    if (!startObject)
        return;
    const int startViewId = m_draggedViewId;
    performPreviewViewId(startObject, endViewId);
    if (endObject)
        performPreviewViewId(endObject, startViewId);
}

bool VideoMonitoringController::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the splitter handles its resize, but height already gives the new
    // value. Returning false lets the splitter see the event as well.
    if (watched == m_splitview && event->type() == QEvent::Resize) {
        layoutSplitView();
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && m_view) {
        auto* target = static_cast<QWidget*>(watched);
        // The position test comes first, so the lock alert appears only for presses inside this
        // view. isAncestorOf does not reach into other windows, so sheets and menus stay usable.
        // Returning true keeps the press from the widget.
        if ((target == m_view || m_view->isAncestorOf(target)) && refuseClickWhileLocked())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
