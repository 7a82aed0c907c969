// The OpenGL video layers, drawn under the test X server and read back: the
// shader's colours and orientation, texture reuse, a layer bound to a
// playing port, black after clear and without a picture, and snapshots.

#include "libplay/AVPlay.h"
#include "libplay/VidGridLayer/AVPLAYLayer.h"
#include "libplay/VidGridLayer/OpenGLVidGridLayer.h"
#include "libplay/VidGridLayer/OpenGLYUVRender.h"
#include "tests/libplay/fixtures/MediaClips.h"
#include "tests/libplay/fixtures/PortEvents.h"
#include "tests/libplay/fixtures/PortFixture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QWindow>

#include <array>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

using namespace mediaclips;

namespace {

// The shader's conversion, on byte values.
QRgb shaderColour(int y, int u, int v)
{
    // Chroma bytes are centred on 0.5, while luma uses the full 0 to 255 range. For (200, 90,
    // 200), fy is 0.784, fu -0.147 and fv 0.284, so red comes to 1.108 and is cut to 255, green is
    // 173 and blue 124.
    const double fy = y / 255.0, fu = u / 255.0 - 0.5, fv = v / 255.0 - 0.5;
    // Clamping must come before qRgb, which keeps only the low eight bits: an unclamped 283 would
    // turn into 27.
    auto clamp = [](double c) { return int(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)); };
    return qRgb(clamp(fy + 1.13983 * fv), clamp(fy - 0.39465 * fu - 0.58060 * fv), clamp(fy + 2.03211 * fu));
}

// Each channel is compared separately; `where` tells which sample point failed.
void expectColour(QRgb actual, QRgb expected, int tolerance, const char* where)
{
    EXPECT_NEAR(qRed(actual), qRed(expected), tolerance) << where;
    EXPECT_NEAR(qGreen(actual), qGreen(expected), tolerance) << where;
    EXPECT_NEAR(qBlue(actual), qBlue(expected), tolerance) << where;
}

bool allBlack(const QImage& image)
{
    // Every seventh pixel in both directions is enough: a 320 by 180 image needs 46 x 26 = 1196
    // reads. The mask drops alpha, and an image without rows counts as black.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

// A layer that draws a picture held in memory: a top half and a bottom half.
class MemoryLayer : public OpenGLVidGridLayer {
public:
    void setPicture(int w, int h, uint8_t yTop, uint8_t yBottom, uint8_t u, uint8_t v)
    {
        width = w;
        height = h;
        // The planes follow each other without padding: Y, then U and V at half width and half
        // height. A 64 by 64 picture takes 4096 + 2 * 1024 = 6144 bytes, and its top half ends at
        // byte 2048. Sizes are expected to be even.
        buffer.assign(size_t(w * h + 2 * (w / 2) * (h / 2)), 0);
        std::fill(buffer.begin(), buffer.begin() + w * h / 2, yTop);
        std::fill(buffer.begin() + w * h / 2, buffer.begin() + w * h, yBottom);
        std::fill(buffer.begin() + w * h, buffer.begin() + w * h + (w / 2) * (h / 2), u);
        std::fill(buffer.begin() + w * h + (w / 2) * (h / 2), buffer.end(), v);
    }
    // Hands out a pointer into `buffer`, not a copy, so it holds only until the next setPicture.
    // Until the first setPicture the buffer is empty and the answer is false, which is how the
    // tests get a layer without a picture.
    bool getData(void** data, int* pitch, int* w, int* h) override
    {
        if (buffer.empty())
            return false;
        *data = buffer.data();
        *pitch = width;
        *w = width;
        *h = height;
        return true;
    }
    // The count is read with the layer's context current, and the context is released again before
    // returning.
    int textureGenerations()
    {
        makeCurrent();
        const int n = render()->textureGenerations();
        doneCurrent();
        return n;
    }
    std::vector<uint8_t> buffer;
    int width = 0, height = 0;
};

// The window handle can be null before the native window exists, so it is tested first. A failed
// ASSERT leaves only this helper; the calling test runs on.
template <typename Layer> void showLayer(Layer& layer)
{
    layer.resize(320, 180);
    layer.show();
    ASSERT_TRUE(
        kovtest::waitUntil([&] { return layer.windowHandle() && layer.windowHandle()->isExposed(); }));
}

TEST(OpenGLVidGridLayer, ShaderColoursWithTheFirstRowOnTop)
{
    MemoryLayer layer;
    showLayer(layer);
    layer.setPicture(64, 64, 200, 60, 90, 200);
    const QImage image = layer.grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    expectColour(image.pixel(image.width() / 2, image.height() / 4), shaderColour(200, 90, 200), 3, "top");
    // The samples lie in the middle of each half, away from the seam. Luma 60 gives about (143,
    // 33, 0) here against (255, 173, 124) at the top, so a picture drawn upside down fails both
    // checks.
    expectColour(
        image.pixel(image.width() / 2, image.height() * 3 / 4), shaderColour(60, 90, 200), 3, "bottom");
}

TEST(OpenGLVidGridLayer, NoPictureOrClearDrawsBlackOnce)
{
    MemoryLayer layer;
    showLayer(layer);
    EXPECT_TRUE(allBlack(layer.grabFramebuffer())) << "no picture";
    layer.setPicture(64, 64, 180, 180, 128, 128);
    EXPECT_FALSE(allBlack(layer.grabFramebuffer()));
    // The buffer still holds the grey picture, so the black below can only come from the clear
    // flag. One display uses the flag up, and the next draws the same buffer without another
    // setPicture.
    layer.clear();
    EXPECT_TRUE(layer.shouldClear());
    EXPECT_TRUE(allBlack(layer.grabFramebuffer())) << "the display after clear";
    EXPECT_FALSE(layer.shouldClear());
    EXPECT_FALSE(allBlack(layer.grabFramebuffer())) << "then pictures again";
}

TEST(OpenGLVidGridLayer, LayersInDifferentWindowsShareOneContextGroup)
{
    // Qt needs this attribute before the application object is built, so the test can only check
    // it.
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    MemoryLayer first;
    MemoryLayer second;
    showLayer(first);
    showLayer(second);
    // Drawing both layers first makes sure that their contexts exist when they are compared.
    first.grabFramebuffer();
    second.grabFramebuffer();
    ASSERT_NE(first.context(), nullptr);
    ASSERT_NE(second.context(), nullptr);
    EXPECT_TRUE(QOpenGLContext::areSharing(first.context(), second.context()));
}

TEST(OpenGLVidGridLayer, TexturesAreMadeOncePerPictureSize)
{
    MemoryLayer layer;
    showLayer(layer);
    layer.setPicture(1280, 720, 100, 100, 128, 128);
    layer.grabFramebuffer();
    layer.grabFramebuffer();
    EXPECT_EQ(layer.textureGenerations(), 1);
    // Two displays at 1280 by 720 counted as one generation; a smaller size must also make new
    // textures rather than fill part of the old ones.
    layer.setPicture(640, 480, 100, 100, 128, 128);
    layer.grabFramebuffer();
    EXPECT_EQ(layer.textureGenerations(), 2) << "remade at the first smaller picture";
    layer.grabFramebuffer();
    EXPECT_EQ(layer.textureGenerations(), 2);
}

TEST(OpenGLYUVRender, ErrorTexts)
{
    // The last row, 1286, expects the text for codes that have no entry of their own.
    const std::pair<GLenum, const char*> cases[] = { { 0, "GL_NO_ERROR" }, { 1280, "GL_INVALID_ENUM" },
        { 1281, "GL_INVALID_VALUE" }, { 1282, "GL_INVALID_OPERATION" }, { 1283, "GL_STACK_OVERFLOW" },
        { 1284, "GL_STACK_UNDERFLOW" }, { 1285, "GL_OUT_OF_MEMORY" }, { 1286, "GL_UNKNOW_ERROR" } };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(OpenGLYUVRender::errMsg(code), QString::fromLatin1(text)) << code;
}

class PortLayer : public PortFixture {
protected:
    void playClip(int decodes)
    {
        feed(0, clip().frames.size());
        ASSERT_TRUE(waitForDecodes(decodes)) << events.decodes;
    }
    // The decoded picture's Y, U, V at a point of the picture.
    std::array<int, 3> decodedAt(int x, int y)
    {
        // The lock is held from before the fetch until the three bytes are copied, because `data`
        // points at the port's picture and not at a copy.
        AVPLAY_DecodeLock(kPort);
        void* data = nullptr;
        int pitch = 0, w = 0, h = 0;
        // Stays at -1, outside the byte range, when the port has no picture.
        std::array<int, 3> yuv { -1, -1, -1 };
        if (AVPLAY_GetDecodedData(kPort, &data, &pitch, &w, &h)) {
            const auto* p = static_cast<const uint8_t*>(data);
            // The chroma planes have half the pitch and half the rows. With pitch 640 and height
            // 360, point (320, 90) reads Y at 57920, U at 230400 + 45 * 320 + 160 = 244960, and V
            // another 57600 bytes on.
            yuv = { p[y * pitch + x], p[pitch * h + (y / 2) * (pitch / 2) + x / 2],
                p[pitch * h + (pitch / 2) * (h / 2) + (y / 2) * (pitch / 2) + x / 2] };
        }
        AVPLAY_DecodeUnLock(kPort);
        return yuv;
    }
};

TEST_F(PortLayer, ShowsThePortsPictureAndOnlyRedrawsWhenMarked)
{
    AVPLAYLayer layer;
    EXPECT_EQ(layer.port(), AVPLAY_NO_PORT);
    showLayer(layer);
    layer.setPort(kPort);
    playClip(20);
    const QImage image = layer.grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    // The picture is 640 by 360, so rows 90 and 270 are the same quarter and three-quarter heights
    // that are sampled in the grabbed image.
    const auto top = decodedAt(320, 90);
    const auto bottom = decodedAt(320, 270);
    expectColour(
        image.pixel(image.width() / 2, image.height() / 4), shaderColour(top[0], top[1], top[2]), 4, "top");
    expectColour(image.pixel(image.width() / 2, image.height() * 3 / 4),
        shaderColour(bottom[0], bottom[1], bottom[2]), 4, "bottom");
    // The comparison above only shows that display and decoder agree; these two checks tie the
    // result to the clip's real colours.
    EXPECT_GT(qRed(image.pixel(image.width() / 2, image.height() / 4)), 150) << "the red half";
    EXPECT_GT(qBlue(image.pixel(image.width() / 2, image.height() * 3 / 4)), 150) << "the blue half";

    // New pictures alone do not redraw the layer: its owner marks it.
    const int displays = layer.displayCount();
    playClip(40);
    // Gives a pending repaint its chance to run; without this an unchanged count would prove
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(layer.displayCount(), displays);
    // update() only schedules a repaint, hence the wait for the count to rise.
    layer.update();
    ASSERT_TRUE(kovtest::waitUntil([&] { return layer.displayCount() > displays; }));

    layer.clear();
    EXPECT_TRUE(allBlack(layer.grabFramebuffer())) << "clear on a playing port";
    EXPECT_FALSE(allBlack(layer.grabFramebuffer()));
}

TEST_F(PortLayer, UnboundOrPicturelessLayerIsBlackWithoutSnapshot)
{
    AVPLAYLayer layer;
    showLayer(layer);
    EXPECT_TRUE(allBlack(layer.grabFramebuffer())) << "port -1";
    EXPECT_TRUE(layer.snap().isNull());
    // Binding a port is not enough: display and snapshot both need a decoded picture.
    layer.setPort(kPort);
    EXPECT_TRUE(allBlack(layer.grabFramebuffer())) << "nothing decoded yet";
    EXPECT_TRUE(layer.snap().isNull());
}

TEST_F(PortLayer, SnapshotIs24BitRgbOfThePictureAndOutlivesThePort)
{
    // The layer is never shown here, so the snapshot must not depend on a window.
    AVPLAYLayer layer;
    layer.setPort(kPort);
    playClip(20);
    const QImage snap = layer.snap();
    ASSERT_FALSE(snap.isNull());
    EXPECT_EQ(snap.format(), QImage::Format_RGB888);
    EXPECT_EQ(snap.size(), QSize(640, 360));
    // Studio-range BT.601, as the converter does it.
    auto bt601 = [](int y, int u, int v) {
        auto c = [](double x) { return int(std::lround(std::clamp(x, 0.0, 255.0))); };
        // Luma 16 is black and 235 white: 1.164 * 219 is 254.9, rounded to 255. shaderColour uses
        // the full range instead, so it cannot supply the expected values for a snapshot.
        const double ly = 1.164 * (y - 16);
        return qRgb(c(ly + 1.596 * (v - 128)), c(ly - 0.392 * (u - 128) - 0.813 * (v - 128)),
            c(ly + 2.017 * (u - 128)));
    };
    expectColour(snap.pixel(320, 90), bt601(kTopY, kTopU, kTopV), 10, "top");
    expectColour(snap.pixel(320, 270), bt601(kBottomY, kBottomU, kBottomV), 10, "bottom");
    // Read before the stop and compared after it: the image has to own its pixels rather than
    // refer to the port's memory.
    const QRgb before = snap.pixel(320, 90);
    ASSERT_TRUE(AVPLAY_Stop(kPort));
    EXPECT_EQ(snap.pixel(320, 90), before);
    EXPECT_TRUE(layer.snap().isNull()) << "the stopped port has no picture";
}

} // namespace
