#pragma once

// The picture layer of the SD-card playback window: keeps the last decoded
// picture (planar YUV 4:2:0) the stream handed over and draws it when asked.
// putData() runs on the stream's pacing thread; drawing and the rest on the main
// thread; the lock guards the picture fields and the draw that reads them.

#include "libplay/VidGridLayer/OpenGLVidGridLayer.h"

#include <mutex>
#include <vector>

class SdPlaybackLayer : public OpenGLVidGridLayer {
    Q_OBJECT
public:
    explicit SdPlaybackLayer(QWidget* parent = nullptr);

    // Copies a picture in; a length not positive, or not the size of a
    // width x height picture, is dropped.
    void putData(const char* data, int dataLen, int width, int height);
    void freeData();

    bool getData(void** data, int* pitch, int* width, int* height) override;
    QImage snap() override { return {}; }

    int videoWidth() const;
    int videoHeight() const;
    int videoDataLen() const;
    // The picture's bytes (tests).
    std::vector<char> pictureBytes() const;

protected:
    void paintGL() override;

private:
    mutable std::mutex m_lock;
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    std::vector<char> m_videoData;
    int m_videoDataLen = 0;
};
