/*
 * Tracks which objects draw from one port. Each entry pairs a raw pointer with a weak token from
 * the object's lifetime(), and the pointer counts only while that token has not expired.
 */
#include "liveview/PlayInfoNode.h"

#include "liveview/VideoViewProtocol.h"

#include <algorithm>

PlayInfoNode::PlayInfoNode(std::int64_t chnId, int streamType, int port)
    : chnId(chnId)
    , streamType(streamType)
    , port(port)
{
}

QString PlayInfoNode::keyFor(std::int64_t channelId, int streamType)
{
    return QStringLiteral("%1_%2").arg(channelId).arg(streamType);
}

void PlayInfoNode::addView(VideoViewProtocol* view)
{
    if (!view || containsView(view))
        return;
    m_viewList.push_back({ view, view->lifetime() });
}

void PlayInfoNode::removeView(const VideoViewProtocol* view)
{
    // Sweeps out expired entries as well. Only addresses are compared, so the argument is not
    // dereferenced.
    std::erase_if(m_viewList, [view](const Entry& e) { return e.view == view || e.alive.expired(); });
}

bool PlayInfoNode::containsView(const VideoViewProtocol* view) const
{
    // The address alone is not enough: a new object may sit where a dead one was and must not pass
    // for already listed.
    return std::any_of(m_viewList.begin(), m_viewList.end(),
        [view](const Entry& e) { return e.view == view && !e.alive.expired(); });
}

std::vector<VideoViewProtocol*> PlayInfoNode::viewList()
{
    // Sweeping first keeps dangling pointers out of the returned copy.
    dropGone();
    std::vector<VideoViewProtocol*> views;
    views.reserve(m_viewList.size());
    for (const Entry& e : m_viewList)
        views.push_back(e.view);
    return views;
}

bool PlayInfoNode::isViewListEmpty()
{
    dropGone();
    return m_viewList.empty();
}

void PlayInfoNode::dropGone()
{
    std::erase_if(m_viewList, [](const Entry& e) { return e.alive.expired(); });
}
