#pragma once

// Anything that draws from one of a grid's ports: the grid's own cells and the
// render objects of other screens (the settings' area editors), which attach to
// a port the grid already runs. The grid calls every member on the main thread.
// The optional members do nothing here.
//
// A grid does not own the objects on its ports: it holds each with its
// lifetime(), so an object that goes away without detaching is simply dropped.

#include <QMetaType>

#include <memory>

class VideoViewProtocol {
public:
    VideoViewProtocol() = default;
    virtual ~VideoViewProtocol() = default;
    VideoViewProtocol(const VideoViewProtocol&) = delete;
    VideoViewProtocol& operator=(const VideoViewProtocol&) = delete;

    virtual void setPort(int port) = 0;
    virtual int port() const = 0;
    // A new picture is ready on the port.
    virtual void render() = 0;
    // Draw blank until the next picture.
    virtual void clear() = 0;
    // The uniqueId of the channel shown, -1 when none.
    virtual int curChannelId() const = 0;
    virtual int streamType() const = 0;
    virtual bool isListen() const = 0;

    virtual void setStreamType(int streamType) { (void)streamType; }
    // The port's listening changed (1 on, 0 off).
    virtual void onAudioStateChange(int listening) { (void)listening; }
    virtual void onTalkStateChange(int talking) { (void)talking; }

    // Expires when the object goes away.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

// Render objects travel in the "render obj" entry of the render notice.
Q_DECLARE_METATYPE(VideoViewProtocol*)
