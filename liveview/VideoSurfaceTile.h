#pragma once

// The picture layer of one video cell: the port it draws, whether it shows
// blank, and the frame it covers on its grid's VideoSurface (the frame of the
// cell's view). The surface draws every tile in one pass; a tile only records
// what the next drawing should do and asks for it. Main thread.

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

class VideoSurface;

class VideoSurfaceTile {
public:
    // Covers the frame of `frameView` (the cell's view) within the surface's parent.
    explicit VideoSurfaceTile(QWidget* frameView);
    ~VideoSurfaceTile();
    VideoSurfaceTile(const VideoSurfaceTile&) = delete;
    VideoSurfaceTile& operator=(const VideoSurfaceTile&) = delete;

    int port() const { return m_port; }
    // Binds the tile to a port (AVPLAY_NO_PORT unbinds); the next drawing shows
    // that port's last picture, or black when it has none.
    void setPort(int port);
    // The next drawing shows the port's latest picture.
    void render();
    // Black from the next drawing until the next render().
    void clear();
    // The port's last picture as a 24-bit RGB image; null when it has none.
    QImage snap() const;

    // Joins or leaves a surface (the grid's); leaving releases its GL objects.
    void attach(VideoSurface* surface);
    void detach();
    VideoSurface* surface() const;

    // The frame to draw in the surface's coordinates; empty while the cell's
    // view is hidden, off the surface's parent or given a zero frame.
    QRect frame() const;

    // For the surface's drawing.
    bool wantsPicture() const { return m_wantsPicture; }
    bool isBlank() const { return m_blank; }
    bool hasPicture() const { return m_hasPicture; }
    void pictureTaken(bool hasPicture);
    // The surface lost its GL objects: a picture on show is taken again.
    void pictureLost();

private:
    void askForDrawing();

    QPointer<QWidget> m_frameView;
    QPointer<VideoSurface> m_surface;
    int m_port;
    bool m_wantsPicture = false;
    bool m_blank = true;
    bool m_hasPicture = false;
};
