// BMP output read back, image clipping, the window shake, and the coloured
// background views.

#include "core/BaseView/BaseView.h"
#include "core/widgets/ImageClip.h"
#include "core/widgets/ImageSaveAsJpegWithName.h"
#include "core/widgets/WindowEffects.h"
#include "core/widgets/YRBackground.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>

#include <climits>
#include <gtest/gtest.h>

namespace {

// Each row starts one colour later than the row above (red, green, blue), so a flipped picture
// does not match. The colour (12, 200, 99) has three different channels and exposes swapped red
// and blue. Five pixels of 3 bytes make 15, which BMP pads to 16, so row padding is covered too.
QImage sample()
{
    QImage image(5, 3, QImage::Format_ARGB32);
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue, QColor(12, 200, 99), Qt::white };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, colours[(x + y) % 5]);
    return image;
}

TEST(SaveAsBmpTest, WritesA24BitBmpThatReadsBackPixelForPixel)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2026-12-21_17-30-00.bmp"));
    const QImage image = sample();
    ASSERT_TRUE(ImageSaveAsJpegWithName::saveAsBmpWithName(image, path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // The file header of 14 bytes and the info header of 40 make 54, so more than that means there
    // is pixel data. It also guards the indexing below.
    ASSERT_GT(data.size(), 54);
    EXPECT_EQ(data.left(2), "BM");
    // A little-endian 16-bit field: bytes 24 and 0 give 24. The casts stop a byte above 127 from
    // being sign-extended.
    EXPECT_EQ(uint8_t(data[28]) | (uint8_t(data[29]) << 8), 24); // bits per pixel
    EXPECT_EQ(uint8_t(data[30]), 0); // no compression

    // The comparison uses rgb(), which leaves alpha out, because a 24-bit file stores none.
    const QImage back(path);
    ASSERT_EQ(back.size(), image.size());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(back.pixelColor(x, y).rgb(), image.pixelColor(x, y).rgb()) << x << "," << y;

    // An existing file is replaced.
    ASSERT_TRUE(ImageSaveAsJpegWithName::saveAsBmpWithName(image.copy(0, 0, 2, 2), path));
    EXPECT_EQ(QImage(path).size(), QSize(2, 2));
}

TEST(SaveAsBmpTest, FailuresAnswerNo)
{
    QTemporaryDir dir;
    EXPECT_FALSE(
        ImageSaveAsJpegWithName::saveAsBmpWithName(QImage(), dir.filePath(QStringLiteral("empty.bmp"))));
    // A null image must be refused without leaving an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.bmp"))));
    EXPECT_FALSE(ImageSaveAsJpegWithName::saveAsBmpWithName(
        sample(), dir.filePath(QStringLiteral("no/such/folder.bmp"))));
    // A full disk: the small picture fits the file's buffer, so only flushing it fails.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        EXPECT_FALSE(ImageSaveAsJpegWithName::saveAsBmpWithName(sample(), QStringLiteral("/dev/full")));
    }
}

// At a ratio of 2 the strip is only 100 units wide, so a rectangle at x = 150 would miss it if
// taken in logical units. Taken in pixels, the red pixel at (150, 5) lands at (0, 5) of the part.
TEST(ImageClipTest, CutsInPixelsAndClipsToTheImage)
{
    QImage strip(200, 40, QImage::Format_ARGB32);
    strip.setDevicePixelRatio(2.0);
    strip.fill(Qt::black);
    strip.setPixelColor(150, 5, Qt::red);
    const QImage part = ImageClip::imageClipedWithRect(strip, QRect(150, 0, 50, 40));
    EXPECT_EQ(part.size(), QSize(50, 40));
    EXPECT_EQ(part.devicePixelRatio(), 1.0);
    EXPECT_EQ(part.pixelColor(0, 5), QColor(Qt::red));
    // From 180, a width of 50 would reach 230; the strip ends at 200, so 20 remain. A rectangle
    // wholly outside gives a null image.
    EXPECT_EQ(ImageClip::imageClipedWithRect(strip, QRect(180, 0, 50, 40)).size(), QSize(20, 40));
    EXPECT_TRUE(ImageClip::imageClipedWithRect(strip, QRect(300, 0, 10, 10)).isNull());
}

// Keeps the leftmost and rightmost position that a widget moved through. The start values are the
// reverse extremes, so the first move sets both, and an untouched INT_MAX means that no move came.
class MoveWatcher : public QObject {
public:
    int minX = INT_MAX;
    int maxX = INT_MIN;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move) {
            const int x = static_cast<QWidget*>(watched)->x();
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        // Returning false lets the event carry on to the window; the watcher only looks.
        return false;
    }
};

TEST(WindowShakeTest, TheWindowEndsWhereItStartedAndTheCompletionRuns)
{
    QWidget window;
    window.setGeometry(200, 150, 300, 160);
    window.show();
    const QPoint start = window.pos();
    MoveWatcher watcher;
    // Installed after show(), so that the first placement of the window is not counted as part of
    // the shake.
    window.installEventFilter(&watcher);
    int completions = 0;
    WindowEffects::shakeWithDuration(&window, 0.05, 3, 0.05, [&] { ++completions; });
    // The call returns before the shake is over; the completion needs the event loop, which
    // waitUntil runs.
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(kovtest::waitUntil([&] { return completions == 1; }));
    EXPECT_EQ(window.pos(), start);
    if (WindowEffects::canMoveWindows()) {
        // It went both ways, by at most vigour x width.
        EXPECT_LT(watcher.minX, start.x());
        EXPECT_GT(watcher.maxX, start.x());
        // 0.05 of the width of 300 is 15 pixels, and one more allows for rounding.
        EXPECT_GE(watcher.minX, start.x() - 16);
        EXPECT_LE(watcher.maxX, start.x() + 16);
    }

    // Nothing to shake: the completion runs at once.
    WindowEffects::shakeWithDuration(&window, 0.1, 0, 0.02, [&] { ++completions; });
    // Checked without running the event loop, so the completion has to be called inside
    // shakeWithDuration itself. The same holds for the null window below.
    EXPECT_EQ(completions, 2);
    WindowEffects::shakeWithDuration(nullptr, 0.1, 4, 0.02, [&] { ++completions; });
    EXPECT_EQ(completions, 3);
}

TEST(WindowShakeTest, WhereWindowsCannotMoveTheContentShakes)
{
    QWidget window;
    window.setGeometry(200, 150, 300, 160);
    window.show();
    const QPoint start = window.pos();
    MoveWatcher watcher;
    window.installEventFilter(&watcher);
    int completions = 0;
    WindowEffects::shakeContentWithDuration(&window, 0.05, 2, 0.05, [&] { ++completions; });
    // A picture of the content covers the window while it shakes.
    const auto covers = window.findChildren<QLabel*>();
    ASSERT_EQ(covers.size(), 1);
    EXPECT_EQ(covers[0]->size(), window.size());
    EXPECT_TRUE(kovtest::waitUntil([&] { return completions == 1; }));
    EXPECT_EQ(window.pos(), start);
    EXPECT_EQ(watcher.minX, INT_MAX); // the window itself never moved
    // The cover may disappear slightly later than the completion runs, so its removal is waited
    // for instead of checked at once.
    EXPECT_TRUE(kovtest::waitUntil([&] { return window.findChildren<QLabel*>().isEmpty(); }));
}

// The two views fill the left and right half of a white parent, so the pixels at x = 25 and x = 75
// are their centres. White there means that the view painted nothing of its own.
TEST(BackgroundViewTest, FillWithTheirColourOnlyWhenOneIsSet)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    parent.resize(100, 50);
    auto* base = new BaseView(&parent);
    base->setGeometry(0, 0, 50, 50);
    auto* background = new YRBackground(&parent);
    background->setGeometry(50, 0, 50, 50);
    parent.show();

    EXPECT_FALSE(base->backgroundColor().isValid());
    EXPECT_FALSE(background->backgroundColor().isValid());
    const QImage plain = parent.grab().toImage();
    EXPECT_EQ(plain.pixelColor(25, 25), QColor(Qt::white));
    EXPECT_EQ(plain.pixelColor(75, 25), QColor(Qt::white));

    const QColor cover(173, 172, 172);
    base->setBackgroundColor(cover);
    background->setBackgroundColor(Qt::blue);
    EXPECT_EQ(base->backgroundColor(), cover);
    const QImage filled = parent.grab().toImage();
    EXPECT_EQ(filled.pixelColor(25, 25), cover);
    EXPECT_EQ(filled.pixelColor(75, 25), QColor(Qt::blue));
}

} // namespace
