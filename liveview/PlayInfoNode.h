#pragma once

// One running port of a video grid: the channel and stream type it shows, the
// media-engine port, and the objects that draw from it (the grid's cells and
// attached render objects). The objects are held weakly: one that went away
// without leaving is dropped when the list is next read. Owned by the grid's
// port table; read and changed on the main thread.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class VideoViewProtocol;

class PlayInfoNode {
public:
    PlayInfoNode(std::int64_t chnId, int streamType, int port);

    // The key of a channel in a stream type: "%d_%d" (17 in the sub stream: "17_1").
    static QString keyFor(std::int64_t channelId, int streamType);
    QString key() const { return keyFor(chnId, streamType); }

    // No duplicates.
    void addView(VideoViewProtocol* view);
    void removeView(const VideoViewProtocol* view);
    bool containsView(const VideoViewProtocol* view) const;
    // The objects still alive, in the order they joined.
    std::vector<VideoViewProtocol*> viewList();
    bool isViewListEmpty();

    const std::int64_t chnId;
    const int streamType;
    const int port;

private:
    void dropGone();

    struct Entry {
        VideoViewProtocol* view;
        std::weak_ptr<const void> alive;
    };
    std::vector<Entry> m_viewList;
};
