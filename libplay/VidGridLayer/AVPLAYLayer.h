#pragma once

// The video tile bound to a playback port: each display draws the port's
// last decoded picture, read under the port's decode lock. Main thread only.

#include "libplay/VidGridLayer/OpenGLVidGridLayer.h"

class AVPLAYLayer : public OpenGLVidGridLayer {
    Q_OBJECT
public:
    // Bound to no port (AVPLAY_NO_PORT).
    explicit AVPLAYLayer(QWidget* parent = nullptr);

    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }

    // Call with the port's decode lock held (the display takes it).
    bool getData(void** data, int* pitch, int* width, int* height) override;
    // The port's last picture as a 24-bit RGB image that owns its pixels;
    // a null image when the port has none.
    QImage snap() override;
    // The same for any port, for drawers of ports that are no layer.
    static QImage snapOfPort(int port);

protected:
    void paintGL() override;

private:
    int m_port;
};
