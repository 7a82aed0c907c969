/*
 * Runs a grid of video cells: it cuts the view into a page of slots, moves that page over the
 * cells and places groups and channels in them. A cell's id is its position in
 * m_videoViewControllers, and the page covers pageSize() ids from m_startViewId on.
 * repickVideoViewController() hands out the frames and chooseStreamTypes() picks main or sub
 * stream; both read the page fields, so those are set first. Clicks and keys arrive from the split
 * view, toolbar and alarm notices through the observers, and selection and stream changes go out
 * to m_delegate.
 */
#include "liveview/MultyVideoViewsManager.h"

#include "liveview/PlayInfoNode.h"

#include "liveview/LayoutConfig.h"
#include "liveview/LiveViewEnvironment.h"
#include "liveview/LiveViewNotifications.h"
#include "liveview/SnapshotKind.h"
#include "liveview/TalkBackChannels.h"
#include "liveview/VideoViewController.h"
#include "liveview/VideoViewToolbarCommand.h"
#include "liveview/VideoViewType.h"
#include "liveview/YRSplitView.h"

#include "core/SLog/libSLog.h"
#include "core/helpers/BottomLeftOrigin.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "libplay/alarm/KOVAlarmController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"

#include <QEvent>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <cstdio>

#include <algorithm>
#include <cmath>

namespace {

QString channelKey(int channelId) { return QStringLiteral("C%1").arg(channelId); }

} // namespace

MultyVideoViewsManager::MultyVideoViewsManager(QObject* parent)
    : QObject(parent)
    , m_env(LiveViewEnvironment::current())
    , m_view(new YRSplitView)
    , m_portStops(std::make_unique<DispatchQueue>(QStringLiteral("kov.liveview.port-stops")))
{
    m_view->setObjectName(QStringLiteral("MultyVideoViewManager"));
    // Qt's default coarse timer may be off by about 5% of its interval, which would make the frame
    // ticks uneven.
    m_frameClock.setTimerType(Qt::PreciseTimer);
    connect(&m_frameClock, &QTimer::timeout, this, &MultyVideoViewsManager::frameTick);
    awakeFromNib();
}

MultyVideoViewsManager::~MultyVideoViewsManager()
{
    std::fprintf(stderr, "Running in %s,'%s'\n", "MultyVideoViewsManager", "dealloc");
    // Observers, event filter and delegate link go first, so no notice or event reaches the grid
    // while it is being taken apart.
    m_observers.clear();
    if (m_view) {
        m_view->removeEventFilter(this);
        m_view->setDelegate1(nullptr);
    }
    // The ports first: once they are stopped no callback names this grid. The stops queued before
    // are waited for, the others made here.
    std::vector<int> ports;
    {
        std::lock_guard lock(m_lock);
        for (const auto& node : m_playInfos)
            ports.push_back(node->port);
        // The ports were copied out above because the nodes go here. The lists are emptied under
        // the lock, but the stops below run outside it, so a thread that wants the lock does not
        // have to wait for them.
        m_playInfos.clear();
        m_routes.clear();
        m_nodeByPort.fill(nullptr);
    }
    m_portStops.reset();
    for (int port : ports)
        AVPLAY_Stop(port);
    // The cells' views are children of the grid's view, so the cells go while it still exists. The
    // view itself may already be gone; deleting null does nothing.
    m_videoViewControllers.clear();
    delete m_view.data();
}

YRSplitView* MultyVideoViewsManager::view() const { return m_view.data(); }

void MultyVideoViewsManager::awakeFromNib()
{
    m_view->setDelegate1(this);
    m_view->installEventFilter(this);
    using namespace LiveViewNotifications;
    m_observers.emplace_back(kVideoViewToolbarButtonStateChange, nullptr,
        [this](const Notification& n) { handleToobarNotification(n); });
    m_observers.emplace_back(QString::fromLatin1(kKovAlarmSnapNotification), nullptr,
        [this](const Notification& n) { handleAlarmSnapNotificate(n); });
    m_observers.emplace_back(
        kRegistedRender, nullptr, [this](const Notification& n) { handleRegisteredRenderNotification(n); });
}

bool MultyVideoViewsManager::eventFilter(QObject* watched, QEvent* event)
{
    // Only the frames depend on the view's size, so a resize needs layout() and no new choice of
    // cells. The event is passed on, not swallowed.
    if (watched == m_view && event->type() == QEvent::Resize)
        layout();
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------
// Set-up and layout

void MultyVideoViewsManager::addVideoViewController(std::unique_ptr<VideoViewController> cell)
{
    if (!cell)
        return;
    cell->view()->setParent(m_view);
    // An empty frame keeps the new cell out of sight until layout() or repickVideoViewController()
    // gives it a slot.
    cell->view()->setGeometry(QRect());
    cell->view()->show();
    cell->tile().attach(m_view->surface());
    // The position in this list becomes the id cell() looks up, while the stream choice asks the
    // cell for its own viewId(). Cells therefore have to be added in the order of their ids,
    // starting at 0.
    m_videoViewControllers.push_back(std::move(cell));
}

VideoViewController* MultyVideoViewsManager::cell(int viewId) const
{
    if (viewId < 0 || viewId >= cellCount())
        return nullptr;
    return m_videoViewControllers[size_t(viewId)].get();
}

const std::vector<int>& MultyVideoViewsManager::validPageSize()
{
    static const std::vector<int> sizes { 1, 4, 6, 8, 9, 16, 25, 36, 49, 64 };
    return sizes;
}

// Gives the number of columns, which is also the number of rows. A square size gives its root (9
// gives 3). The others give half their size, for a layout with one large slot: 6 gives 3 and 8
// gives 4.
int MultyVideoViewsManager::clipWithPageSize(int pageSize)
{
    const int root = int(std::lround(std::sqrt(double(std::max(pageSize, 0)))));
    return root * root == pageSize ? root : pageSize / 2;
}

int MultyVideoViewsManager::pageSize() const { return m_pageSize > 0 ? m_pageSize : 1; }

// The slots are worked out with the origin at the view's bottom-left corner, then turned into Qt's frames.
std::vector<QRect> MultyVideoViewsManager::pageFrames(int pageSize, const QSize& viewSize)
{
    std::vector<QRect> frames;
    const int c = clipWithPageSize(pageSize);
    if (c <= 0)
        return frames;
    const double X = 1;
    const double Y = 1;
    const double W = viewSize.width() - 2;
    const double H = viewSize.height() - 2;
    const int n = c * c;
    // A 6 page has 3 x 3 = 9 places, more than its 6 slots, so the first slot grows over the top
    // left 2 x 2 places. In the same way the first slot of an 8 page covers 3 x 3 of 16.
    const bool bigFirst = n > pageSize;
    for (int i = 0; i < n; ++i) {
        const int m = i / c;
        const int l = i % c;
        QRectF slot(X + l * W / c, Y + (c - 1 - m) * H / c, W / c, H / c);
        // In a view of 302 x 302 with 6 slots, W and H are 300, so this slot is 200 x 200 and the
        // others are 100 x 100. It starts one row above the bottom because y grows upwards here.
        if (bigFirst && i == 0)
            slot = QRectF(X, Y + H / c, W * (c - 1) / c, H * (c - 1) / c);
        else if (bigFirst && l < c - 1 && m < c - 1)
            continue;
        // One pixel off each side leaves a gap of two between neighbours, which viewIdForPoint()
        // closes again when it looks for a cell.
        const QRectF shrunk = slot.adjusted(1, 1, -1, -1);
        frames.push_back(BottomLeftOrigin::rounded(BottomLeftOrigin::toTopLeft(shrunk, viewSize.height())));
    }
    return frames;
}

void MultyVideoViewsManager::layout()
{
    if (!m_view)
        return;
    const std::vector<QRect> frames = pageFrames(pageSize(), m_view->size());
    for (size_t g = 0; g < frames.size(); ++g) {
        // A grid of fewer cells than the 64 ids it pages over leaves the slots past its last cell empty.
        if (VideoViewController* c = cell(m_startViewId + int(g)))
            c->view()->setGeometry(frames[g]);
    }
    m_view->setNeedsDisplay();
}

void MultyVideoViewsManager::holdPaintingForThisPass()
{
    // A second call in the same pass finds the flag set and starts no second timer. If updates are
    // already off, somebody else turned them off, and resumePainting() must not turn them on for
    // them.
    if (m_paintingHeld || !m_view || !m_view->updatesEnabled() || !m_view->isVisible())
        return;
    m_paintingHeld = true;
    m_view->setUpdatesEnabled(false);
    // A zero timer runs after the timers that are due already, and after the posted events.
    QTimer::singleShot(0, this, &MultyVideoViewsManager::resumePainting);
}

void MultyVideoViewsManager::resumePainting()
{
    if (!m_paintingHeld)
        return;
    m_paintingHeld = false;
    if (!m_view)
        return;
    m_view->setUpdatesEnabled(true);
    m_view->setNeedsDisplay();
}

// Every cell gets its frame of the new page, or none when it is off the page, in one pass: a cell
// whose frame stays the same gets no move, resize or relayout of its labels.
void MultyVideoViewsManager::repickVideoViewController()
{
    holdPaintingForThisPass();
    const std::vector<QRect> frames = m_view ? pageFrames(pageSize(), m_view->size()) : std::vector<QRect>();
    for (int id = 0; id < cellCount(); ++id) {
        VideoViewController* c = cell(id);
        // With page size 4 and start 8, cell 10 gets slot 2, while cells 7 and 12 get slots -1 and
        // 4 and so an empty frame. layout() does not do this for cells off the page, so a change
        // of page has to come through here.
        const int slot = id - m_startViewId;
        const QRect frame = slot >= 0 && slot < int(frames.size()) ? frames[size_t(slot)] : QRect();
        if (c->view()->geometry() != frame)
            c->view()->setGeometry(frame);
        c->tile().render();
    }
    if (m_view)
        m_view->setNeedsDisplay();
}

void MultyVideoViewsManager::pageUp()
{
    const int p = pageSize();
    // A start inside the first page goes to 0 before wrapping. With 64 ids and pages of 9, start 5
    // goes to 0, 0 wraps to 55, and 55 goes to 46.
    if (m_startViewId < p && m_startViewId % p != 0)
        m_startViewId = 0;
    else
        m_startViewId = (m_startViewId - p + MVVM_PAGE_CELLS) % MVVM_PAGE_CELLS;
    repickVideoViewController();
}

void MultyVideoViewsManager::pageDown()
{
    const int p = pageSize();
    // The last page is pulled back so that it is full. With 64 ids and pages of 9 the starts run
    // 0, 9 and so on up to 54, then 55 instead of 63, then 0 again.
    if (m_startViewId == MVVM_PAGE_CELLS - p)
        m_startViewId = 0;
    else if (m_startViewId + p > MVVM_PAGE_CELLS - p)
        m_startViewId = MVVM_PAGE_CELLS - p;
    else
        m_startViewId += p;
    repickVideoViewController();
}

void MultyVideoViewsManager::setPageSize(int size)
{
    const auto& valid = validPageSize();
    // A size that is not in the list changes nothing, so the page size and single-cell mode stay
    // as they were.
    if (std::find(valid.begin(), valid.end(), size) == valid.end())
        return;
    m_pageSize = size;
    // Keeps the page within the ids: going from 9 to 16 slots at start 55 moves the start to 48.
    if (m_startViewId + size > MVVM_PAGE_CELLS)
        m_startViewId = MVVM_PAGE_CELLS - size;
    repickVideoViewController();
    // Cleared before the stream types are chosen, because adaptStreamTypeForPort() gives the
    // selected cell the main stream while this flag is set.
    m_signleWndMode = false;
    for (const auto& c : m_videoViewControllers)
        c->setInSignleWndMode(false);
    chooseStreamTypes();
}

void MultyVideoViewsManager::setHideToolbar(bool hide)
{
    m_hideToolbar = hide;
    for (const auto& c : m_videoViewControllers)
        c->setNeedDisplayToolbar(!hide);
    layout();
}

void MultyVideoViewsManager::setWndStreamTypeOption(int option)
{
    m_wndStreamTypeOption = option;
    chooseStreamTypes();
}

// ---------------------------------------------------------------------------------------------------
// Stream types

int MultyVideoViewsManager::adaptStreamTypeForPort(int viewId) const
{
    if (viewId < 0 || viewId >= cellCount())
        return 1;
    // Option 2 forces the main stream (0) and any other option but 0 the sub stream (1). Option 0
    // goes by the page: main for pages of 1 and 4, main for the large slot of 6 and 8, sub for the
    // bigger pages.
    if (m_wndStreamTypeOption == 2)
        return 0;
    if (m_wndStreamTypeOption != 0)
        return 1;
    const int p = pageSize();
    int type = 1;
    if (p == 1 || p == 4)
        type = 0;
    else if (p == 6 || p == 8)
        type = (viewId - m_startViewId) % p == 0 ? 0 : 1; // the remainder is taken towards zero
    if (m_signleWndMode && viewId == m_selectedViewId)
        type = 0;
    return type;
}

void MultyVideoViewsManager::chooseStreamTypes()
{
    for (const auto& c : m_videoViewControllers)
        chooseStreamType(c.get(), false);
}

void MultyVideoViewsManager::chooseStreamType(VideoViewController* c, bool notifyWithoutChannel)
{
    if (!c)
        return;
    const int type = adaptStreamTypeForPort(c->viewId());
    if (type == c->streamType())
        return;
    c->setStreamType(type);
    // An empty cell takes the new type silently, since there is no stream to switch.
    // toggleSignleWndMode() asks for the notice even then.
    if (c->curChannel() || notifyWithoutChannel)
        notifyStreamType(c);
}

void MultyVideoViewsManager::notifyStreamType(VideoViewController* c)
{
    if (!m_delegate)
        return;
    using namespace LiveViewNotifications;
    m_delegate->wndStreamTypeDidChange(Notification {
        kWindowStreamTypeDidChange, this, { { kWndStreamType, c->streamType() }, { kPort, c->viewId() } } });
}

// ---------------------------------------------------------------------------------------------------
// Cell content

VideoViewController* MultyVideoViewsManager::vvcWithObj(const std::shared_ptr<TreeNode>& object) const
{
    if (!object)
        return nullptr;
    const auto group = std::dynamic_pointer_cast<Group>(object);
    for (const auto& c : m_videoViewControllers) {
        if (group) {
            if (c->group() && c->group()->uniqueId == group->uniqueId)
                return c.get();
        } else if (!c->group() && c->curChannel() && c->curChannel()->uniqueId == object->uniqueId) {
            return c.get();
        }
    }
    return nullptr;
}

void MultyVideoViewsManager::saveViewState(VideoViewController* c)
{
    // The state is kept by channel and not by cell, so it follows a channel moved from one cell to
    // another. A group's cell saves nothing, and restoreViewState() starts it at 0.
    if (c && !c->group() && c->curChannel())
        m_viewState.insert(channelKey(c->curChannel()->uniqueId), c->viewState());
}

void MultyVideoViewsManager::restoreViewState(VideoViewController* c)
{
    if (!c)
        return;
    if (c->group())
        c->setViewState(0);
    else if (c->curChannel())
        c->setViewState(m_viewState.value(channelKey(c->curChannel()->uniqueId), 0));
}

int MultyVideoViewsManager::savedViewState(int channelId) const
{
    return m_viewState.value(channelKey(channelId), 0);
}

void MultyVideoViewsManager::closeTalkOf(VideoViewController* c)
{
    if (c && c->isTalkable() && c->device() && c->curChannel())
        m_env.talkBack().close(c->device()->copy(), c->curChannel()->logicId);
}

void MultyVideoViewsManager::setViewGroupChannel(
    int viewId, const std::shared_ptr<Group>& group, const std::shared_ptr<Channel>& channel)
{
    VideoViewController* target = cell(viewId);
    if (!target)
        return;
    holdPaintingForThisPass();
    if (target->type() == VideoViewTypeLive && channel) {
        const auto device = channel->device.lock();
        // A live channel whose device has a serial number starts on the sub stream. This comes
        // before the port query below, which asks for a port of the target's stream type.
        if (device && !device->serialNumber.isEmpty())
            target->setStreamType(1);
    }
    // The channels talking now: a talk that no cell carries on afterwards is closed.
    struct Talk {
        std::shared_ptr<CDevice> device;
        int logicId;
        int channelId;
    };
    std::vector<Talk> talks;
    // Taken before any cell changes, with copies of the devices, because the cells that hold this
    // data may be emptied or refilled below.
    for (const auto& c : m_videoViewControllers)
        if (c->isTalkable() && c->device() && c->curChannel())
            talks.push_back({ c->device()->copy(), c->curChannel()->logicId, c->curChannelId() });

    if (group && channel) {
        // With both given, the group's cell moves on to another of its channels. If the cell no
        // longer holds that group, the call comes too late and must not overwrite what was placed
        // there since.
        if (!target->group() || target->group()->uniqueId != group->uniqueId)
            return;
        target->setCurChannel(channel);
        target->setPort(queryPortWithChannelId(channel->uniqueId, target->streamType()));
    } else if (group || channel) {
        const std::shared_ptr<TreeNode> object
            = group ? std::static_pointer_cast<TreeNode>(group) : std::static_pointer_cast<TreeNode>(channel);
        VideoViewController* found = vvcWithObj(object);
        // Both states are saved before anything is cleared, as saving reads the channel from the
        // cell. The old cell is emptied before the target is filled, so one object never sits in
        // two cells, and placing an object where it already is also works.
        saveViewState(found);
        saveViewState(target);
        if (found) {
            found->setGroup(nullptr);
            found->setCurChannel(nullptr);
            found->setPort(AVPLAY_NO_PORT);
        }
        target->setGroup(group);
        target->setCurChannel(group ? nullptr : channel);
        restoreViewState(target);
    } else {
        const int emptied = target->curChannelId();
        // The recording is closed while the cell still has its channel and port.
        target->closeRecord();
        target->setGroup(nullptr);
        target->setCurChannel(nullptr);
        target->setPort(AVPLAY_NO_PORT);
        // A channel placed later starts afresh: no listen, talk or old alarm.
        if (emptied >= 0)
            m_viewState.remove(channelKey(emptied));
    }
    for (const Talk& talk : talks) {
        // Compared by channel and not by cell: a talk goes on when its channel only moved to
        // another cell and that cell took over the talking state.
        const bool carriedOn = std::any_of(m_videoViewControllers.begin(), m_videoViewControllers.end(),
            [&](const auto& c) { return c->isTalkable() && c->curChannelId() == talk.channelId; });
        if (!carriedOn)
            m_env.talkBack().close(talk.device, talk.logicId);
    }
    updatePlayInfos();
}

void MultyVideoViewsManager::setViewState(int viewId, unsigned long long state)
{
    if (VideoViewController* c = cell(viewId)) {
        holdPaintingForThisPass();
        c->setVideoState(state);
    }
}

unsigned long long MultyVideoViewsManager::stateOfView(int viewId) const
{
    const VideoViewController* c = cell(viewId);
    return c ? c->videoState() : VideoStateNoVideo;
}

void MultyVideoViewsManager::clearPort(int viewId)
{
    if (VideoViewController* c = cell(viewId))
        c->clear();
}

bool MultyVideoViewsManager::isFreeView(int viewId) const
{
    const VideoViewController* c = cell(viewId);
    return c && !c->group() && !c->curChannel();
}

int MultyVideoViewsManager::freeViewId() const
{
    const int count = cellCount();
    for (int i = 0; i < count; ++i) {
        // The search starts at the page on show and wraps round. With 16 cells and start 9 it
        // tries 9 to 15, then 0 to 8, and -1 means that no cell is free. Without cells the loop
        // does not run, so there is no remainder by zero.
        const int id = (std::max(m_startViewId, 0) + i) % count;
        if (isFreeView(id))
            return id;
    }
    return -1;
}

std::shared_ptr<TreeNode> MultyVideoViewsManager::objOfView(int viewId) const
{
    const VideoViewController* c = cell(viewId);
    if (!c)
        return nullptr;
    // A group's cell answers with the group, even while it shows one of the group's channels;
    // channelWithViewId() gives that channel.
    if (c->group())
        return c->group();
    return c->curChannel();
}

std::shared_ptr<Channel> MultyVideoViewsManager::channelWithViewId(int viewId) const
{
    const VideoViewController* c = cell(viewId);
    return c ? c->curChannel() : nullptr;
}

int MultyVideoViewsManager::streamTypeOfViewId(int viewId) const
{
    const VideoViewController* c = cell(viewId);
    return c ? c->streamType() : 1;
}

int MultyVideoViewsManager::viewIdForPoint(const QPoint& screenPoint) const
{
    if (!m_view)
        return -1;
    const QPoint point = m_view->mapFromGlobal(screenPoint);
    const int end = m_startViewId + pageSize();
    for (int id = m_startViewId; id < end; ++id) {
        const VideoViewController* c = cell(id);
        // The frame is grown by the pixel pageFrames() took off each side, so a point in the gap
        // between two cells still finds one of them.
        if (c && c->view()->geometry().adjusted(-1, -1, 1, 1).contains(point))
            return id;
    }
    return -1;
}

QRect MultyVideoViewsManager::convertRectToScreen(const QRect& rect) const
{
    if (!m_view)
        return {};
    return QRect(m_view->mapToGlobal(rect.topLeft()), rect.size());
}

// ---------------------------------------------------------------------------------------------------
// Selection and modes

std::shared_ptr<TreeNode> MultyVideoViewsManager::selectedObj() const { return objOfView(m_selectedViewId); }

int MultyVideoViewsManager::selectedChannelId() const
{
    const auto channel = channelWithViewId(m_selectedViewId);
    return channel ? channel->uniqueId : -1;
}

QWidget* MultyVideoViewsManager::selectedView()
{
    const VideoViewController* c = cell(m_selectedViewId);
    return c ? c->view() : nullptr;
}

void MultyVideoViewsManager::selectCell(int viewId)
{
    // The delegate hears only of real changes, so clicking the selected cell again sends nothing.
    if (viewId == m_selectedViewId)
        return;
    m_selectedViewId = viewId;
    if (m_delegate)
        m_delegate->selectionDidChange(Notification { QString(), this, {} });
}

void MultyVideoViewsManager::toggleSignleWndMode()
{
    VideoViewController* selected = cell(m_selectedViewId);
    if (!selected)
        return;
    // Leaving brings back the recorded page. With pages of 9 at start 9 and cell 12 selected,
    // entering shows page size 1 at start 12, and leaving returns to 9 slots at start 9.
    if (selected->isInSingleWndMode()) {
        selected->setInSignleWndMode(false);
        m_signleWndMode = false;
        m_startViewId = m_startViewIdRecord;
        m_pageSize = m_pageSizeRecord;
    } else if (!m_signleWndMode) {
        if (!m_delegate || !m_delegate->shouldEnterSingleWnd())
            return;
        m_startViewIdRecord = m_startViewId;
        m_pageSizeRecord = pageSize();
        m_startViewId = m_selectedViewId;
        m_pageSize = 1;
        selected->setInSignleWndMode(true);
        m_signleWndMode = true;
    }
    // Only this cell is chosen again, after the page fields have changed. The others keep the type
    // that suits the page they come back to.
    chooseStreamType(selected, true);
    repickVideoViewController();
}

void MultyVideoViewsManager::toggleFullScreenMode()
{
    if (!m_view)
        return;
    if (m_fullScreenMode) {
        m_view->showNormal();
        // setParent() hides a widget, so the view has to be shown again after it returns to its
        // old parent. If it had none, it stays a window of its own.
        if (m_fullScreenParent) {
            m_view->setParent(m_fullScreenParent);
            m_view->setGeometry(m_fullScreenGeometry);
            m_view->show();
        }
        m_fullScreenMode = false;
        if (m_delegate)
            m_delegate->didExitFullScreenMode(nullptr);
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // Refused: the grid stays where it is.
        SLog_Log(2, __FILE__, __LINE__, "failed to enter full screen mode!");
        return;
    }
    // Parent and geometry are noted before the view is detached, since both are lost once it
    // becomes a window.
    m_fullScreenParent = m_view->parentWidget();
    m_fullScreenGeometry = m_view->geometry();
    m_view->setParent(nullptr);
    m_view->setGeometry(screen->geometry());
    m_view->showFullScreen();
    m_fullScreenMode = true;
}

// ---------------------------------------------------------------------------------------------------
// Archive

void MultyVideoViewsManager::archive()
{
    const LayoutConfig config(pageSize(), m_startViewId, m_selectedViewId, m_hideToolbar);
    UserDefaults& defaults = m_env.defaults();
    defaults.setObject(config.archivedData(), LayoutConfig::kDefaultsKey);
    defaults.synchronize();
}

void MultyVideoViewsManager::unArchive()
{
    const LayoutConfig config
        = LayoutConfig::fromArchivedData(m_env.defaults().dataForKey(LayoutConfig::kDefaultsKey))
              .value_or(LayoutConfig());
    // The page size comes first because the limits below depend on it. A stored size that is not
    // valid leaves the present one in force.
    setPageSize(config.pageSize);
    // A record from elsewhere may name ids this grid does not have.
    const int lastStart = std::max(0, cellCount() - pageSize());
    // With 16 cells and pages of 9 the start may be at most 7, so a stored 55 becomes 7. The
    // selection is set directly, so the delegate is not told about it.
    m_startViewId = std::clamp(config.startViewId, 0, lastStart);
    m_selectedViewId = std::clamp(config.selectedViewId, 0, std::max(0, cellCount() - 1));
    // The frames and stream types of the restored page, not of the one the page size was set on.
    repickVideoViewController();
    chooseStreamTypes();
    setHideToolbar(config.hideToolbar);
}

// ---------------------------------------------------------------------------------------------------
// Notices

void MultyVideoViewsManager::handleToobarNotification(const Notification& notification)
{
    // Cells post from the main thread; the sender is compared by address only.
    VideoViewController* sender = nullptr;
    for (const auto& c : m_videoViewControllers)
        if (c.get() == notification.object)
            sender = c.get();
    // The click selects the cell before the command is carried out. For a cell of another grid the
    // sender stays null and the selection here does not change.
    handleViewClickedWithSender(sender);
    // Only cells post this notice, so its object is a cell (of this grid or another).
    handleActionWithUserInfo(
        notification.userInfo, static_cast<VideoViewController*>(const_cast<void*>(notification.object)));
}

void MultyVideoViewsManager::handleViewClickedWithSender(const VideoViewController* sender)
{
    if (!sender)
        return;
    const int end = m_startViewId + pageSize();
    for (int id = m_startViewId; id < end; ++id) {
        // Only cells on the page can be selected this way, and a click on the selected cell needs
        // no repaint.
        if (cell(id) == sender && id != m_selectedViewId) {
            selectCell(id);
            if (m_view)
                m_view->setNeedsDisplay();
            return;
        }
    }
}

void MultyVideoViewsManager::handleActionWithUserInfo(
    const QVariantMap& userInfo, VideoViewController* sender)
{
    using namespace LiveViewNotifications;
    if (!sender || userInfo.value(kVideoViewToolbarCommand).toInt() != VideoViewToolbarCommandTalk
        || !sender->curChannel())
        return;
    const int state = userInfo.value(kVideoViewToolbarButtonState).toInt();
    const int senderDevice = sender->device() ? sender->device()->uniqueId : -1;
    for (const auto& c : m_videoViewControllers) {
        // Only one cell talks: another device that was talking has its channel closed.
        if (c.get() != sender && c->isTalkable() && (!c->device() || c->device()->uniqueId != senderDevice))
            closeTalkOf(c.get());
        c->onTalkStateChange(0);
    }
    sender->onTalkStateChange(state);
}

void MultyVideoViewsManager::handleAlarmSnapNotificate(const Notification& notification)
{
    // The id is read here and only the number is passed on. The queued call then reaches the cells
    // on the grid's own thread, whichever thread posted the notice, and it is dropped if the grid
    // is gone by then.
    const int channelId = notification.userInfo.value(QString::fromLatin1(kAlarmChannelIdKey), -1).toInt();
    QMetaObject::invokeMethod(
        this,
        [this, channelId] {
            for (const auto& c : m_videoViewControllers)
                if (c->curChannelId() == channelId)
                    c->snap(SnapshotKindAlarm);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------------
// Mouse and keys

void MultyVideoViewsManager::hitSelect(const QPoint& pointInView, bool doubleClick)
{
    if (!m_view)
        return;
    // childAt() returns the innermost widget at the point, so a cell is selected when its own view
    // is hit and not a widget inside it.
    QWidget* hit = m_view->childAt(pointInView);
    if (!hit) {
        SLog_Log(0, __FILE__, __LINE__, "no hitted view");
        return;
    }
    const int end = m_startViewId + pageSize();
    for (int id = m_startViewId; id < end; ++id) {
        const VideoViewController* c = cell(id);
        if (c && c->view() == hit)
            selectCell(id);
    }
    m_view->setNeedsDisplay();
    // Comes after the selection, because the toggle works on the selected cell, which is now the
    // one under the pointer.
    if (doubleClick)
        toggleSignleWndMode();
}

void MultyVideoViewsManager::splitViewMouseDown(YRSplitView*, QMouseEvent* event)
{
    hitSelect(event->position().toPoint(), event->type() == QEvent::MouseButtonDblClick);
}

void MultyVideoViewsManager::splitViewRightMouseDown(YRSplitView*, QContextMenuEvent* event)
{
    // A right click selects without entering or leaving single-cell mode, so selectedObj() then
    // names what the clicked cell holds.
    hitSelect(event->pos(), false);
}

void MultyVideoViewsManager::splitViewKeyDown(YRSplitView*, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return;
    SLog_Log(0, __FILE__, __LINE__, "ESC");
    toggleFullScreenMode();
}
