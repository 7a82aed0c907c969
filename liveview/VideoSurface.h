#pragma once

// The one OpenGL surface of a grid view. It lies under the cells' views, covers
// the whole grid view, and draws in one pass the gaps, the red frame around the
// selected cell and every cell's picture as a viewport of its own, each with the
// OpenGLYUVRender of its tile (all of them sharing one shader program). A
// tile's picture is uploaded only when the tile asked for it; the others are
// drawn from their textures. Drawings are asked with update(), which Qt merges
// into one per event-loop pass; the grid's frame clock asks at most once per
// display frame. Main thread.

#include <QOpenGLWidget>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class OpenGLYUVRender;
class VideoSurfaceTile;

class VideoSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    // The frame to outline in red, in this surface's coordinates; empty for none.
    using SelectionFrame = std::function<QRect()>;
    // Sees each picture as it is uploaded (diagnostics and benchmarks): the tile,
    // its luma plane with its pitch, and the picture's size. Inside the drawing,
    // with the port's decode lock held: it must be quick.
    using PictureObserver = std::function<void(
        const VideoSurfaceTile& tile, const uint8_t* luma, int pitch, int width, int height)>;

    static constexpr QRgb kGapColour = 0xff202020;
    static constexpr QRgb kSelectionColour = 0xffff0000;
    static constexpr int kSelectionMargin = 2;

    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    void setSelectionFrame(SelectionFrame frame) { m_selectionFrame = std::move(frame); }
    void setPictureObserver(PictureObserver observer) { m_pictureObserver = std::move(observer); }

    // Tiles join and leave through VideoSurfaceTile::attach and detach.
    void addTile(VideoSurfaceTile* tile);
    void removeTile(VideoSurfaceTile* tile);
    const std::vector<VideoSurfaceTile*>& tiles() const { return m_tiles; }

    // Drawings since the surface was made, and pictures uploaded.
    std::uint64_t drawCount() const { return m_drawCount; }
    std::uint64_t uploadCount() const { return m_uploadCount; }

    // Logs "failed to init openGLVidGridLayer" and ends the process with a
    // failure status unless `context` is a valid GL context.
    static void requireContext(const QOpenGLContext* context);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void releaseGL();
    OpenGLYUVRender* rendererFor(VideoSurfaceTile* tile);
    // Takes the port's last picture into the tile's textures.
    void upload(VideoSurfaceTile* tile);
    QRect toGL(const QRect& frame) const;
    void fill(const QRect& glFrame, QRgb colour);

    SelectionFrame m_selectionFrame;
    PictureObserver m_pictureObserver;
    std::vector<VideoSurfaceTile*> m_tiles;
    // The program's owner first, then one renderer per tile, all in this surface's context.
    std::unique_ptr<OpenGLYUVRender> m_programOwner;
    std::unordered_map<const VideoSurfaceTile*, std::unique_ptr<OpenGLYUVRender>> m_renderers;
    QMetaObject::Connection m_contextConnection;
    std::uint64_t m_drawCount = 0;
    std::uint64_t m_uploadCount = 0;
};
