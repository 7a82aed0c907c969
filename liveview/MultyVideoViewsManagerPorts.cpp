// The grid's port table: which port shows which channel in which stream type,
// the frame routing, render objects, and the media engine's reports.

#include "liveview/MultyVideoViewsManager.h"

#include "liveview/LiveViewNotifications.h"
#include "liveview/PlayInfoNode.h"
#include "liveview/VideoViewController.h"
#include "liveview/VideoViewProtocol.h"
#include "liveview/YRSplitView.h"

#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/model/Poll.h"
#include "libplay/recording/file/RecordFileFormat.h"
#include "platform/dispatch/DispatchQueue.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

bool onMainThread() { return QCoreApplication::instance() && QThread::currentThread() == qApp->thread(); }

} // namespace

std::uint64_t MultyVideoViewsManager::routeKey(std::int64_t channelId, int streamType)
{
    return (std::uint64_t(channelId) << 1) ^ std::uint64_t(streamType & 1);
}

PlayInfoNode* MultyVideoViewsManager::nodeWithPort(int port) const
{
    return port >= 0 && port < AVPLAY_MAX_PORT ? m_nodeByPort[size_t(port)] : nullptr;
}

// The lowest free port, started for this grid; AVPLAY_NO_PORT when none is free or none starts. The
// port kept for the SD-card playback's sound is passed over: the ports above it are tried in turn.
int MultyVideoViewsManager::startPort()
{
    const int first = AVPLAY_FreePort();
    if (first == AVPLAY_NO_PORT)
        return AVPLAY_NO_PORT;
    auto start = [this](int port) {
        // A free port has no video thread: the pace of its last stream goes before the new one starts.
        m_lastPictureNs[size_t(port)].store(0, std::memory_order_relaxed);
        m_pictureIntervalNs[size_t(port)].store(0, std::memory_order_relaxed);
        if (!AVPLAY_Play(port, nullptr, &MultyVideoViewsManager::audioStateChange,
                &MultyVideoViewsManager::decodeComplete, this))
            return false;
        // Before the port is in the table: no frame has reached it yet.
        AVPLAY_SetPlayType(port, AVPLAY_PLAYTYPE_REALTIME);
        return true;
    };
    if (first != SD_PLAYBACK_AUDIO_PORT)
        return start(first) ? first : AVPLAY_NO_PORT;
    for (int port = SD_PLAYBACK_AUDIO_PORT + 1; port < AVPLAY_MAX_PORT; ++port)
        if (start(port))
            return port;
    return AVPLAY_NO_PORT;
}

void MultyVideoViewsManager::stopPorts(const std::vector<int>& ports)
{
    for (int port : ports) {
        m_decoded[size_t(port)].store(false);
        m_portStops->async([port] { AVPLAY_Stop(port); });
    }
}

void MultyVideoViewsManager::updatePlayInfos()
{
    std::vector<int> stopped;
    {
        std::lock_guard lock(m_lock);
        for (const auto& c : m_videoViewControllers) {
            if (!c->curChannel())
                continue;
            const int channelId = c->curChannel()->uniqueId;
            const QString key = PlayInfoNode::keyFor(channelId, c->streamType());
            std::shared_ptr<PlayInfoNode> node = m_playInfos.value(key);
            if (!node) {
                const int port = startPort();
                if (port != AVPLAY_NO_PORT) {
                    node = std::make_shared<PlayInfoNode>(channelId, c->streamType(), port);
                    m_playInfos.insert(key, node);
                    m_routes[routeKey(channelId, c->streamType())] = port;
                    m_nodeByPort[size_t(port)] = node.get();
                }
            }
            if (!node) {
                // Never left on its old port, which shows another channel.
                c->setPort(AVPLAY_NO_PORT);
                continue;
            }
            c->setPort(node->port);
            node->addView(c.get());
        }
        for (const QString& key : QStringList(m_playInfos.keys())) {
            const std::shared_ptr<PlayInfoNode> node = m_playInfos.value(key);
            for (VideoViewProtocol* view : node->viewList())
                if (view->port() != node->port)
                    node->removeView(view);
            if (!node->isViewListEmpty() || existGroupRetainStream(key))
                continue;
            m_playInfos.remove(key);
            m_routes.erase(routeKey(node->chnId, node->streamType));
            m_nodeByPort[size_t(node->port)] = nullptr;
            stopped.push_back(node->port);
        }
    }
    stopPorts(stopped);
}

bool MultyVideoViewsManager::existGroupRetainStream(const QString& key) const
{
    for (const auto& c : m_videoViewControllers) {
        if (!c->group())
            continue;
        for (const auto& child : c->group()->children) {
            const auto poll = std::dynamic_pointer_cast<Poll>(child);
            if (poll && PlayInfoNode::keyFor(poll->channelId, c->streamType()) == key)
                return true;
        }
    }
    return false;
}

int MultyVideoViewsManager::queryPortWithChannelId(int channelId, int streamType) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_routes.find(routeKey(channelId, streamType));
    return it == m_routes.end() ? AVPLAY_NO_PORT : it->second;
}

void MultyVideoViewsManager::stopAcceptAll()
{
    holdPaintingForThisPass();
    std::vector<int> stopped;
    {
        std::lock_guard lock(m_lock);
        for (const auto& c : m_videoViewControllers) {
            c->setCurChannel(nullptr);
            c->setGroup(nullptr);
            c->setVideoState(VideoStateNoVideo);
            c->clear();
            c->setPort(AVPLAY_NO_PORT);
        }
        for (const auto& node : m_playInfos)
            stopped.push_back(node->port);
        m_playInfos.clear();
        m_routes.clear();
        m_nodeByPort.fill(nullptr);
    }
    stopPorts(stopped);
}

QHash<QString, int> MultyVideoViewsManager::playInfoPorts() const
{
    std::lock_guard lock(m_lock);
    QHash<QString, int> ports;
    for (auto it = m_playInfos.begin(); it != m_playInfos.end(); ++it)
        ports.insert(it.key(), it.value()->port);
    return ports;
}

std::vector<VideoViewProtocol*> MultyVideoViewsManager::viewsOnKey(const QString& key) const
{
    std::lock_guard lock(m_lock);
    const auto node = m_playInfos.value(key);
    return node ? node->viewList() : std::vector<VideoViewProtocol*>();
}

void MultyVideoViewsManager::handleRegisteredRenderNotification(const Notification& notification)
{
    using namespace LiveViewNotifications;
    const QVariant object = notification.userInfo.value(kRenderObj);
    if (!object.canConvert<VideoViewProtocol*>())
        return;
    VideoViewProtocol* render = object.value<VideoViewProtocol*>();
    if (!render)
        return;
    const bool attach = notification.userInfo.value(kRegistOrUnrigist).toBool();
    std::lock_guard lock(m_lock);
    if (attach) {
        for (int type : { 0, 1 }) {
            const auto node = m_playInfos.value(PlayInfoNode::keyFor(render->curChannelId(), type));
            if (!node)
                continue;
            render->setStreamType(type);
            render->setPort(node->port);
            node->addView(render);
            return;
        }
        return;
    }
    if (const auto node
        = m_playInfos.value(PlayInfoNode::keyFor(render->curChannelId(), render->streamType())))
        node->removeView(render);
    render->setPort(AVPLAY_NO_PORT);
}

// ---------------------------------------------------------------------------------------------------
// Frame input

void MultyVideoViewsManager::didRecivedData(
    void* data, int length, int type, double timeStamp, int channelId, int streamType)
{
    if (type != NET_FRAME_VIDEO && type != NET_FRAME_AUDIO)
        return;
    int port = AVPLAY_NO_PORT;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_routes.find(routeKey(channelId, streamType));
        if (it == m_routes.end())
            return;
        port = it->second;
    }
    if (length <= 0)
        return;
    if (type == NET_FRAME_VIDEO)
        AVPLAY_InputVideoData(port, data, static_cast<unsigned long>(length), timeStamp);
    else
        AVPLAY_InputAudioData(port, data, static_cast<unsigned long>(length), timeStamp);
}

void MultyVideoViewsManager::videoPlayer(
    VideoPlayer*, const void* data, unsigned long length, int type, double timeStamp, int channelId)
{
    if (type != FILE_FRAME_VIDEO && type != FILE_FRAME_AUDIO)
        return;
    int port = AVPLAY_NO_PORT;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_routes.find(routeKey(channelId, NET_STREAM_MAIN));
        if (it == m_routes.end())
            return;
        port = it->second;
    }
    if (type == FILE_FRAME_VIDEO)
        AVPLAY_InputVideoData(port, data, length, timeStamp);
    else
        AVPLAY_InputAudioData(port, data, length, timeStamp);
}

// ---------------------------------------------------------------------------------------------------
// Media-engine reports

void MultyVideoViewsManager::audioStateChange(int port, int listening, void* user)
{
    auto* grid = static_cast<MultyVideoViewsManager*>(user);
    if (onMainThread()) {
        grid->deliverAudioState(port, listening);
        return;
    }
    // Off the main thread this runs under the port's control lock: reading the table here could
    // wait for a port update that waits for that very port.
    QMetaObject::invokeMethod(
        grid, [grid, port, listening] { grid->deliverAudioState(port, listening); }, Qt::QueuedConnection);
}

void MultyVideoViewsManager::deliverAudioState(int port, int listening)
{
    PlayInfoNode* node = nodeWithPort(port);
    if (!node)
        return;
    for (VideoViewProtocol* view : node->viewList())
        view->onAudioStateChange(listening);
}

void MultyVideoViewsManager::decodeComplete(int port, void* user)
{
    auto* grid = static_cast<MultyVideoViewsManager*>(user);
    if (port < 0 || port >= AVPLAY_MAX_PORT)
        return;
    // One writer per port (its video thread): the interval is smoothed over about 8 pictures, and a
    // gap counts as at most twice the interval so far, so that a stall or a restart of the stream
    // slows the clock by an eighth at most (a stream gone fast again would lose pictures until then).
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    const std::int64_t last = grid->m_lastPictureNs[size_t(port)].exchange(now, std::memory_order_relaxed);
    if (last > 0) {
        auto& interval = grid->m_pictureIntervalNs[size_t(port)];
        const std::int64_t old = interval.load(std::memory_order_relaxed);
        const std::int64_t gap
            = std::clamp<std::int64_t>(now - last, 1'000'000, old > 0 ? 2 * old : 1'000'000'000);
        interval.store(old > 0 ? old + (gap - old) / 8 : gap, std::memory_order_relaxed);
    }
    grid->m_decoded[size_t(port)].store(true, std::memory_order_release);
    // Only the picture that finds the clock idle wakes the main thread.
    if (grid->m_clockIdle.exchange(false, std::memory_order_acq_rel))
        QMetaObject::invokeMethod(grid, &MultyVideoViewsManager::startFrameClock, Qt::QueuedConnection);
}

int MultyVideoViewsManager::frameIntervalMs() const
{
    const QScreen* screen = m_view && m_view->screen() ? m_view->screen() : QGuiApplication::primaryScreen();
    const double rate = screen && screen->refreshRate() >= 1.0 ? screen->refreshRate() : 60.0;
    return std::max(1, int(std::lround(1000.0 / rate)));
}

int MultyVideoViewsManager::frameClockIntervalMs(int displayIntervalMs, std::int64_t fastestPictureIntervalNs)
{
    // 5/8 of the picture interval: at 25 pictures a second a drawing every 25 ms, so a picture
    // 15 ms early or late still finds the one before it drawn.
    const std::int64_t share = fastestPictureIntervalNs * 5 / 8 / 1'000'000;
    return int(
        std::clamp<std::int64_t>(share, displayIntervalMs, std::max(displayIntervalMs, kFrameClockMaxMs)));
}

void MultyVideoViewsManager::startFrameClock()
{
    frameTick();
    if (!m_clockIdle.load() && !m_frameClock.isActive()) {
        if (m_frameClock.interval() < 1)
            m_frameClock.setInterval(frameIntervalMs());
        m_frameClock.start();
    }
}

void MultyVideoViewsManager::frameTick()
{
    bool any = false;
    bool unknownPace = false;
    std::int64_t fastest = 0;
    for (int port = 0; port < AVPLAY_MAX_PORT; ++port) {
        if (!m_decoded[size_t(port)].exchange(false, std::memory_order_acq_rel))
            continue;
        any = true;
        PlayInfoNode* node = nodeWithPort(port);
        if (!node || node->viewList().empty())
            continue;
        const std::int64_t interval = m_pictureIntervalNs[size_t(port)].load(std::memory_order_relaxed);
        if (interval <= 0)
            unknownPace = true;
        else if (fastest == 0 || interval < fastest)
            fastest = interval;
        for (VideoViewProtocol* view : node->viewList())
            view->render();
    }
    if (any) {
        // A stream of unknown pace counts as the fastest (the display's rate). The period moves
        // only by 2 ms or more: each change restarts the clock.
        const int interval = frameClockIntervalMs(frameIntervalMs(), unknownPace ? 0 : fastest);
        if (std::abs(interval - m_frameClock.interval()) >= 2)
            m_frameClock.setInterval(interval);
        return;
    }
    // Nothing came during a whole frame: the clock stops, and the next picture starts it again. A
    // picture that came between the pass above and the stop keeps it running.
    m_clockIdle.store(true, std::memory_order_release);
    for (const auto& decoded : m_decoded) {
        if (decoded.load(std::memory_order_acquire) && m_clockIdle.exchange(false, std::memory_order_acq_rel))
            return;
    }
    m_frameClock.stop();
}
