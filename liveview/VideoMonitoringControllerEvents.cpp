// Keeping the tree and the previews in step with the devices and the database:
// online tests, the gateway's notices, database changes, removing devices, the
// stream-type setting and a cell's close button.

#include "liveview/VideoMonitoringController.h"

#include "liveview/ChannelState.h"
#include "liveview/DeviceState.h"
#include "liveview/LiveViewEnvironment.h"
#include "liveview/LiveViewNotifications.h"
#include "liveview/LiveViewTimer.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/PollingState.h"
#include "liveview/VideoViewController.h"
#include "liveview/VideoViewToolbarCommand.h"

#include "admin/AdminDialogs.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/DatabaseOperation.h"
#include "core/model/Group.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/widgets/KOVTabView.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QComboBox>
#include <QWidget>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// The text of a fixed field: up to its NUL, never past the field.
QString fieldText(const char* field, size_t size)
{
    // The search stops at the field's size, so a field filled to its last byte without a NUL is
    // taken whole. A 32-byte field holding "ab" and a NUL gives a length of 2.
    const void* end = std::memchr(field, '\0', size);
    const size_t length = end ? size_t(static_cast<const char*>(end) - field) : size;
    return QString::fromLatin1(field, qsizetype(length));
}

// The channel id a state-map key names after "_C"; false for keys of groups and devices.
bool channelPartOf(const QString& key, QStringView* part)
{
    // The key is split at its first "_C", so one ending in "_C27" gives "27". The part is a view
    // into the key's own characters and is valid only as long as that string lives.
    const int at = key.indexOf(QStringLiteral("_C"));
    if (at < 0)
        return false;
    *part = QStringView(key).mid(at + 2);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Online tests

void VideoMonitoringController::onlineTestingAction(LiveViewTimer& timer)
{
    (void)timer;
    walkThroughTree(
        outlineViewContents(), [this](const std::shared_ptr<TreeNode>& item) { testOnlineWithItem(item); });
    // The interval grows before the next run is scheduled. One that equals the limit is still
    // doubled once, so it can end above kScanDoublingLimit, and from then on it stays as it is.
    if (m_scanInterver <= kScanDoublingLimit)
        m_scanInterver *= 2;
    // Each run schedules its successor; the tests go on only because this line is reached at the
    // end of every pass.
    m_onLineTestTimer = LiveViewTimer::scheduledTimer(LiveViewTimer::intervalOfSeconds(m_scanInterver),
        [this](LiveViewTimer& t) { onlineTestingAction(t); });
}

// ---------------------------------------------------------------------------------------------------
// The gateway's notices (posted on the device queues)

void VideoMonitoringController::handleDispatchCenterNotification(const Notification& notification)
{
    using namespace GatewayNotifications;
    const QVariantMap& info = notification.userInfo;
    // The notice arrives on a device queue while the tree, the state maps and the widgets are used
    // on the main thread. Each branch therefore copies its plain values out of the notice first
    // and checks this guarded pointer only after the hop, when the controller may already be gone.
    QPointer<VideoMonitoringController> self(this);
    if (notification.name == kConnectionStateDidChange) {
        const int deviceId = info.value(kDeviceId, -1).toInt();
        const int logicId = info.value(kChannelId, -1).toInt();
        const bool connected = info.value(kConnectionState).toInt() != 0;
        DispatchQueue::main().async([self, deviceId, logicId, connected] {
            if (!self)
                return;
            // The gateway names a channel by its device and its number on that device, while the
            // state keys use the database's channel id. A pair the database doesn't know comes
            // back negative and is dropped.
            const int channelId
                = KOVDatabase::sharedKOVDatabase().fetchChannelIdWithDeviceId(deviceId, logicId);
            if (channelId >= 0)
                self->onConnectionStateChanged(connected, channelId);
        });
    } else if (notification.name == kDeviceOnlineStateDidChange) {
        const int deviceId = info.value(kDeviceId, -1).toInt();
        const bool online = info.value(kDeviceState).toBool();
        DispatchQueue::main().async([self, deviceId, online] {
            if (self)
                self->onDeviceOnlineChanged(deviceId, online);
        });
    } else if (notification.name == kCruiseMapDidChange) {
        const long long deviceId = info.value(kDeviceId, -1).toLongLong();
        const QByteArray record = info.value(kCuriseMap).toByteArray();
        DispatchQueue::main().async([self, deviceId, record] {
            if (self)
                self->onCruiseMapChanged(deviceId, record);
        });
    } else if (notification.name == kDeviceReload) {
        const int deviceId = info.value(kDeviceId, -1).toInt();
        const bool reset = info.value(kReset).toBool();
        DispatchQueue::main().async([self, deviceId, reset] {
            if (self)
                self->onDeviceReload(deviceId, reset);
        });
    }
}

// Applies a channel's new connection state to each place the channel has a state for, since the
// same channel id can end several keys of m_preViewMap. The cells of the states marked for
// automatic play are then started again.
void VideoMonitoringController::onConnectionStateChanged(bool connected, int channelId)
{
    if (channelId < 0)
        return;
    const auto channel = findChannel(channelId, outlineViewContents());
    if (!channel)
        return;
    const QString id = QString::number(channelId);
    // The keys are a copy, so the loop isn't disturbed if the preview calls below change the map.
    // It also keeps the strings alive that the channel parts point into.
    const QStringList keys = m_preViewMap.keys();
    for (const QString& key : keys) {
        QStringView part;
        // The whole id is compared, so channel 2 doesn't match a key ending in "_C27".
        if (!channelPartOf(key, &part) || part != id)
            continue;
        const auto state = channelState(key);
        if (!state)
            continue;
        state->setOnline(connected);
        // The online flag is set on every matching state, but only automatic ones go on to the
        // preview calls.
        if (!state->isAutoPlay())
            continue;
        long long groupId = -1;
        getGId(&groupId, key);
        // A state already playing is previewed again in its cell under the group its key names,
        // with -1 as the group's starting value. One that isn't playing takes the path for a first
        // start.
        if (state->isPlay())
            performPreviewWithViewIdGroupId(channel, state->viewId, groupId);
        else
            performBeginPreview(channel, state->viewId);
    }
    redrawRowOf(channel.get());
}

void VideoMonitoringController::onDeviceOnlineChanged(int deviceId, bool online)
{
    const auto device = findDevice(deviceId, outlineViewContents());
    if (!device)
        return;
    if (const auto state = deviceState(deviceId))
        state->online = online;
    redrawRowOf(device.get());
}

// Refills the cruise-map list from a record the device sent. The list belongs to the selected
// cell, so a record from another device than that cell's is ignored, as is one that comes while
// the cell shows no channel.
void VideoMonitoringController::onCruiseMapChanged(long long deviceId, const QByteArray& record)
{
    // Outside input: a record shorter than its layout is passed over.
    if (record.size() < qsizetype(sizeof(CruiseMapChange)))
        return;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    const auto channel
        = std::dynamic_pointer_cast<Channel>(findPreviewObj(grid.selectedViewId(), outlineViewContents()));
    const auto device = channel ? channel->device.lock() : nullptr;
    if (!device || device->uniqueId != deviceId)
        return;
    // The record is copied into a real structure because the byte array promises no alignment for
    // it.
    CruiseMapChange change {};
    std::memcpy(&change, record.constData(), sizeof change);
    // The count comes from the device in little-endian order and is forced into range before it
    // bounds the loop: -5 becomes 0 and gives an empty list, and anything above TVX_CRUISE_MAP_MAX
    // becomes that maximum.
    const int count = std::clamp(int(qFromLittleEndian<qint32>(&change.count)), 0, TVX_CRUISE_MAP_MAX);
    QComboBox* list = cruiseMapListBtn();
    list->clear();
    for (int i = 0; i < count; ++i)
        list->addItem(fieldText(change.mapName[i], sizeof change.mapName[i]));
}

// On a reset the previews of the device's channels are stopped before the change is posted, so
// that they end while the present tree still holds those channels. The update is posted without a
// reset too, and even when the device isn't in the tree.
void VideoMonitoringController::onDeviceReload(int deviceId, bool reset)
{
    const auto device = findDevice(deviceId, outlineViewContents());
    if (device && reset) {
        const QList<std::shared_ptr<TreeNode>> channels = device->children;
        for (const auto& child : channels)
            performStopPreview(std::dynamic_pointer_cast<Channel>(child));
    }
    postDatabaseChanged(DatabaseOperationDeviceUpdated, device);
}

// ---------------------------------------------------------------------------------------------------
// Database changes

void VideoMonitoringController::postDatabaseChanged(int operation, const std::shared_ptr<CDevice>& device)
{
    QVariantMap info { { kDatabaseOperationKey, QVariant::fromValue(uint(operation)) } };
    // A null device is left out of the notice. The handler then reads an empty pointer for the
    // missing key, which its added and removed cases check for.
    if (device)
        info.insert(kDatabaseDeviceKey, QVariant::fromValue(device));
    NotificationCenter::defaultCenter().post(kDatabaseChangedNotification, this, info);
}

void VideoMonitoringController::handleDatabaseChanged(const Notification& notification)
{
    const uint operation = notification.userInfo.value(kDatabaseOperationKey).toUInt();
    const auto device = notification.userInfo.value(kDatabaseDeviceKey).value<std::shared_ptr<CDevice>>();
    switch (operation) {
    case DatabaseOperationAllDevicesRemoved:
        // The cells are stopped while the states still exist; the maps are cleared next, and the
        // tree is read again last.
        multyVideoViewsManager().stopAcceptAll();
        m_deviceMap.clear();
        m_preViewMap.clear();
        refetch();
        break;
    case DatabaseOperationDeviceAdded: {
        if (!device)
            break;
        // The new channels get their states before the tree is refreshed. With autoPlay set, a
        // later connection notice for such a channel can start its preview in
        // onConnectionStateChanged.
        for (const auto& child : device->children) {
            auto state = std::make_shared<ChannelState>();
            state->autoPlay = true;
            m_preViewMap.insert(ownKey(child->uniqueId), state);
        }
        refetch();
        // The device is looked up again by id so that the test works on the item of the refreshed
        // tree and not on the object the notice carried.
        testOnlineWithItem(findDevice(device->uniqueId, outlineViewContents()));
        break;
    }
    case DatabaseOperationDeviceRemoved: {
        if (!device)
            break;
        m_deviceMap.remove(deviceKey(device->uniqueId));
        // Cells are found through the channels' own states; a viewId below 0 means there is no
        // cell to empty. This uses the children of the posted device, because the refreshed tree
        // may no longer contain them.
        for (const auto& child : device->children)
            if (const auto state = channelState(ownKey(child->uniqueId)); state && state->viewId >= 0)
                multyVideoViewsManager().setViewGroupChannel(state->viewId, nullptr, nullptr);
        refetch();
        break;
    }
    case DatabaseOperationDeviceUpdated:
        refetch();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Removing devices

void VideoMonitoringController::showPersistenceAlert(const QString& message)
{
    AdminDialogs::Alert alert;
    alert.message = message;
    alert.informative = KOVLocalizedString(QStringLiteral("VideoMonitoring_persistenterror"));
    alert.style = AdminDialogs::Style::Warning;
    AdminDialogs::shared().alert(m_view ? m_view->window() : nullptr, alert);
}

void VideoMonitoringController::removeAllDevice()
{
    KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
    // The devices are fetched before the deletion, since the database can't list them afterwards
    // and each still has to be logged out.
    const QList<std::shared_ptr<CDevice>> devices = database.fetchDevices();
    // When the deletion fails, nothing is logged out and no change is posted, so the tree and the
    // connections stay as they were.
    if (!database.removeAllDevicesAndGroups()) {
        showPersistenceAlert(KOVLocalizedString(QStringLiteral("VideoMonitoring_Removealldevices_Failed")));
        return;
    }
    for (const auto& device : devices)
        m_env.gateway().logoutDeviceNeedReset(device.get(), true);
    postDatabaseChanged(DatabaseOperationAllDevicesRemoved, nullptr);
}

void VideoMonitoringController::removeDevice(const std::shared_ptr<CDevice>& device)
{
    if (!device)
        return;
    // The database goes first here as well: only a device that was really deleted is logged out
    // and announced. The shared pointer keeps the object usable for both steps.
    if (!KOVDatabase::sharedKOVDatabase().deleteDevice(*device)) {
        showPersistenceAlert(KOVLocalizedString(QStringLiteral("VideoMonitoring_Removedevice_Failed")));
        return;
    }
    m_env.gateway().logoutDeviceNeedReset(device.get(), true);
    postDatabaseChanged(DatabaseOperationDeviceRemoved, device);
}

// ---------------------------------------------------------------------------------------------------
// Settings and cells

void VideoMonitoringController::handleBasicSettingDidChangeNotification(const Notification& notification)
{
    if (notification.name != kBasicSettingDidChangeNotification)
        return;
    multyVideoViewsManager().setWndStreamTypeOption(KOVBasicSetting(m_env.settingsPath()).wndStreamType());
}

void VideoMonitoringController::wndStreamTypeDidChange(const Notification& notification)
{
    // Only the controller's own grid counts; another grid's notice could carry the same cell
    // number.
    if (notification.object != m_multyVideoViewsManager.get())
        return;
    // A notice without a cell number reads as -1 and is ignored. Otherwise the item shown in that
    // cell is previewed again there, under the changed stream type.
    const int viewId = notification.userInfo.value(LiveViewNotifications::kPort, -1).toInt();
    if (viewId < 0)
        return;
    if (const auto item = findPreviewObj(viewId, outlineViewContents()))
        performPreviewViewId(item, viewId);
}

// Finds what a cell is showing, first in the tree and then through the cell's own content. It
// gives null when neither leads to an item that is playing there.
std::shared_ptr<TreeNode> VideoMonitoringController::previewObjOfCell(int viewId)
{
    if (auto item = findPreviewObj(viewId, outlineViewContents()))
        return item;
    // Shown by an item that left the tree (a disabled recorder channel): its state is found by the
    // cell's content, so that its streams can go back.
    const auto shown = multyVideoViewsManager().objOfView(viewId);
    const QString key = identifierOfPreviewItem(shown);
    const auto state = key.isEmpty() ? nullptr : m_preViewMap.value(key);
    // The state must be playing in this very cell. If the content's state says cell 3 while cell 1
    // was asked for, the result is null, so stopping cell 1 can't end the stream in cell 3.
    return state && state->isPlay() && state->viewId == viewId ? shown : nullptr;
}

void VideoMonitoringController::handleVideoViewToolbarBtnStateChange(const Notification& notification)
{
    using namespace LiveViewNotifications;
    if (notification.userInfo.value(kVideoViewToolbarCommand).toUInt() != VideoViewToolbarCommandClose)
        return;
    // Only this tab's cells: the playback screens' cells close their own channels.
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    for (int viewId = 0; viewId < grid.cellCount(); ++viewId) {
        // The sender is recognised by its address, and the search ends at the first match. A cell
        // of another grid matches none and nothing is stopped.
        if (grid.cell(viewId) == notification.object) {
            performStop(previewObjOfCell(grid.cell(viewId)->viewId()));
            return;
        }
    }
}
