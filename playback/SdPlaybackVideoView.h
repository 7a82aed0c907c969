#pragma once

// The picture area of the SD-card playback window: holds the picture layer; a
// double click or Esc toggles full screen, other keys are swallowed. Main thread.

#include <QWidget>

class SdPlaybackLayer;

class SdPlaybackVideoView : public QWidget {
    Q_OBJECT
public:
    explicit SdPlaybackVideoView(QWidget* parent = nullptr);

    void setLayer(SdPlaybackLayer* layer);
    SdPlaybackLayer* layer() const { return m_layer; }
    bool isFullScreen() const { return m_isFullScreen; }
    void fullScreen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SdPlaybackLayer* m_layer = nullptr;
    bool m_isFullScreen = false;
};
