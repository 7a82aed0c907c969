#pragma once

// A video grid: it shows its cells (VideoViewController) in pages of 1, 4, 6, 8,
// 9, 16, 25, 36, 49 or 64, decides which cell is selected, whether one cell is
// shown alone (single-cell mode) or the grid covers the screen, which stream
// each cell asks for, and owns the media-engine ports the cells draw from: one
// port per (channel, stream type), shared by every cell and attached render
// object that shows it. Frames from the gateway (live or recorder playback) and
// from the local-file player are routed to the port of their channel and stream
// type.
//
// Threads: everything runs on the main thread except the frame input (any
// thread; one table lookup under the grid's lock, the copy into the port after
// it) and the media engine's callbacks. A decoded picture only marks its port;
// the grid's frame clock, running while pictures come, hands the marked ports'
// objects their render() on the main thread, so no picture posts to the main
// queue of its own. The clock runs at the display's rate, or slower when every
// stream shown comes slower than the display: a drawing composes the whole
// window, which a software renderer pays for in full however few cells changed. Listening reports from
// another thread hop to the main thread before they read the table. Ports are stopped on a queue of the
// grid's own: neither frames nor the window wait for a stop.
//
// The grid owns its cells and its view (a YRSplitView whose surface draws every
// cell); its ports are stopped when it goes away.

#include "liveview/MVVMDelegate.h"
#include "liveview/YRSplitView.h"
#include "liveview/YRSplitViewDelegate.h"

#include "gateway/DispatchProtocal.h"
#include "libplay/AVPlay.h"
#include "libplay/player/VideoPlayerProtocol.h"
#include "platform/foundation/NotificationCenter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class Channel;
class DispatchQueue;
class Group;
class LiveViewEnvironment;
class PlayInfoNode;
class TreeNode;
class VideoViewController;
class VideoViewProtocol;

class MultyVideoViewsManager : public QObject,
                               public YRSplitViewDelegate,
                               public DispatchProtocal,
                               public VideoPlayerProtocol {
    Q_OBJECT
public:
    // The cell ids the paging arithmetic spans, whatever the number of cells.
    static constexpr int MVVM_PAGE_CELLS = 64;

    explicit MultyVideoViewsManager(QObject* parent = nullptr);
    ~MultyVideoViewsManager() override;

    YRSplitView* view() const;

    // ---- Set-up and layout
    // Appends the cell (its id is its index) and puts its view into the grid view.
    void addVideoViewController(std::unique_ptr<VideoViewController> cell);
    int cellCount() const { return int(m_videoViewControllers.size()); }
    VideoViewController* cell(int viewId) const;
    static const std::vector<int>& validPageSize();
    // The side of the layout square for a page size: its square root, else half of it.
    static int clipWithPageSize(int pageSize);
    void setPageSize(int pageSize);
    int pageSize() const;
    int startViewId() const { return m_startViewId; }
    void setStartViewId(int startViewId) { m_startViewId = startViewId; }
    void pageUp();
    void pageDown();
    bool isHideToolbar() const { return m_hideToolbar; }
    void setHideToolbar(bool hide);
    int wndStreamTypeOption() const { return m_wndStreamTypeOption; }
    void setWndStreamTypeOption(int option);
    MVVMDelegate* delegate() const { return m_delegate; }
    void setDelegate(MVVMDelegate* delegate) { m_delegate = delegate; }
    void archive();
    void unArchive();
    void layout();
    void repickVideoViewController();
    // The frame of each slot of the current page, in Qt coordinates of a grid view
    // of the given size, in placing order.
    static std::vector<QRect> pageFrames(int pageSize, const QSize& viewSize);

    // ---- Cell content
    void setViewGroupChannel(
        int viewId, const std::shared_ptr<Group>& group, const std::shared_ptr<Channel>& channel);
    void setViewState(int viewId, unsigned long long state);
    unsigned long long stateOfView(int viewId) const;
    void clearPort(int viewId);
    bool isFreeView(int viewId) const;
    int freeViewId() const;
    // The cell's group if it has one, else its channel, else null.
    std::shared_ptr<TreeNode> objOfView(int viewId) const;
    std::shared_ptr<Channel> channelWithViewId(int viewId) const;
    int streamTypeOfViewId(int viewId) const;
    int viewIdForPoint(const QPoint& screenPoint) const;
    QRect convertRectToScreen(const QRect& rect) const;
    // The saved view-state bits of a channel (0 when none).
    int savedViewState(int channelId) const;

    // ---- Selection and modes
    int selectedViewId() const { return m_selectedViewId; }
    void setSelectedViewId(int viewId) { m_selectedViewId = viewId; }
    std::shared_ptr<TreeNode> selectedObj() const;
    int selectedChannelId() const;
    QWidget* selectedView() override;
    void toggleSignleWndMode();
    bool isSingleWndMode() const { return m_signleWndMode; }
    void toggleFullScreenMode();
    bool isFullScreenMode() const { return m_fullScreenMode; }
    int adaptStreamTypeForPort(int viewId) const;

    // ---- Ports (MultyVideoViewsManagerPorts.cpp)
    void updatePlayInfos();
    bool existGroupRetainStream(const QString& key) const;
    int queryPortWithChannelId(int channelId, int streamType) const;
    void stopAcceptAll();
    // The ports the table holds, by key (tests and diagnostics).
    QHash<QString, int> playInfoPorts() const;
    // The objects on the port of a key (tests and diagnostics).
    std::vector<VideoViewProtocol*> viewsOnKey(const QString& key) const;
    void handleRegisteredRenderNotification(const Notification& notification);

    // Frame input, any thread.
    void didRecivedData(
        void* data, int length, int type, double timeStamp, int channelId, int streamType) override;
    void videoPlayer(VideoPlayer* player, const void* data, unsigned long length, int type, double timeStamp,
        int channelId) override;

    // The media engine's callbacks (the grid is the user pointer).
    static void audioStateChange(int port, int listening, void* user);
    static void decodeComplete(int port, void* user);

    // The display's refresh interval.
    int frameIntervalMs() const;
    // The frame clock's period for a display interval and the smoothed interval between the
    // pictures of the fastest stream shown (0 while unknown): the display's interval, or longer
    // while that stream comes slower, short enough that each of its pictures still gets a drawing
    // of its own with some jitter, and never longer than kFrameClockMaxMs (a picture's wait).
    static int frameClockIntervalMs(int displayIntervalMs, std::int64_t fastestPictureIntervalNs);
    static constexpr int kFrameClockMaxMs = 25;

    // ---- YRSplitViewDelegate
    void splitViewMouseDown(YRSplitView* view, QMouseEvent* event) override;
    void splitViewKeyDown(YRSplitView* view, QKeyEvent* event) override;
    void splitViewRightMouseDown(YRSplitView* view, QContextMenuEvent* event) override;

    // ---- Notices
    void handleToobarNotification(const Notification& notification);
    void handleAlarmSnapNotificate(const Notification& notification);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    VideoViewController* vvcWithObj(const std::shared_ptr<TreeNode>& object) const;
    void saveViewState(VideoViewController* cell);
    void restoreViewState(VideoViewController* cell);
    void chooseStreamTypes();
    void chooseStreamType(VideoViewController* cell, bool notifyWithoutChannel);
    void notifyStreamType(VideoViewController* cell);
    void handleViewClickedWithSender(const VideoViewController* sender);
    void handleActionWithUserInfo(const QVariantMap& userInfo, VideoViewController* sender);
    void selectCell(int viewId);
    void hitSelect(const QPoint& pointInView, bool doubleClick);
    void closeTalkOf(VideoViewController* cell);

    // Ports.
    static std::uint64_t routeKey(std::int64_t channelId, int streamType);
    int startPort();
    // Stops ports off the main thread (a stop waits for the port's threads); the
    // table no longer names them. Each stays started, so taken by nobody, until its stop.
    void stopPorts(const std::vector<int>& ports);
    void deliverAudioState(int port, int listening);
    PlayInfoNode* nodeWithPort(int port) const;
    void startFrameClock();
    void frameTick();
    // Holds the grid view's painting until the event loop's next pass: the changes made in this pass
    // (a page change, 64 cells filled or emptied, the states of a recorder's channels) are painted
    // once, after the timers already due have run, not the moment the first of them is made.
    void holdPaintingForThisPass();
    void resumePainting();

    LiveViewEnvironment& m_env;
    // Owned; gone early only when the window it was put in was deleted first.
    QPointer<YRSplitView> m_view;
    std::vector<std::unique_ptr<VideoViewController>> m_videoViewControllers;
    int m_startViewId = 0;
    int m_pageSize = 0; // 0 while never set: reads as 1
    int m_selectedViewId = 0;
    int m_startViewIdRecord = 0;
    int m_pageSizeRecord = 0;
    int m_wndStreamTypeOption = 0;
    bool m_hideToolbar = false;
    bool m_fullScreenMode = false;
    bool m_signleWndMode = false;
    MVVMDelegate* m_delegate = nullptr;
    QHash<QString, int> m_viewState; // "C%d" -> VideoViewStateFlag bits
    // Where the grid view sat before full-screen mode.
    QPointer<QWidget> m_fullScreenParent;
    QRect m_fullScreenGeometry;

    // The port table: guarded by m_lock for the frame input; changed on the main thread only.
    mutable std::recursive_mutex m_lock;
    QHash<QString, std::shared_ptr<PlayInfoNode>> m_playInfos;
    std::unordered_map<std::uint64_t, int> m_routes; // routeKey -> port, for the frame path
    std::array<PlayInfoNode*, AVPLAY_MAX_PORT> m_nodeByPort {}; // main thread
    std::unique_ptr<DispatchQueue> m_portStops; // the stops, in order

    // Pictures decoded since the last tick, by port; set on the ports' video threads.
    std::array<std::atomic<bool>, AVPLAY_MAX_PORT> m_decoded {};
    // By port, on the same threads: when its last picture came, and the smoothed interval
    // between its pictures (nanoseconds of the steady clock; 0 while unknown).
    std::array<std::atomic<std::int64_t>, AVPLAY_MAX_PORT> m_lastPictureNs {};
    std::array<std::atomic<std::int64_t>, AVPLAY_MAX_PORT> m_pictureIntervalNs {};
    std::atomic<bool> m_clockIdle { true };
    QTimer m_frameClock;
    bool m_paintingHeld = false;

    std::vector<NotificationObserver> m_observers;
};
