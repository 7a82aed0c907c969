/*
 * Shows the picture layer inside the playback window and turns itself into a full-screen window
 * and back. Double clicks on the layer are caught by an event filter and keys arrive through a
 * focus proxy, so both end in fullScreen().
 */
#include "playback/SdPlaybackVideoView.h"

#include "playback/SdPlaybackLayer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cstdio>

SdPlaybackVideoView::SdPlaybackVideoView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void SdPlaybackVideoView::setLayer(SdPlaybackLayer* layer)
{
    m_layer = layer;
    layout()->addWidget(layer);
    // The layer's own clicks and keys are the view's.
    layer->installEventFilter(this);
    layer->setFocusProxy(this);
}

bool SdPlaybackVideoView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_layer && event->type() == QEvent::MouseButtonDblClick) {
        mouseDoubleClickEvent(static_cast<QMouseEvent*>(event));
        // Stops the event here; passed on, it could reach this view as the layer's parent and
        // toggle a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SdPlaybackVideoView::keyPressEvent(QKeyEvent* event)
{
    std::fprintf(stderr, "SdPlaybackVideoView keyDown\n");
    if (event->key() == Qt::Key_Escape)
        fullScreen();
    event->accept();
}

void SdPlaybackVideoView::mousePressEvent(QMouseEvent* event)
{
    std::fprintf(stderr, "SdPlaybackVideoView mouseDown 1\n");
    setFocus();
    QWidget::mousePressEvent(event);
}

void SdPlaybackVideoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    std::fprintf(stderr, "SdPlaybackVideoView mouseDown  2\n");
    event->accept();
    fullScreen();
}

void SdPlaybackVideoView::fullScreen()
{
    if (!m_isFullScreen) {
        // Only a window can fill the screen, so the child becomes one first. Changing the flag
        // hides the widget, hence the show call that follows in both branches.
        setWindowFlag(Qt::Window, true);
        showFullScreen();
        m_isFullScreen = isWindow();
    } else {
        setWindowFlag(Qt::Window, false);
        showNormal();
        show();
        m_isFullScreen = false;
    }
    // Changing the window flag can lose the focus, and Esc has to keep working.
    setFocus();
}
