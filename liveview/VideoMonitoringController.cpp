/*
 * Builds the live-view tab and keeps its device tree, its state maps and its grid of cells in
 * step. The tree is read from the database on first use, and building it also fills the maps,
 * whose string keys tie a tree item to its playing state and its cell. Lookups, row selection,
 * drags and the restore then go from item to key to state. Set-up order matters: widgets, then
 * handlers, then grid and tree, and last the restore, which only fills states that exist already.
 * Teardown cuts off the callers first and destroys the grid and the view after them.
 */
#include "liveview/VideoMonitoringController.h"

#include "liveview/ChannelState.h"
#include "liveview/DeviceOutlineView.h"
#include "liveview/DeviceState.h"
#include "liveview/DeviceTreeModel.h"
#include "liveview/LiveViewEnvironment.h"
#include "liveview/LiveViewNotifications.h"
#include "liveview/LiveViewTimer.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/PTZListReader.h"
#include "liveview/PTZPanelView.h"
#include "liveview/PollingState.h"
#include "liveview/VideoViewController.h"
#include "liveview/VideoViewType.h"
#include "liveview/YRSplitView.h"

#include "admin/GroupEditorSheet.h"
#include "core/app/AppDelegate.h"
#include "core/db/KOVDatabase.h"
#include "core/model/BasicSettingOptions.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/model/Poll.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/widgets/KOVTabView.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayNotifications.h"
#include "libplay/AudioGrabber/AudioGrabber.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <cstdio>
#include <map>

namespace {

constexpr int kTreeWidth = 240;
constexpr int kIconSide = 16;

// The first node of the kind with the id, depth first; a match is not searched further.
template <typename Node> std::shared_ptr<Node> findNodeWithId(int id, const std::shared_ptr<TreeNode>& node)
{
    if (!node)
        return nullptr;
    // Type and id must both match, because ids are compared within one type only: a search for
    // channel 5 passes over a device 5 and goes on into its children.
    if (auto match = std::dynamic_pointer_cast<Node>(node); match && match->uniqueId == id)
        return match;
    for (const auto& child : node->children)
        if (auto found = findNodeWithId<Node>(id, child))
            return found;
    return nullptr;
}

} // namespace

const QString VideoMonitoringController::kPreviewMapKey = QStringLiteral("previewMap");
const QString VideoMonitoringController::kDatabaseChangedNotification
    = QStringLiteral("database changed notification");
const QString VideoMonitoringController::kDatabaseOperationKey
    = QStringLiteral("notification key database operation");
const QString VideoMonitoringController::kDatabaseDeviceKey = QStringLiteral("notification key device");
const QString VideoMonitoringController::kBasicSettingDidChangeNotification
    = QStringLiteral("basic setting did change notification");

VideoMonitoringController::VideoMonitoringController(QObject* parent)
    : QObject(parent)
    , m_env(LiveViewEnvironment::current())
{
    // The widgets come first, since the later steps fill them. The event filter sits on the whole
    // application, so clicks on any widget pass through eventFilter(), which can refuse them while
    // the application is locked.
    buildView();
    awakeFromNib();
    qApp->installEventFilter(this);
    // viewDidLoad
    onViewLoad();
    hidePartOfChannles();
}

VideoMonitoringController::~VideoMonitoringController()
{
    std::fprintf(stderr, "Running in %s,'%s'\n", "VideoMonitoringController", "dealloc");
    // The handlers capture this, so they are unregistered before anything they could reach is torn
    // down.
    m_observers.clear();
    // The PTZ commands still queued reach their devices; their answers are dropped.
    m_ptzQueue.reset();
    m_cruiseVC.reset();
    m_finishedCruiseVC.reset();
    m_groupSheet.reset();
    m_endedGroupSheet.reset();
    qApp->removeEventFilter(this);
    // The gateway was given plain pointers to this object and to the grid, so both are withdrawn
    // while the objects still exist. The member is tested directly because
    // multyVideoViewsManager() would build a grid just to remove it.
    m_env.gateway().removeObserver(this);
    if (m_multyVideoViewsManager)
        m_env.gateway().removeObserver(m_multyVideoViewsManager.get());
    // No microphone buffer reaches a cell from here on.
    m_audioGrabber.reset();
    // The polling steps, online tests and page polling end with their states and timers.
    m_preViewMap.clear();
    m_onLineTestTimer.reset();
    m_pagePollingTimer.reset();
    // The model is a child of this object and reads its tree from it, so it lives on until the
    // QObject base goes. The tree view lets go of it here, so that no repaint asks for rows during
    // the rest of the teardown.
    if (m_outlineView)
        m_outlineView->setModel(nullptr);
    // The grid first: it stops its ports, then its view leaves the tab's view.
    m_multyVideoViewsManager.reset();
    if (m_view)
        m_view->setDelegate(nullptr);
    delete m_view.data();
}

// ---------------------------------------------------------------------------------------------------
// Set-up

void VideoMonitoringController::buildView()
{
    m_view = new KOVTabView;
    m_view->setObjectName(QStringLiteral("VideoMonitoringController"));
    m_view->setDelegate(this);

    auto* split = new QSplitter(Qt::Horizontal, m_view);
    split->setChildrenCollapsible(false);
    m_splitview = new QSplitter(Qt::Vertical, split);
    m_splitview->setObjectName(QStringLiteral("ptz and device list split view"));

    m_treeModel = new DeviceTreeModel(*this, this);
    m_outlineView = new DeviceOutlineView(m_splitview);
    m_outlineView->setObjectName(QStringLiteral("outlineView"));
    m_outlineView->setHeaderHidden(true);
    m_outlineView->setIconSize(QSize(kIconSide, kIconSide));
    m_outlineView->setUniformRowHeights(true);
    m_outlineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outlineView->setModel(m_treeModel);

    // The PTZ side of the split view, kept at its height below the device list.
    m_ptzPanel = new PTZPanelView(m_splitview);
    m_splitview->addWidget(m_outlineView);
    m_splitview->addWidget(m_ptzPanel);
    m_splitview->setStretchFactor(0, 1);
    m_splitview->installEventFilter(this);
    connect(m_splitview, &QSplitter::splitterMoved, this, [this] { layoutSplitView(); });

    // The grid's place with the grid controls below it.
    auto* gridSide = new QWidget(split);
    auto* gridLayout = new QVBoxLayout(gridSide);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    m_placeHolder1 = new QWidget(gridSide);
    m_placeHolder1->setObjectName(QStringLiteral("placeHolder1"));
    gridLayout->addWidget(m_placeHolder1, 1);
    buildGridControls(gridSide);
    split->addWidget(m_splitview);
    split->addWidget(gridSide);
    // Only the grid side has a stretch factor, so a wider window gives its extra width to the grid
    // and not to the tree. The starting sizes are 240 and 960, one part to four.
    split->setStretchFactor(1, 1);
    split->setSizes({ kTreeWidth, 4 * kTreeWidth });

    auto* layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(m_outlineView, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex& index) { doubleClick(m_treeModel->nodeOfIndex(index)); });
    // The selection mode allows a single row, so the first index stands for the whole drag; an
    // empty list begins a drag with no node.
    m_outlineView->draggingSessionWillBegin = [this](const QModelIndexList& rows) {
        outlineViewDraggingSessionWillBegin(
            rows.isEmpty() ? nullptr : m_treeModel->nodeOfIndex(rows.first()));
    };
    m_outlineView->draggingSessionEnded = [this](const QPoint& point, Qt::DropAction operation) {
        outlineViewDraggingSessionEnded(point, operation);
    };
}

void VideoMonitoringController::awakeFromNib()
{
    // A second call must not register again, as each notification would then run its handler
    // twice. The registrations stay in m_observers until the destructor clears them.
    if (m_awoken)
        return;
    m_awoken = true;
    using namespace GatewayNotifications;
    const auto observe
        = [this](const QString& name, void (VideoMonitoringController::*handler)(const Notification&)) {
              m_observers.emplace_back(
                  name, nullptr, [this, handler](const Notification& n) { (this->*handler)(n); });
          };
    observe(LiveViewNotifications::kVideoViewToolbarButtonStateChange,
        &VideoMonitoringController::handleVideoViewToolbarBtnStateChange);
    observe(kDatabaseChangedNotification, &VideoMonitoringController::handleDatabaseChanged);
    for (const QString& name :
        { kConnectionStateDidChange, kDeviceOnlineStateDidChange, kCruiseMapDidChange, kDeviceReload })
        observe(name, &VideoMonitoringController::handleDispatchCenterNotification);
    observe(kBasicSettingDidChangeNotification,
        &VideoMonitoringController::handleBasicSettingDidChangeNotification);
    m_env.gateway().addObserver(this);
}

// The order is needed. setupLayout() may restore an archive, and unArchive() only goes through
// states already in m_preViewMap, so the tree that creates them has to be built before it. The
// grid must be in place as well, since restored items go back into its cells.
void VideoMonitoringController::onViewLoad()
{
    setupSplitView();
    setupMultyVideoViewsManager();
    buildMenus();
    setupPTZ();
    // The first expansion builds the tree and the state maps.
    m_outlineView->expandAll();
    setupLayout();
    // The first online test of every device, after any restore.
    onLineTestTimer().fire();
}

void VideoMonitoringController::setupSplitView()
{
    // The device list cannot be dragged shut, while the PTZ pane below it can.
    m_splitview->setCollapsible(0, false);
    m_splitview->setCollapsible(1, true);
}

void VideoMonitoringController::setupMultyVideoViewsManager()
{
    QWidget* gridView = multyVideoViewsManager().view();
    if (!m_placeHolder1->layout()) {
        auto* layout = new QVBoxLayout(m_placeHolder1);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Back from full screen the view comes home; one already in place stays as it is.
    if (m_placeHolder1->layout()->indexOf(gridView) < 0) {
        gridView->setParent(m_placeHolder1);
        m_placeHolder1->layout()->addWidget(gridView);
    }
    // setParent() hides a widget, so a view that was just moved back needs an explicit show.
    gridView->show();
}

void VideoMonitoringController::setupLayout()
{
    const KOVBasicSetting setting(m_env.settingsPath());
    // The stream type is set before the restore, so that previews coming back already find the
    // saved choice in the grid.
    multyVideoViewsManager().setWndStreamTypeOption(setting.wndStreamType());
    if (setting.options() & BasicSettingOptionSaveLayout)
        unArchive();
}

void VideoMonitoringController::hidePartOfChannles()
{
    if (m_channel49)
        m_channel49->hide();
    if (m_channel64)
        m_channel64->hide();
}

QWidget* VideoMonitoringController::view() { return m_view.data(); }

void VideoMonitoringController::willTab(QObject* sender, bool* stop)
{
    (void)sender;
    // The tab change is never held up from here; a caller may also pass no flag at all.
    if (stop)
        *stop = false;
}

bool VideoMonitoringController::shouldRespondHitTestForView(KOVTabView* view)
{
    (void)view;
    // True takes an unlocked application, a logged-in user and a user group whose level is below
    // UserLevelGuest. A group that cannot be read counts as a refusal. The group is fetched on
    // each call, so a changed level applies without a new login.
    const AppDelegate* app = AppDelegate::shared();
    if (!app || app->isAppLocked())
        return false;
    const auto user = app->currentUser();
    if (!user)
        return false;
    const auto group = KOVDatabase::sharedKOVDatabase().fetchUserGroupWithUniqueId(user->groupId);
    return group && group->level < UserLevelGuest;
}

bool VideoMonitoringController::shouldEnterSingleWnd()
{
    return multyVideoViewsManager().selectedObj() != nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Members

MultyVideoViewsManager& VideoMonitoringController::multyVideoViewsManager()
{
    // Built on first access, which also starts the microphone capture, since the cells register
    // with audioGrabber(). The cells get the ids 0 to 63 in order, and these are the viewId values
    // that the states store.
    if (!m_multyVideoViewsManager) {
        auto grid = std::make_unique<MultyVideoViewsManager>();
        for (int viewId = 0; viewId < kCellCount; ++viewId) {
            auto cell = std::make_unique<VideoViewController>(viewId, VideoViewTypeLive);
            // The grabber takes the raw pointer before the move below, after which cell is empty.
            // The grid then owns the cell, so the capture has to be destroyed before the grid.
            audioGrabber().addObserver(cell.get());
            grid->addVideoViewController(std::move(cell));
        }
        grid->setPageSize(1);
        grid->view()->setDelegate(this);
        m_env.gateway().addObserver(grid.get());
        grid->setDelegate(this);
        // The member is set last. Code run earlier in this block must not call
        // multyVideoViewsManager(), because it would find the member still null and build a second
        // grid.
        m_multyVideoViewsManager = std::move(grid);
    }
    return *m_multyVideoViewsManager;
}

AudioGrabber& VideoMonitoringController::audioGrabber()
{
    if (!m_audioGrabber) {
        m_audioGrabber = std::make_unique<AudioGrabber>();
        m_audioGrabber->start();
    }
    return *m_audioGrabber;
}

LiveViewTimer& VideoMonitoringController::onLineTestTimer()
{
    // Scheduled on first access with the starting interval of 30 seconds. onViewLoad() fires it by
    // hand, as the first test would otherwise wait for that interval to pass.
    if (!m_onLineTestTimer) {
        m_scanInterver = kFirstScanInterval;
        m_onLineTestTimer = LiveViewTimer::scheduledTimer(LiveViewTimer::intervalOfSeconds(m_scanInterver),
            [this](LiveViewTimer& timer) { onlineTestingAction(timer); });
    }
    return *m_onLineTestTimer;
}

int VideoMonitoringController::pagePollingInterval() const
{
    return KOVBasicSetting(m_env.settingsPath()).pollTime();
}

std::shared_ptr<Group> VideoMonitoringController::outlineViewContents()
{
    // The tree is cached until refetch() drops it. Building it has a side effect: buildTree() also
    // adds the states that are missing from both maps.
    if (!m_outlineViewContents)
        m_outlineViewContents = buildTree();
    return m_outlineViewContents;
}

// ---------------------------------------------------------------------------------------------------
// State maps

QString VideoMonitoringController::ownKey(int channelId) { return memberKey(-1, channelId); }

QString VideoMonitoringController::memberKey(long long groupId, int channelId)
{
    // memberKey(7, 5) gives "G7_C5" and ownKey(5) gives "G-1_C5", so a channel's own preview and
    // its place in a polling group have separate states. A polling group's own key, "G7", has no
    // underscore and cannot clash with either in the shared map.
    return QStringLiteral("G%1_C%2").arg(groupId).arg(channelId);
}

QString VideoMonitoringController::groupKey(int groupId) { return QStringLiteral("G%1").arg(groupId); }

QString VideoMonitoringController::deviceKey(int deviceId) { return QStringLiteral("D%1").arg(deviceId); }

std::shared_ptr<ChannelState> VideoMonitoringController::channelState(const QString& key) const
{
    // Null covers two cases: no state under the key, and a state of another kind, such as a
    // PollingState under a group key.
    return std::dynamic_pointer_cast<ChannelState>(m_preViewMap.value(key));
}

std::shared_ptr<PollingState> VideoMonitoringController::pollingState(int groupId) const
{
    return std::dynamic_pointer_cast<PollingState>(m_preViewMap.value(groupKey(groupId)));
}

std::shared_ptr<DeviceState> VideoMonitoringController::deviceState(int deviceId) const
{
    return m_deviceMap.value(deviceKey(deviceId));
}

bool VideoMonitoringController::isPlaying(const std::shared_ptr<TreeNode>& item) const
{
    // Only items with a key of their own can be playing here; a device or a device group gives an
    // empty key and so the answer false.
    const QString key = identifierOfPreviewItem(item);
    const auto state = key.isEmpty() ? nullptr : m_preViewMap.value(key);
    return state && state->isPlay();
}

bool VideoMonitoringController::isDeviceOnline(int deviceId) const
{
    // An id without a state counts as offline, here and in isChannelOnline().
    const auto state = deviceState(deviceId);
    return state && state->isOnline();
}

bool VideoMonitoringController::isChannelOnline(int channelId) const
{
    const auto state = channelState(ownKey(channelId));
    return state && state->isOnline();
}

// ---------------------------------------------------------------------------------------------------
// The tree

void VideoMonitoringController::addDeviceStates(const std::shared_ptr<CDevice>& device)
{
    // A state already in a map is kept, not replaced. The tree is rebuilt after changes, and a
    // fresh state would lose the cell and the playing flag of a preview that is still running.
    const QString key = deviceKey(device->uniqueId);
    if (!m_deviceMap.contains(key))
        m_deviceMap.insert(key, std::make_shared<DeviceState>());
    for (const auto& child : device->children) {
        const QString own = ownKey(child->uniqueId);
        if (!m_preViewMap.contains(own))
            m_preViewMap.insert(own, std::make_shared<ChannelState>());
    }
}

std::shared_ptr<Group> VideoMonitoringController::buildTree()
{
    // The root is not read from the database; it is made here with the id -1 and takes the groups
    // first, then the devices that belong to no group.
    auto root = std::make_shared<Group>(
        -1, KOVLocalizedString(QStringLiteral("Video Input Device")), GroupTypeRoot, QString());
    const KOVDatabase::DeviceTree tree = KOVDatabase::sharedKOVDatabase().fetchDeviceTree();
    // States are made in the order of the per-node reads: the groups first, the root last, so a
    // member of a polling group copies the online state of a channel in a device group only.
    for (const auto& group : tree.groups) {
        root->children.append(group);
        if (group->type == GroupTypeDevice) {
            for (const auto& child : group->children)
                if (const auto device = std::dynamic_pointer_cast<CDevice>(child))
                    addDeviceStates(device);
        } else if (group->type == GroupTypePolling) {
            const QString key = groupKey(group->uniqueId);
            if (!m_preViewMap.contains(key))
                m_preViewMap.insert(key, std::make_shared<PollingState>());
            for (const auto& child : group->children) {
                const auto poll = std::dynamic_pointer_cast<Poll>(child);
                if (!poll)
                    continue;
                const QString member = memberKey(group->uniqueId, poll->channelId);
                // An existing member state survives a rebuild. If a group lists the same channel
                // twice, both entries have the same key and share this one state.
                if (m_preViewMap.contains(member))
                    continue;
                auto state = std::make_shared<ChannelState>();
                // On the first build, channel 5 of an ungrouped device has no own state yet,
                // because those devices are handled after this loop, so "G7_C5" starts offline. On
                // a rebuild the own state is already in the map and its online flag is copied.
                const auto own = channelState(ownKey(poll->channelId));
                state->setOnline(own && own->isOnline());
                m_preViewMap.insert(member, state);
            }
        }
    }
    for (const auto& device : tree.ungroupedDevices) {
        root->children.append(device);
        addDeviceStates(device);
    }
    return root;
}

void VideoMonitoringController::refetch()
{
    // The cached tree goes first, because treeRoot() hands it to the model for as long as it is
    // there and reload() would show the old contents. The states stay in their maps, so previews
    // carry over to the new tree.
    m_outlineViewContents.reset();
    m_treeModel->reload();
    m_outlineView->expandAll();
}

void VideoMonitoringController::walkThroughTree(const std::shared_ptr<TreeNode>& node,
    const std::function<void(const std::shared_ptr<TreeNode>&)>& operation)
{
    if (!node)
        return;
    operation(node);
    // A copy: the operation may change the tree it walks (a rebuild leaves this one as it was).
    const QList<std::shared_ptr<TreeNode>> children = node->children;
    for (const auto& child : children)
        walkThroughTree(child, operation);
}

std::shared_ptr<CDevice> VideoMonitoringController::findDevice(
    int deviceId, const std::shared_ptr<TreeNode>& node)
{
    return findNodeWithId<CDevice>(deviceId, node);
}

std::shared_ptr<Channel> VideoMonitoringController::findChannel(
    int channelId, const std::shared_ptr<TreeNode>& node)
{
    return findNodeWithId<Channel>(channelId, node);
}

std::shared_ptr<TreeNode> VideoMonitoringController::findPreviewObj(
    int viewId, const std::shared_ptr<TreeNode>& node) const
{
    // A state that is in no cell can hold a negative viewId, so without this check a search for -1
    // would return some item that is not on show.
    if (viewId < 0)
        return nullptr;
    std::shared_ptr<TreeNode> found;
    // The walk does not stop at a match, so the last item in pre-order wins. settleRestoredCells()
    // keeps the same one, and the two have to agree.
    walkThroughTree(node, [&](const std::shared_ptr<TreeNode>& item) {
        const QString key = identifierOfPreviewItem(item);
        const auto state = key.isEmpty() ? nullptr : m_preViewMap.value(key);
        if (state && state->viewId == viewId)
            found = item;
    });
    return found;
}

QString VideoMonitoringController::identifierOfPreviewItem(const std::shared_ptr<TreeNode>& item)
{
    // Channels and polling groups are the items with a state of their own. The rest get an empty
    // string, which callers must test before they look in the map.
    if (const auto channel = std::dynamic_pointer_cast<Channel>(item))
        return ownKey(channel->uniqueId);
    if (const auto group = std::dynamic_pointer_cast<Group>(item); group && group->type == GroupTypePolling)
        return groupKey(group->uniqueId);
    return {};
}

int VideoMonitoringController::nodeTypeOfItem(const TreeNode* item)
{
    if (!item)
        return NodeTypeNone;
    if (const auto* group = dynamic_cast<const Group*>(item)) {
        switch (group->type) {
        case GroupTypeDevice:
            return NodeTypeDeviceGroup;
        case GroupTypePolling:
            return NodeTypePollingGroup;
        case GroupTypeRoot:
            return NodeTypeRoot;
        default:
            return 0;
        }
    }
    if (dynamic_cast<const CDevice*>(item))
        return NodeTypeDevice;
    if (dynamic_cast<const Channel*>(item))
        return NodeTypeChannel;
    return 0;
}

bool VideoMonitoringController::existItems() { return !outlineViewContents()->children.isEmpty(); }

std::shared_ptr<TreeNode> VideoMonitoringController::selectedItemOfOultineView() const
{
    // A valid current row wins even if another row is selected; the selection is only asked when
    // there is no current row.
    const QModelIndex current = m_outlineView->currentIndex();
    if (current.isValid())
        return m_treeModel->nodeOfIndex(current);
    const QModelIndexList selected = m_outlineView->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : m_treeModel->nodeOfIndex(selected.first());
}

void VideoMonitoringController::syncSelectedStateWithViewId(int viewId, const std::shared_ptr<TreeNode>& node)
{
    if (viewId < 0 || !node)
        return;
    const QModelIndex index = m_treeModel->indexOfNode(node.get());
    if (!index.isValid())
        return;
    // A row inside a collapsed branch is not selected. The return also ends the descent, so
    // everything below that node is skipped too.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        if (!m_outlineView->isExpanded(up))
            return;
    const auto select = [&](const QString& key) {
        const auto state = m_preViewMap.value(key);
        // select() changes the highlighted row but leaves the current index alone. ClearAndSelect
        // means that a later match in the walk replaces an earlier one.
        if (state && state->viewId == viewId)
            m_outlineView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    };
    // An IPC device is represented by its first channel: the device's row is selected when that
    // channel is in the cell, and the walk does not go down to the channel's own row.
    if (const auto device = std::dynamic_pointer_cast<CDevice>(node);
        device && device->type == DeviceTypeIPC && !device->children.isEmpty()) {
        select(ownKey(device->children.first()->uniqueId));
        return;
    }
    if (std::dynamic_pointer_cast<Channel>(node)) {
        select(identifierOfPreviewItem(node));
        return;
    }
    if (const auto group = std::dynamic_pointer_cast<Group>(node); group && group->type == GroupTypePolling) {
        select(groupKey(group->uniqueId));
        return;
    }
    // Reached by the items with no preview of their own, such as the root, device groups and
    // devices of other types, so the search goes on among their children.
    for (const auto& child : node->children)
        syncSelectedStateWithViewId(viewId, child);
}

void VideoMonitoringController::testOnlineWithItem(const std::shared_ptr<TreeNode>& item)
{
    if (const auto device = std::dynamic_pointer_cast<CDevice>(item))
        m_env.gateway().testOnlineUseDevice(device.get());
}

bool VideoMonitoringController::getGId(long long* gid, const QString& key)
{
    // For "G7_C5" the G is at 0 and the underscore at 2, so mid(1, 1) gives 7; for "G-1_C5" the
    // underscore is at 3 and mid(1, 2) gives -1. A plain group key such as "G7" returns false and
    // leaves gid untouched.
    const int g = key.indexOf(QLatin1Char('G'));
    const int underscore = key.indexOf(QLatin1Char('_'));
    if (g < 0 || underscore < 0)
        return false;
    if (gid)
        *gid = key.mid(g + 1, underscore - g - 1).toLongLong();
    return true;
}

void VideoMonitoringController::redrawRowOf(const TreeNode* node) { m_treeModel->redrawNode(node); }

void VideoMonitoringController::doubleClick(const std::shared_ptr<TreeNode>& item)
{
    // An IPC device plays through its first channel, and one without channels leaves a null
    // target. Other items are passed on as they are. The -1 names no particular cell.
    std::shared_ptr<TreeNode> target = item;
    if (const auto device = std::dynamic_pointer_cast<CDevice>(item); device && device->type == DeviceTypeIPC)
        target = device->children.isEmpty() ? nullptr : device->children.first();
    performBeginPreviewWithItem(target, -1);
}

// ---------------------------------------------------------------------------------------------------
// Dragging from the tree

void VideoMonitoringController::outlineViewDraggingSessionWillBegin(const std::shared_ptr<TreeNode>& item)
{
    m_draggedNode = DeviceTreeModel::draggedNodeOf(item);
}

void VideoMonitoringController::outlineViewDraggingSessionEnded(
    const QPoint& screenPoint, Qt::DropAction operation)
{
    // Only a drop that was accepted as a copy counts. The point must then lie on a cell, and that
    // cell must be free, so a drop never pushes out what another cell is showing.
    if (operation != Qt::CopyAction || !m_draggedNode)
        return;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    const int viewId = grid.viewIdForPoint(screenPoint);
    if (viewId < 0 || !grid.isFreeView(viewId))
        return;
    // An item that is already playing goes to the cell through performPreviewViewId(); only one
    // that is not playing takes the path that begins a preview.
    if (isPlaying(m_draggedNode))
        performPreviewViewId(m_draggedNode, viewId);
    else
        performBeginPreviewWithItem(m_draggedNode, viewId);
}

// ---------------------------------------------------------------------------------------------------
// Archive and restore

void VideoMonitoringController::archive()
{
    multyVideoViewsManager().archive();
    QVariantMap archived;
    // Each state is stored as bytes under its map key, the same form unArchive() looks for.
    // Polling members are included, since the whole map is written and not just the items of the
    // tree.
    for (auto it = m_preViewMap.constBegin(); it != m_preViewMap.constEnd(); ++it)
        archived.insert(it.key(), it.value()->archivedData());
    UserDefaults& defaults = m_env.defaults();
    defaults.setObject(archived, kPreviewMapKey);
    defaults.synchronize();
}

void VideoMonitoringController::unArchive()
{
    multyVideoViewsManager().unArchive();
    const QVariant stored = m_env.defaults().objectForKey(kPreviewMapKey);
    // Outside input: anything but a map of archived states is passed over.
    if (stored.typeId() == QMetaType::QVariantMap) {
        const QVariantMap archived = stored.toMap();
        // The loop goes over the present states, not the archived keys. An archived entry whose
        // channel or group is gone is therefore ignored, and a state with no entry stays as it was
        // built.
        for (auto it = m_preViewMap.begin(); it != m_preViewMap.end(); ++it) {
            const QVariant bytes = archived.value(it.key());
            if (bytes.typeId() != QMetaType::QByteArray)
                continue;
            auto decoded = PreviewObjState::unarchive(bytes.toByteArray());
            // A state of the other kind than its key names is damage too.
            if (!decoded || decoded->className() != it.value()->className())
                continue;
            // Valid cells are 0 to 63. A stored 64 would point past the grid, so the state is kept
            // but taken off show.
            if (decoded->viewId < 0 || decoded->viewId >= kCellCount)
                decoded->setNotOnShow();
            // The map entry now points to a new object, so a pointer to the old state taken
            // earlier no longer follows what the map holds. This is why the restore belongs in
            // set-up, before previews run.
            it.value() = std::move(decoded);
        }
    }
    onUnArchive();
}

void VideoMonitoringController::settleRestoredCells()
{
    // The grid and findPreviewObj give a cell to the later item: the earlier one is not on show.
    std::map<int, std::shared_ptr<PreviewObjState>> holders;
    walkThroughTree(outlineViewContents(), [&](const std::shared_ptr<TreeNode>& item) {
        const QString key = identifierOfPreviewItem(item);
        const auto state = key.isEmpty() ? nullptr : m_preViewMap.value(key);
        // States that are not playing or have no cell claim nothing, so they neither take a cell
        // from another item nor lose one.
        if (!state || !state->isPlay() || state->viewId < 0)
            return;
        auto& holder = holders[state->viewId];
        // If two items both name cell 3, the first is stored as holder; when the second comes, the
        // first is taken off show and the second takes its place. The comparison with state spares
        // an item that the walk meets twice, which would otherwise lose its own cell.
        if (holder && holder != state)
            holder->setNotOnShow();
        holder = state;
    });
}

void VideoMonitoringController::onUnArchive()
{
    // Conflicts are settled before the first item is restored; otherwise two items could be put
    // into the same cell one after the other. The second walk hands over each node of the tree,
    // including those without a state.
    settleRestoredCells();
    walkThroughTree(outlineViewContents(),
        [this](const std::shared_ptr<TreeNode>& item) { performRestorePreviewWithItem(item); });
}
