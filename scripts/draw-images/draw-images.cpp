// Draws the widget images of resources/images/ (run once; the PNGs are committed).
//
//   g++ -std=c++20 -fPIC scripts/draw-images/draw-images.cpp -o /tmp/draw-images \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/draw-images resources/images
//
// One style for every button: a 32 x 32 circle with a white glyph; slate when
// normal, blue under the pointer, dark blue when on, grey when disabled.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Draws the widget images in memory from simple shapes and writes them as PNG files into the
// folder named on the command line. The glyph functions paint in a 32 by 32 square whose origin is
// its top left corner; drawButton moves that square into place and puts a shadow and a disc under
// the glyph. single and strip call it for one state or for a row of states. main collects names
// and images in a table, then saves them in order and stops at the first failure.
constexpr int kSize = 32;
const QColor kNormal(0x34, 0x41, 0x4e);
const QColor kHover(48, 131, 251);
const QColor kOn(0x1d, 0x5f, 0xc0);
const QColor kDisabled(0x9a, 0xa3, 0xab);
const QColor kGlyph(Qt::white);
const QColor kGlyphDisabled(0xdc, 0xe0, 0xe4);

using Glyph = std::function<void(QPainter&, const QColor&)>;

// The painter is saved and restored because glyphs change pen and brush and strip reuses one
// painter; without it the translations would also add up from button to button.
void drawButton(
    QPainter& p, const QPointF& origin, const QColor& fill, const QColor& glyphColor, const Glyph& glyph)
{
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow is the same circle one pixel lower and must be painted before the disc. Its lower
    // edge is at 2.5 + 29 = 31.5, still inside the 32 pixels.
    p.drawEllipse(QRectF(1.5, 2.5, kSize - 3, kSize - 3));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, kSize - 3, kSize - 3));
    glyph(p, glyphColor);
    p.restore();
}

QImage single(const QColor& fill, const QColor& glyphColor, const Glyph& glyph)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared first; the corners outside the circle
    // stay transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawButton(p, QPointF(0, 0), fill, glyphColor, glyph);
    return image;
}

// States lie from left to right in list order, 32 pixels each: four states make a 128 by 32 image
// with the third starting at x = 64. Whoever cuts the strip depends on that order.
QImage strip(const QList<std::pair<QColor, QColor>>& states, const Glyph& glyph)
{
    QImage image(kSize * int(states.size()), kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (int i = 0; i < states.size(); ++i)
        drawButton(p, QPointF(i * kSize, 0), states[i].first, states[i].second, glyph);
    return image;
}

// The triangle's centre of mass is at x = (12.5 + 23 + 12.5) / 3 = 16, so it looks centred
// although its box lies to the right.
void play(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.moveTo(12.5, 9);
    path.lineTo(23, 16);
    path.lineTo(12.5, 23);
    path.closeSubpath();
    p.fillPath(path, c);
}

void pauseGlyph(QPainter& p, const QColor& c)
{
    p.fillRect(QRectF(11, 9.5, 3.5, 13), c);
    p.fillRect(QRectF(17.5, 9.5, 3.5, 13), c);
}

// Ends at x = 16 and leaves the right half free for the waves of audioOn or the cross of audioOff.
void speaker(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.moveTo(8, 13);
    path.lineTo(11.5, 13);
    path.lineTo(16, 9);
    path.lineTo(16, 23);
    path.lineTo(11.5, 19);
    path.lineTo(8, 19);
    path.closeSubpath();
    p.fillPath(path, c);
}

void audioOn(QPainter& p, const QColor& c)
{
    speaker(p, c);
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, from three o'clock and counterclockwise:
    // this one runs from -50 to +50 degrees, open towards the speaker.
    p.drawArc(QRectF(13, 11, 8, 10), -50 * 16, 100 * 16);
    p.drawArc(QRectF(12, 8, 12, 16), -50 * 16, 100 * 16);
}

void audioOff(QPainter& p, const QColor& c)
{
    speaker(p, c);
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 13), QPointF(24, 19));
    p.drawLine(QPointF(24, 13), QPointF(19, 19));
}

void camera(QPainter& p, const QColor& c)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(8, 11.5, 16, 11), 2, 2);
    body.addRect(QRectF(12.5, 9.5, 6, 3));
    // The two rectangles overlap between y = 11.5 and 12.5. Under the path's default odd-even rule
    // that band would stay unpainted, so simplified() merges them first.
    p.fillPath(body.simplified(), c);
    p.setPen(Qt::NoPen);
    // Translucent black darkens whatever colour the body has, so the lens also shows on a disabled
    // glyph.
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawEllipse(QPointF(16, 17), 3.4, 3.4);
}

// Only the ring follows the given colour; the centre is red in every state. The ring's inner edge
// is at 7 - 0.8 = 6.2, which leaves a gap of 2 around the centre.
void record(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe5, 0x39, 0x35));
    p.drawEllipse(QPointF(16, 16), 4.2, 4.2);
}

void microphone(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(13, 7.5, 6, 11), 3, 3);
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Starts at nine o'clock and turns 180 degrees through the bottom. Its lowest point is y = 21,
    // where the stem begins.
    p.drawArc(QRectF(10, 11, 12, 10), 180 * 16, 180 * 16);
    p.drawLine(QPointF(16, 21), QPointF(16, 24.5));
    p.drawLine(QPointF(12.5, 24.5), QPointF(19.5, 24.5));
}

void closeGlyph(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.5, 11.5), QPointF(20.5, 20.5));
    p.drawLine(QPointF(20.5, 11.5), QPointF(11.5, 20.5));
}

// The second curve mirrors the first about x = 16, so a changed control point needs its partner
// changed too: 11 pairs with 21, and 12 with 20.
void bell(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.moveTo(10, 21);
    path.cubicTo(12, 19, 11, 10, 16, 9.5);
    path.cubicTo(21, 10, 20, 19, 22, 21);
    path.closeSubpath();
    p.fillPath(path, c);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(16, 23), 2, 2);
}

// The glyph ignores the colour it is handed and paints the captured one, so the disc stays slate
// whatever the dot shows.
QImage dot(const QColor& colour)
{
    return single(kNormal, kGlyph, [colour](QPainter& p, const QColor&) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(16, 16), 6, 6);
    });
}

QImage pattern()
{
    // The day column's texture: light grey with faint diagonal lines.
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(QColor(0xee, 0xef, 0xf1));
    // Runs from the bottom left to the top right pixel, so the lines continue across the edges
    // when the image is tiled.
    for (int i = 0; i < 6; ++i)
        image.setPixelColor(i, 5 - i, QColor(0xe4, 0xe6, 0xe9));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Exit code 2 means no folder was given, 1 that an image could not be written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw-images <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // The first value of each pair becomes the file name, spaces included, and must match what
    // loads the image. All images are drawn before the first is saved.
    const QList<std::pair<QString, QImage>> images = {
        { "BGPattern", pattern() },
        { "Play Off", single(kNormal, kGlyph, play) },
        { "Play Off Hover", single(kHover, kGlyph, play) },
        { "Play Off Disable", single(kDisabled, kGlyphDisabled, play) },
        { "Pause Off", single(kNormal, kGlyph, pauseGlyph) },
        { "Pause Off Hover", single(kHover, kGlyph, pauseGlyph) },
        { "audio_on", single(kNormal, kGlyph, audioOn) },
        { "audio_off", single(kNormal, kGlyph, audioOff) },
        { "Snapshot Strip",
            strip({ { kNormal, kGlyph }, { kHover, kGlyph }, { kOn, kGlyph }, { kDisabled, kGlyphDisabled } },
                camera) },
        { "Record Strip", strip({ { kNormal, kGlyph }, { kHover, kGlyph } }, record) },
        // The video cells' toolbar (shown at 16 points) and its indicators.
        { "Video Snap", single(kNormal, kGlyph, camera) },
        { "Video Listen Off", single(kNormal, kGlyph, audioOff) },
        { "Video Listen On", single(kOn, kGlyph, audioOn) },
        { "Video Talk Off", single(kNormal, kGlyph, microphone) },
        { "Video Talk On", single(kOn, QColor(0x7c, 0xff, 0x8a), microphone) },
        { "Video Record Off", single(kNormal, kGlyph, record) },
        { "Video Record On", single(kOn, kGlyph, record) },
        { "Video Close", single(kNormal, kGlyph, closeGlyph) },
        { "Video Alarm", single(QColor(0xe5, 0x39, 0x35), kGlyph, bell) },
        { "Recording On", dot(QColor(0xe5, 0x39, 0x35)) },
        { "Recording Off", dot(kDisabled) },
    };
    for (const auto& [name, image] : images) {
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        // PNG is lossless, so the 9 affects compression and not the look. The folder is not
        // created here: a missing one fails at the first image, while files saved before a later
        // failure remain.
        if (!image.save(path, "png", 9)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
