#include "liveview/VideoSurface.h"

#include "liveview/VideoSurfaceTile.h"

#include "core/helpers/BottomLeftOrigin.h"
#include "libplay/AVPlay.h"
#include "libplay/VidGridLayer/OpenGLYUVRender.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <cstdlib>

VideoSurface::VideoSurface(QWidget* parent)
    : QOpenGLWidget(parent)
{
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
    // Clicks go to the grid view under it; the cells' views lie above it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

VideoSurface::~VideoSurface()
{
    disconnect(m_contextConnection);
    for (VideoSurfaceTile* tile : std::vector<VideoSurfaceTile*>(m_tiles))
        tile->detach();
    releaseGL();
}

void VideoSurface::requireContext(const QOpenGLContext* context)
{
    if (context && context->isValid())
        return;
    // Without pictures the program is of no use: it ends, and with a failure status.
    qCritical("failed to init openGLVidGridLayer");
    std::exit(EXIT_FAILURE);
}

void VideoSurface::addTile(VideoSurfaceTile* tile)
{
    if (tile && std::find(m_tiles.begin(), m_tiles.end(), tile) == m_tiles.end())
        m_tiles.push_back(tile);
}

void VideoSurface::removeTile(VideoSurfaceTile* tile)
{
    const auto it = std::find(m_tiles.begin(), m_tiles.end(), tile);
    if (it == m_tiles.end())
        return;
    m_tiles.erase(it);
    const auto renderer = m_renderers.find(tile);
    if (renderer == m_renderers.end())
        return;
    if (context()) {
        makeCurrent();
        m_renderers.erase(renderer);
        doneCurrent();
    } else {
        m_renderers.erase(renderer);
    }
    update();
}

void VideoSurface::releaseGL()
{
    if (!m_programOwner && m_renderers.empty())
        return;
    const bool current = context() != nullptr;
    if (current)
        makeCurrent();
    m_renderers.clear();
    m_programOwner.reset();
    if (current)
        doneCurrent();
    for (VideoSurfaceTile* tile : m_tiles)
        tile->pictureLost();
}

void VideoSurface::initializeGL()
{
    requireContext(context());
    // A move to another window brings a new context: the GL objects go with the old one.
    disconnect(m_contextConnection);
    m_contextConnection
        = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &VideoSurface::releaseGL);
}

OpenGLYUVRender* VideoSurface::rendererFor(VideoSurfaceTile* tile)
{
    if (!m_programOwner)
        m_programOwner = std::make_unique<OpenGLYUVRender>();
    auto& renderer = m_renderers[tile];
    if (!renderer)
        renderer = std::make_unique<OpenGLYUVRender>(m_programOwner.get());
    return renderer.get();
}

QRect VideoSurface::toGL(const QRect& frame) const
{
    const qreal ratio = devicePixelRatioF();
    const QRectF scaled(frame.x() * ratio, frame.y() * ratio, frame.width() * ratio, frame.height() * ratio);
    return BottomLeftOrigin::rounded(BottomLeftOrigin::toBottomLeft(scaled, height() * ratio));
}

void VideoSurface::fill(const QRect& glFrame, QRgb colour)
{
    QOpenGLFunctions* gl = context()->functions();
    gl->glScissor(glFrame.x(), glFrame.y(), glFrame.width(), glFrame.height());
    gl->glClearColor(qRed(colour) / 255.0f, qGreen(colour) / 255.0f, qBlue(colour) / 255.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
}

void VideoSurface::upload(VideoSurfaceTile* tile)
{
    OpenGLYUVRender* renderer = rendererFor(tile);
    const int port = tile->port();
    bool got = false;
    if (AVPLAY_DecodeLock(port)) {
        // The decoder's own planes: nothing is copied before the upload.
        const uint8_t* planes[3] = {};
        int pitches[3] = {};
        int width = 0;
        int height = 0;
        got = AVPLAY_GetDecodedPlanes(port, planes, pitches, &width, &height) && planes[0] && width > 0
            && height > 0 && pitches[0] >= width;
        if (got) {
            if (!renderer->textureY() || renderer->textureW() != width || renderer->textureH() != height) {
                renderer->destroyTexture();
                renderer->initTextureWithWidth(width, height);
            }
            renderer->updateTexturePlanes(planes, pitches, width, height);
            ++m_uploadCount;
            if (m_pictureObserver)
                m_pictureObserver(*tile, planes[0], pitches[0], width, height);
        }
        AVPLAY_DecodeUnLock(port);
    }
    tile->pictureTaken(got);
}

void VideoSurface::paintGL()
{
    ++m_drawCount;
    // Every new picture first, then every drawing: a texture changed between two drawings of one pass
    // makes a software renderer finish the drawings queued so far, which once per tile costs more
    // than the drawing itself.
    std::vector<std::pair<VideoSurfaceTile*, QRect>> shown;
    shown.reserve(m_tiles.size());
    for (VideoSurfaceTile* tile : m_tiles) {
        const QRect frame = tile->frame();
        if (frame.isEmpty())
            continue;
        if (tile->wantsPicture())
            upload(tile);
        shown.emplace_back(tile, toGL(frame));
    }
    QOpenGLFunctions* gl = context()->functions();
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glClearColor(
        qRed(kGapColour) / 255.0f, qGreen(kGapColour) / 255.0f, qBlue(kGapColour) / 255.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glEnable(GL_SCISSOR_TEST);
    if (m_selectionFrame) {
        const QRect selection = m_selectionFrame();
        if (!selection.isEmpty())
            fill(toGL(selection), kSelectionColour);
    }
    for (const auto& [tile, glFrame] : shown) {
        // A picture covers its whole viewport: only a cell without one is filled black (a scissored
        // clear is one more drawing of the cell for a software renderer).
        // The scissor box is the cell's own: the one left by the last fill would cut the picture away.
        if (!tile->isBlank() && tile->hasPicture()) {
            gl->glScissor(glFrame.x(), glFrame.y(), glFrame.width(), glFrame.height());
            rendererFor(tile)->renderInViewport(glFrame.x(), glFrame.y(), glFrame.width(), glFrame.height());
        } else
            fill(glFrame, 0xff000000);
    }
    gl->glDisable(GL_SCISSOR_TEST);
}
