#include "libplay/VidGridLayer/OpenGLVidGridLayer.h"

#include "libplay/VidGridLayer/OpenGLYUVRender.h"

#include <QCoreApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace {

// Every layer of the program shares one GL context group, across windows too
// (a settings editor's layer draws the same port as a grid cell). Qt reads the
// attribute when the application object is made, so it is set before main().
const bool kShareContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

} // namespace

OpenGLVidGridLayer::OpenGLVidGridLayer(QWidget* parent)
    : OpenGLVidGridLayer(0, parent)
{
}

OpenGLVidGridLayer::OpenGLVidGridLayer(int64_t vId, QWidget* parent)
    : QOpenGLWidget(parent)
    , m_vId(vId)
{
    QSurfaceFormat surface = format();
    surface.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    surface.setDepthBufferSize(24);
    setFormat(surface);
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
}

OpenGLVidGridLayer::~OpenGLVidGridLayer()
{
    // The context outlives this part of the object: it must not call back.
    disconnect(m_contextConnection);
    releaseGL();
}

void OpenGLVidGridLayer::releaseGL()
{
    if (!m_render)
        return;
    if (context()) {
        makeCurrent();
        m_render.reset();
        doneCurrent();
    } else {
        m_render.reset();
    }
}

OpenGLYUVRender* OpenGLVidGridLayer::render()
{
    if (!m_render)
        m_render = std::make_unique<OpenGLYUVRender>();
    return m_render.get();
}

bool OpenGLVidGridLayer::getData(void**, int*, int*, int*) { return false; }

QImage OpenGLVidGridLayer::snap() { return {}; }

void OpenGLVidGridLayer::clear()
{
    m_shouldClear = true;
    update();
}

QLabel* OpenGLVidGridLayer::textLayer()
{
    if (!m_textLayer) {
        m_textLayer = new QLabel(this);
        QFont font = m_textLayer->font();
        font.setPointSize(11);
        m_textLayer->setFont(font);
        m_textLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return m_textLayer;
}

void OpenGLVidGridLayer::initializeGL()
{
    if (!context() || !context()->isValid()) {
        qWarning("Error: Could not choose pixel format!");
        return;
    }
    // The widget gets a new context when it moves to another window: the
    // renderer's GL objects go with the old one.
    disconnect(m_contextConnection);
    m_contextConnection
        = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &OpenGLVidGridLayer::releaseGL);
}

void OpenGLVidGridLayer::paintGL()
{
    ++m_displayCount;
    OpenGLYUVRender* r = render();
    r->renderClear();
    void* data = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    if (!isHidden() && !m_shouldClear && getData(&data, &pitch, &width, &height) && data && width > 0
        && height > 0) {
        if (!r->textureY() || r->textureW() != width || r->textureH() != height) {
            r->destroyTexture();
            r->initTextureWithWidth(width, height);
        }
        r->updateTexturePixels(data, pitch, width, height);
        const qreal ratio = devicePixelRatioF();
        r->renderWithDstWidth(
            static_cast<int>(this->width() * ratio), static_cast<int>(this->height() * ratio));
    }
    m_shouldClear = false;
}
