#pragma once

// Base of every video tile: an OpenGL widget that draws the planar YUV 4:2:0
// picture its subclass supplies (getData), or black. It is drawn only when
// marked (update() / clear()), never on a timer of its own. Main thread only.

#include <QImage>
#include <QOpenGLWidget>

#include <cstdint>
#include <memory>

class OpenGLYUVRender;
class QLabel;

class OpenGLVidGridLayer : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit OpenGLVidGridLayer(QWidget* parent = nullptr);
    // A tile with an identifier for its owner.
    explicit OpenGLVidGridLayer(int64_t vId, QWidget* parent = nullptr);
    ~OpenGLVidGridLayer() override;

    int64_t vId() const { return m_vId; }
    void setVId(int64_t vId) { m_vId = vId; }
    bool shouldClear() const { return m_shouldClear; }
    void setShouldClear(bool clear) { m_shouldClear = clear; }
    bool isInSingleViewMode() const { return m_inSingleViewMode; }
    void setInSingleViewMode(bool single) { m_inSingleViewMode = single; }

    // The renderer, made on first use; needs this layer's context current.
    OpenGLYUVRender* render();
    // The picture to draw: planar YUV 4:2:0, Y pitch in bytes. None here.
    virtual bool getData(void** data, int* pitch, int* width, int* height);
    // A 24-bit RGB snapshot of the picture; a null image here.
    virtual QImage snap();
    // Draws black once at the next display, and asks for that display.
    void clear();
    // A text line over the picture (11-point font), made on first use.
    QLabel* textLayer();
    // Displays since the layer was made (each one a paintGL).
    int displayCount() const { return m_displayCount; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void releaseGL();

    int64_t m_vId = 0;
    bool m_shouldClear = false;
    bool m_inSingleViewMode = false;
    int m_displayCount = 0;
    std::unique_ptr<OpenGLYUVRender> m_render;
    QLabel* m_textLayer = nullptr;
    QMetaObject::Connection m_contextConnection;
};
