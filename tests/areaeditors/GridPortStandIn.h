#pragma once

// A stand-in for the live grid's share of the render notice in the editor tests: a
// port table keyed "%d_%u" (channel id, stream type) with a real media-engine port per
// key, fed with the gateway's live frames; attach looks for the main stream and then
// the sub stream and binds the render object, detach unbinds it (port -1); every
// decoded picture makes each object on that port render, on the main queue. The
// objects are held weakly, as the grid holds them. It counts the notices it handles.

#include "liveview/LiveViewNotifications.h"
#include "liveview/VideoViewProtocol.h"

#include "gateway/DispatchProtocal.h"
#include "libplay/AVPlay.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace areaedittest {

class GridPortStandIn : public QObject, public DispatchProtocal {
public:
    GridPortStandIn()
        : m_observer(LiveViewNotifications::kRegistedRender, nullptr,
            [this](const Notification& n) { handleRenderNotice(n); })
    {
    }
    ~GridPortStandIn() override
    {
        m_observer.reset();
        std::vector<int> ports;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& node : m_nodes)
                ports.push_back(node->port);
            m_nodes.clear();
            m_routes.clear();
        }
        for (int port : ports)
            AVPLAY_Stop(port);
    }

    static QString keyFor(int channelId, unsigned streamType)
    {
        return QString::asprintf("%d_%u", channelId, streamType);
    }

    // Starts a port for the channel in the stream type; its number, or -1.
    int startPort(int channelId, int streamType)
    {
        const int port = AVPLAY_FreePort();
        if (port == AVPLAY_NO_PORT || !AVPLAY_Play(port, nullptr, nullptr, &GridPortStandIn::decoded, this))
            return AVPLAY_NO_PORT;
        AVPLAY_SetPlayType(port, AVPLAY_PLAYTYPE_REALTIME);
        auto node = std::make_shared<Node>();
        node->port = port;
        std::lock_guard lock(m_mutex);
        m_nodes.insert(keyFor(channelId, unsigned(streamType)), node);
        m_routes[{ channelId, streamType }] = port;
        return port;
    }

    void didRecivedData(
        void* data, int length, int type, double timeStamp, int channelId, int streamType) override
    {
        if (type != NET_FRAME_VIDEO || length <= 0)
            return;
        int port = AVPLAY_NO_PORT;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_routes.find({ channelId, streamType });
            if (it == m_routes.end())
                return;
            port = it->second;
        }
        AVPLAY_InputVideoData(port, data, static_cast<unsigned long>(length), timeStamp);
    }

    // The live objects on a key's port.
    std::vector<VideoViewProtocol*> viewsOn(const QString& key)
    {
        std::lock_guard lock(m_mutex);
        const auto node = m_nodes.value(key);
        std::vector<VideoViewProtocol*> views;
        if (node)
            for (const auto& e : node->views)
                if (!e.alive.expired())
                    views.push_back(e.view);
        return views;
    }

    std::atomic<int> attaches { 0 };
    std::atomic<int> detaches { 0 };
    std::atomic<int> renders { 0 };

private:
    struct Entry {
        VideoViewProtocol* view;
        std::weak_ptr<const void> alive;
    };
    struct Node {
        int port = AVPLAY_NO_PORT;
        std::vector<Entry> views;
    };

    void handleRenderNotice(const Notification& n)
    {
        using namespace LiveViewNotifications;
        const QVariant object = n.userInfo.value(kRenderObj);
        if (!object.canConvert<VideoViewProtocol*>())
            return;
        VideoViewProtocol* render = object.value<VideoViewProtocol*>();
        if (!render)
            return;
        std::lock_guard lock(m_mutex);
        if (n.userInfo.value(kRegistOrUnrigist).toBool()) {
            ++attaches;
            for (unsigned type : { 0u, 1u }) {
                const auto node = m_nodes.value(keyFor(render->curChannelId(), type));
                if (!node)
                    continue;
                render->setStreamType(int(type));
                render->setPort(node->port);
                node->views.push_back({ render, render->lifetime() });
                return;
            }
            return;
        }
        ++detaches;
        if (const auto node = m_nodes.value(keyFor(render->curChannelId(), unsigned(render->streamType()))))
            std::erase_if(
                node->views, [render](const Entry& e) { return e.view == render || e.alive.expired(); });
        render->setPort(AVPLAY_NO_PORT);
    }

    // The port's video thread: only posts to the main queue.
    static void decoded(int port, void* user)
    {
        auto* self = static_cast<GridPortStandIn*>(user);
        QMetaObject::invokeMethod(
            self, [self, port] { self->renderPort(port); }, Qt::QueuedConnection);
    }

    void renderPort(int port)
    {
        std::vector<VideoViewProtocol*> views;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& node : m_nodes) {
                if (node->port != port)
                    continue;
                std::erase_if(node->views, [](const Entry& e) { return e.alive.expired(); });
                for (const auto& e : node->views)
                    views.push_back(e.view);
            }
        }
        for (VideoViewProtocol* view : views) {
            ++renders;
            view->render();
        }
    }

    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<Node>> m_nodes;
    std::map<std::pair<int, int>, int> m_routes;
    NotificationObserver m_observer;
};

} // namespace areaedittest
