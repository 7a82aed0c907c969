/*
 * Keeps three flags that tell the surface's next drawing what to do with one cell: take a new
 * picture, show black, or reuse what it has. setPort, render and clear set the flags and ask for a
 * repaint; the flags stay set while there is no surface, and attach asks again. The drawing
 * reports back through pictureTaken and pictureLost.
 */
#include "liveview/VideoSurfaceTile.h"

#include "liveview/VideoSurface.h"

#include "libplay/AVPlay.h"
#include "libplay/VidGridLayer/AVPLAYLayer.h"

#include <QWidget>

VideoSurfaceTile::VideoSurfaceTile(QWidget* frameView)
    : m_frameView(frameView)
    , m_port(AVPLAY_NO_PORT)
{
}

VideoSurfaceTile::~VideoSurfaceTile() { detach(); }

void VideoSurfaceTile::setPort(int port)
{
    m_port = port;
    m_wantsPicture = true;
    askForDrawing();
}

void VideoSurfaceTile::render()
{
    // m_blank stays as it is here: only pictureTaken lowers it, so a cleared tile counts as blank
    // until a drawing has taken a picture.
    m_wantsPicture = true;
    askForDrawing();
}

void VideoSurfaceTile::clear()
{
    m_blank = true;
    m_wantsPicture = false;
    askForDrawing();
}

QImage VideoSurfaceTile::snap() const { return AVPLAYLayer::snapOfPort(m_port); }

void VideoSurfaceTile::attach(VideoSurface* surface)
{
    if (m_surface == surface)
        return;
    detach();
    m_surface = surface;
    if (surface) {
        surface->addTile(this);
        m_hasPicture = false;
        m_wantsPicture = !m_blank;
        askForDrawing();
    }
}

void VideoSurfaceTile::detach()
{
    if (m_surface)
        m_surface->removeTile(this);
    m_surface = nullptr;
}

VideoSurface* VideoSurfaceTile::surface() const { return m_surface.data(); }

QRect VideoSurfaceTile::frame() const
{
    if (!m_frameView || !m_surface || m_frameView->isHidden()
        || m_frameView->parentWidget() != m_surface->parentWidget())
        return {};
    return m_frameView->geometry();
}

void VideoSurfaceTile::pictureTaken(bool hasPicture)
{
    m_wantsPicture = false;
    m_blank = false;
    m_hasPicture = hasPicture;
}

void VideoSurfaceTile::pictureLost()
{
    m_hasPicture = false;
    if (!m_blank)
        m_wantsPicture = true;
}

void VideoSurfaceTile::askForDrawing()
{
    if (m_surface)
        m_surface->update();
}
