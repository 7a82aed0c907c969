#pragma once

// The live-view tab: the device tree on the left, the video grid with its 64
// live cells on the right. It owns the tree, the grid, the microphone capture
// the cells talk with, the online-test and page-polling timers and the two state
// maps every cell's state is derived from:
//   preViewMap: a ChannelState per channel under "G-1_C<channel id>" (its own
//     preview), one per polling-group member under "G<group id>_C<channel id>",
//     and a PollingState per polling group under "G<group id>";
//   deviceMap: a DeviceState per device under "D<device id>".
// It starts and stops the channels' live streams through the gateway, runs the
// polling groups, follows the gateway's device notices and the database's
// changes, and keeps its preview state in the "previewMap" user default.
//
// The shell makes it by class name for tab 1, keeps it until the application
// quits and sends it archive() at quit while a user is logged in.
//
// Main thread: every member, timer and handler; the gateway's notices are read
// on the device queues and carried on here. The states are not locked.
// Reaches the gateway, the user defaults and the settings file through
// LiveViewEnvironment, the database through KOVDatabase, the shell through
// AppDelegate and alerts through AdminDialogs.

#include "liveview/DeviceTreeDataSource.h"
#include "liveview/DragViewDelegate.h"
#include "liveview/MVVMDelegate.h"
#include "liveview/NodeType.h"
#include "liveview/PTZButtonDelegate.h"

#include "core/app/TabMVCProtocol.h"
#include "core/widgets/KOVTabViewDelegate.h"
#include "gateway/DispatchProtocal.h"
#include "platform/foundation/NotificationCenter.h"

#include "platform/dispatch/DispatchQueue.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QHash>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class AddPresetWindowController;
class AudioGrabber;
class GroupEditorSheet;
class PTZListReader;
class PTZPanelView;
class QAction;
class QDialog;
class QMenu;
class QPushButton;
class CDevice;
class Channel;
class ChannelState;
class DeviceOutlineView;
class DeviceState;
class DeviceTreeModel;
class Group;
class KOVTabView;
class LiveViewEnvironment;
class LiveViewTimer;
class MultyVideoViewsManager;
class PollingState;
class PreviewObjState;
class QAbstractButton;
class QComboBox;
class QSplitter;
class QWidget;
class TreeNode;

class VideoMonitoringController : public QObject,
                                  public TabMVCProtocol,
                                  public KOVTabViewDelegate,
                                  public MVVMDelegate,
                                  public DragViewDelegate,
                                  public DispatchProtocal,
                                  public DeviceTreeDataSource,
                                  public PTZButtonDelegate {
    Q_OBJECT
public:
    // The number of live cells.
    static constexpr int kCellCount = 64;
    // The online test's first interval, and the interval up to which it doubles.
    static constexpr long long kFirstScanInterval = 30;
    static constexpr long long kScanDoublingLimit = 299;
    // The user default of the preview state.
    static const QString kPreviewMapKey;
    // The notification the live view posts and reads for database changes.
    static const QString kDatabaseChangedNotification;
    static const QString kDatabaseOperationKey;
    static const QString kDatabaseDeviceKey;
    static const QString kBasicSettingDidChangeNotification;

    // Builds the view and sets it up: the grid with its cells and the running
    // microphone capture, the tree and the state maps, the restored layout when
    // the settings keep it, and the first online test of every device.
    explicit VideoMonitoringController(QObject* parent = nullptr);
    ~VideoMonitoringController() override;

    // ---- Set-up and ownership
    // Registers the notification handlers and the gateway observer; once per controller.
    void awakeFromNib();
    QWidget* view() override;
    void willTab(QObject* sender, bool* stop) override;
    bool shouldRespondHitTestForView(KOVTabView* view) override;
    void archive() override;
    void unArchive();
    void onUnArchive();

    // ---- Members (built on first access)
    MultyVideoViewsManager& multyVideoViewsManager();
    std::shared_ptr<Group> outlineViewContents();
    QHash<QString, std::shared_ptr<PreviewObjState>>& preViewMap() { return m_preViewMap; }
    QHash<QString, std::shared_ptr<DeviceState>>& deviceMap() { return m_deviceMap; }
    LiveViewTimer& onLineTestTimer();
    LiveViewTimer* pagePollingTimer() const { return m_pagePollingTimer.get(); }
    AudioGrabber& audioGrabber();
    long long scanInterver() const { return m_scanInterver; }
    // POLL_TIME, read afresh from the settings file.
    int pagePollingInterval() const;
    DeviceOutlineView* outlineView() const { return m_outlineView; }
    DeviceTreeModel* treeModel() const { return m_treeModel; }
    QComboBox* cruiseMapListBtn() const;
    PTZPanelView* ptzPanel() const { return m_ptzPanel; }
    QSplitter* splitview() const { return m_splitview; }
    QWidget* placeHolder1() const { return m_placeHolder1; }

    // ---- The state maps' keys
    static QString ownKey(int channelId);
    static QString memberKey(long long groupId, int channelId);
    static QString groupKey(int groupId);
    static QString deviceKey(int deviceId);
    std::shared_ptr<ChannelState> channelState(const QString& key) const;
    std::shared_ptr<PollingState> pollingState(int groupId) const;
    std::shared_ptr<DeviceState> deviceState(int deviceId) const;
    // The own state of a channel, or a polling group's state, is playing (a missing state is not).
    bool isPlaying(const std::shared_ptr<TreeNode>& item) const;

    // ---- Tree helpers
    void doubleClick(const std::shared_ptr<TreeNode>& item);
    // Applies `operation` to the node and every descendant, each before its children.
    static void walkThroughTree(const std::shared_ptr<TreeNode>& node,
        const std::function<void(const std::shared_ptr<TreeNode>&)>& operation);
    static std::shared_ptr<CDevice> findDevice(int deviceId, const std::shared_ptr<TreeNode>& node);
    static std::shared_ptr<Channel> findChannel(int channelId, const std::shared_ptr<TreeNode>& node);
    // The item whose own state shows the cell (the last in pre-order); none for a negative cell.
    std::shared_ptr<TreeNode> findPreviewObj(int viewId, const std::shared_ptr<TreeNode>& node) const;
    static QString identifierOfPreviewItem(const std::shared_ptr<TreeNode>& item);
    static int nodeTypeOfItem(const TreeNode* item);
    bool existItems();
    std::shared_ptr<TreeNode> selectedItemOfOultineView() const;
    void syncSelectedStateWithViewId(int viewId, const std::shared_ptr<TreeNode>& node);
    void testOnlineWithItem(const std::shared_ptr<TreeNode>& item);
    void refetch();
    // The group id of a member or own key ("G7_C5" 7, "G-1_C5" -1); false without "G" or "_".
    static bool getGId(long long* gid, const QString& key);

    // ---- Tree drags
    void outlineViewDraggingSessionWillBegin(const std::shared_ptr<TreeNode>& item);
    void outlineViewDraggingSessionEnded(const QPoint& screenPoint, Qt::DropAction operation);
    const std::shared_ptr<TreeNode>& draggedNode() const { return m_draggedNode; }

    // ---- Previews
    void performPreviewWithViewIdGroupId(
        const std::shared_ptr<Channel>& channel, int viewId, long long groupId);
    void performUnPreView(const std::shared_ptr<Channel>& channel, long long groupId);
    void performBeginPreview(const std::shared_ptr<Channel>& channel, int viewId);
    void performStopPreview(const std::shared_ptr<Channel>& channel);
    void performPreviewViewId(const std::shared_ptr<TreeNode>& item, int viewId);
    void updateViewState(int viewId, const std::shared_ptr<ChannelState>& state);
    void onConnectedStateChangeWithViewId(int viewId);

    // ---- Polling groups
    bool performPreviewGroup(const std::shared_ptr<Group>& group, int viewId);
    bool performBeginPreviewGroup(const std::shared_ptr<Group>& group, int viewId);
    void performBeginPolling(const std::shared_ptr<Group>& group, int viewId);
    void performStopPolling(const std::shared_ptr<Group>& group);
    void pollingAction(LiveViewTimer& timer);

    // ---- Items and the whole tree
    void performBeginPreviewWithItem(const std::shared_ptr<TreeNode>& item, int viewId);
    void performStop(const std::shared_ptr<TreeNode>& item);
    void previewAll();
    void stopPreviewAll();
    void performRestorePreviewWithItem(const std::shared_ptr<TreeNode>& item);
    void pagePollingAction(LiveViewTimer& timer);

    // ---- Device and database events
    void onlineTestingAction(LiveViewTimer& timer);
    void handleDispatchCenterNotification(const Notification& notification);
    void onConnectionStateChanged(bool connected, int channelId);
    void handleDatabaseChanged(const Notification& notification);
    void removeAllDevice();
    void removeDevice(const std::shared_ptr<CDevice>& device);
    void handleBasicSettingDidChangeNotification(const Notification& notification);
    void handleVideoViewToolbarBtnStateChange(const Notification& notification);

    // ---- MVVMDelegate
    bool shouldEnterSingleWnd() override;
    // A cell of this grid changed its stream type: what it shows is put on it again, so that it
    // streams in the new type.
    void wndStreamTypeDidChange(const Notification& notification) override;

    // ---- Menus (the tree's and the grid's; each refreshed as it is about to show)
    QMenu* outlineMenu() const { return m_outlineMenu; }
    QMenu* contextMenu() const { return m_contextMenu; }
    // The item the tree menu acts on: the clicked row's, else the selected row's.
    std::shared_ptr<TreeNode> clickedItem() const;
    void setClickedItem(std::shared_ptr<TreeNode> item) { m_clickedItem = std::move(item); }
    void menuNeedsUpdate(QMenu* menu);
    void outlineViewContextMenuAction(QAction* item);
    void videoViewContextMenuAction(QAction* item);
    // The current user is an administrator (its user group read afresh; unreadable: not).
    bool isAdministrator() const;

    // ---- Sheets and windows (each does nothing for a null argument)
    void performSetGroup(const std::shared_ptr<Group>& group);
    void performSetPollingGroup(const std::shared_ptr<Group>& group);
    void performCancelGroup(const std::shared_ptr<Group>& group);
    void performConnectionSetting(const std::shared_ptr<CDevice>& device);
    void performConfigSetting(const std::shared_ptr<CDevice>& device);
    void performSdPlayback(const std::shared_ptr<CDevice>& device);
    // The one editor sheet that is open; null when none.
    QDialog* settingController() const;
    bool isOpeningConfigSetting() const { return m_openingConfig; }
    // SD-card logins running now (tests wait for none).
    static int sdLoginsInFlight();

    // ---- Grid controls
    void turnPage(int tag);
    void toggleFullScreenMode();
    void closeAll();
    void togglePageSize(int tag);
    // 1 starts page polling, 0 stops it, any other state does nothing.
    void pagePolling(int state);
    void togglePTZ();
    bool collapsed() const { return m_collapsed; }
    QPushButton* pagePollingButton() const { return m_pagePollingButton; }

    // ---- Split view: the divider stays kPTZPanelHeight points above the bottom (never below 0).
    int positionOfDividerAtIndex(int index) const;

    // ---- Lock check: true (with the lock alert) when the click must go no further.
    bool refuseClickWhileLocked();

    // ---- PTZ panel
    void setupPTZ();
    void updatePtzUI();
    void hidePtz();
    void ptzButtonDown(PTZButton* button) override;
    void ptzButtonUp(PTZButton* button) override;
    void onPtzButtonPressed(bool pressed, int tag);
    static int cmdForTag(unsigned tag);
    static QString errMsg(int result);
    void presetAction(QPushButton* sender);
    void cruiseAction(QPushButton* sender);
    void updateCruiseListUIWithChannel(const std::shared_ptr<Channel>& channel);
    PTZListReader* cruiseVC() const { return m_cruiseVC.get(); }
    // PTZ commands queued or running now (tests wait for none).
    int ptzCommandsInFlight() const { return *m_ptzInFlight; }
    // PTZ commands the devices have answered, counted on the PTZ queue as each answer arrives
    // (any thread may read it).
    int ptzCommandsAnswered() const { return m_ptzAnswered->load(); }

    // ---- MVVMDelegate and DragViewDelegate
    void selectionDidChange(const Notification& notification) override;
    void didExitFullScreenMode(QObject* object) override;
    std::unique_ptr<QMimeData> dragViewDraggingItemsAtPoint(
        DragView* view, const QPoint& screenPoint) override;
    Qt::DropAction dragViewValidateDrop(DragView* view, QDragMoveEvent* event) override;
    void dragViewDraggingSessionWillBeginAtPoint(
        DragView* view, QDrag* drag, const QPoint& screenPoint) override;
    void dragViewDraggingSessionEndedAtPointOperation(
        DragView* view, QDrag* drag, const QPoint& screenPoint, Qt::DropAction operation) override;
    int draggedViewId() const { return m_draggedViewId; }
    // The mime format of a drag that started on a grid cell (its id as text).
    static const QString kCellDragFormat;

    // ---- DeviceTreeDataSource
    std::shared_ptr<Group> treeRoot() override { return outlineViewContents(); }
    bool isDeviceOnline(int deviceId) const override;
    bool isChannelOnline(int channelId) const override;

protected:
    // Keeps the divider in place as the split view resizes; refuses clicks while locked.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void onViewLoad();
    void setupSplitView();
    void setupMultyVideoViewsManager();
    void setupLayout();
    void hidePartOfChannles();
    void buildMenus();
    void buildGridControls(QWidget* parent);
    void layoutSplitView();
    void didEndSheet(QDialog* sheet, int returnCode);
    void endGroupSheet(int returnCode);
    void endPollingGroupSheet(int returnCode);
    void endConnectionSheet(int returnCode, const std::shared_ptr<CDevice>& device);
    void openGroupSheet(const QString& className, const std::shared_ptr<Group>& group);
    void finishSdLogin(const std::shared_ptr<CDevice>& device, int64_t handle, int result);
    // The channel the selected cell shows now (a polling group's current member), from the tree.
    std::shared_ptr<Channel> selectedPtzChannel();
    // Runs `work` on the PTZ queue; `done` later on the main thread while this lives.
    void onPtzQueue(std::function<int()> work, std::function<void(int)> done);
    void sendPTZCmd(int code, int speed, int state, const std::shared_ptr<Channel>& channel);
    // A preset or cruise command with its name buffer; `done` gets the device's answer.
    void sendNamedPTZCmd(PTZCommand command, std::shared_ptr<QByteArray> name,
        const std::shared_ptr<Channel>& channel, QPushButton* sender, std::function<void(int)> done);
    void postPresetActionWithTag(int tag, int index, const QString& name, int result);
    void applyProductInfo(const std::shared_ptr<CDevice>& device, int channelId);
    std::shared_ptr<Group> buildTree();
    void addDeviceStates(const std::shared_ptr<CDevice>& device);
    // Stops the state under `key`: cancels its pending starts and gives its streams back.
    void unPreViewKey(const QString& key);
    // Stops a channel's own preview by its id, emptying its cell.
    void stopOwnPreview(int channelId);
    void stopPolling(int groupId, const std::shared_ptr<Group>& group);
    void pollingStep(const std::shared_ptr<Group>& group);
    void startStream(const QString& key, const std::shared_ptr<ChannelState>& state,
        const std::shared_ptr<Channel>& channel, int streamType);
    void completeStart(
        const QString& key, const std::shared_ptr<ChannelState>& state, int streamType, bool ok);
    void giveBack(const ChannelState& state, int streamType);
    // The item a cell shows, found in the tree or, when it left the tree, by the cell's content.
    std::shared_ptr<TreeNode> previewObjOfCell(int viewId);
    // Cells the archive names twice, or not at all: only the later item in pre-order keeps a cell.
    void settleRestoredCells();
    void onDeviceOnlineChanged(int deviceId, bool online);
    void onCruiseMapChanged(long long deviceId, const QByteArray& record);
    void onDeviceReload(int deviceId, bool reset);
    void postDatabaseChanged(int operation, const std::shared_ptr<CDevice>& device);
    void showPersistenceAlert(const QString& message);
    void redrawRowOf(const TreeNode* node);

    LiveViewEnvironment& m_env;
    bool m_awoken = false;

    std::shared_ptr<TreeNode> m_draggedNode;
    int m_draggedViewId = -1;

    QPointer<KOVTabView> m_view;
    QWidget* m_placeHolder1 = nullptr;
    QSplitter* m_splitview = nullptr;
    DeviceOutlineView* m_outlineView = nullptr;
    DeviceTreeModel* m_treeModel = nullptr;
    PTZPanelView* m_ptzPanel = nullptr;
    QMenu* m_outlineMenu = nullptr;
    QMenu* m_contextMenu = nullptr;
    std::shared_ptr<TreeNode> m_clickedItem;
    QPushButton* m_pagePollingButton = nullptr;
    bool m_collapsed = false;

    // The open editor sheet, and the group sheet behind it when it is one.
    QPointer<QDialog> m_settingController;
    std::unique_ptr<GroupEditorSheet> m_groupSheet;
    std::unique_ptr<GroupEditorSheet> m_endedGroupSheet;
    std::shared_ptr<Group> m_sheetGroup;
    bool m_openingConfig = false;

    // The PTZ panel: the list reader at work, the channel of each pressed button, the
    // selection the last product record was read for.
    std::unique_ptr<PTZListReader> m_cruiseVC;
    std::unique_ptr<PTZListReader> m_finishedCruiseVC;
    QHash<int, std::shared_ptr<Channel>> m_pressedChannels;
    unsigned long long m_ptzSelection = 0;
    std::shared_ptr<int> m_ptzInFlight = std::make_shared<int>(0);
    std::shared_ptr<std::atomic<int>> m_ptzAnswered = std::make_shared<std::atomic<int>>(0);
    // The grid-size buttons of 49 and 64 cells, hidden; none until the grid controls come.
    QPointer<QAbstractButton> m_channel49;
    QPointer<QAbstractButton> m_channel64;

    std::shared_ptr<Group> m_outlineViewContents; // the root
    QHash<QString, std::shared_ptr<DeviceState>> m_deviceMap;
    QHash<QString, std::shared_ptr<PreviewObjState>> m_preViewMap;
    std::shared_ptr<LiveViewTimer> m_pagePollingTimer;
    std::shared_ptr<LiveViewTimer> m_onLineTestTimer;
    long long m_scanInterver = 0;

    // The capture goes before the grid, so that no buffer reaches a cell being destroyed.
    std::unique_ptr<MultyVideoViewsManager> m_multyVideoViewsManager;
    std::unique_ptr<AudioGrabber> m_audioGrabber;

    std::vector<NotificationObserver> m_observers;
    // Every command to a device's PTZ in order; goes first, so that no answer comes back late.
    std::unique_ptr<DispatchQueue> m_ptzQueue;
};
