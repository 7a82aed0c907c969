// The grid drawn under the test X server and read back: every playing cell's
// picture in its own frame on the one surface, black empty cells, the red
// frame around the selected cell, blank after a clear, and the clip index of
// the simulated picture readable from what was drawn.

#include "tests/liveview/LiveViewSimulatorFixture.h"

#include "liveview/VideoSurface.h"

#include "core/widgets/YRButton.h"

#include <QWindow>

using namespace lvtest;

namespace {

class GridPictures : public LiveViewSimulatorFixture { };

bool isBlack(QRgb pixel) { return qRed(pixel) < 8 && qGreen(pixel) < 8 && qBlue(pixel) < 8; }
bool isRed(QRgb pixel) { return qRed(pixel) > 240 && qGreen(pixel) < 16 && qBlue(pixel) < 16; }

// The share of sampled pixels inside the frame that are drawn: neither black nor the gaps' colour.
double litShare(const QImage& image, const QRect& frame)
{
    int lit = 0, all = 0;
    for (int y = frame.top() + 4; y < frame.bottom() - 20; y += 9)
        for (int x = frame.left() + 4; x < frame.right() - 4; x += 9, ++all) {
            const QRgb pixel = image.pixel(x, y);
            lit += isBlack(pixel) || pixel == VideoSurface::kGapColour ? 0 : 1;
        }
    return all ? double(lit) / all : 0;
}

} // namespace

TEST_F(GridPictures, EachCellDrawsItsOwnChannelOnTheOneSurface)
{
    MultyVideoViewsManager& grid = liveGridOnGateway(4);
    show(grid);
    ASSERT_TRUE(play(grid, 0, door));
    ASSERT_TRUE(play(grid, 1, yard));
    ASSERT_TRUE(play(grid, 2, nvr, 1));
    grid.setSelectedViewId(1);
    grid.view()->setNeedsDisplay();
    VideoSurface* surface = grid.view()->surface();
    ASSERT_TRUE(kovtest::waitUntil([&] { return surface->uploadCount() >= 30; }, std::chrono::seconds(20)));

    const QImage image = surfaceImage(grid);
    widgettest::saveArtifact(image, QStringLiteral("liveview-grid-4-playing"));
    for (int id = 0; id < 3; ++id)
        EXPECT_GT(litShare(image, grid.cell(id)->view()->geometry()), 0.5) << "cell " << id;
    EXPECT_EQ(litShare(image, grid.cell(3)->view()->geometry()), 0.0) << "the empty cell is black";
    // The selected cell's 2-point frame is red in the gap; another cell's gap is not.
    const QRect selected = grid.cell(1)->view()->geometry();
    EXPECT_TRUE(isRed(image.pixel(selected.left() - 1, selected.center().y())));
    EXPECT_TRUE(isRed(image.pixel(selected.center().x(), selected.bottom() + 2)));
    const QRect other = grid.cell(2)->view()->geometry();
    EXPECT_FALSE(isRed(image.pixel(other.left() - 1, other.center().y())));
    EXPECT_EQ(image.pixel(0, 0), VideoSurface::kGapColour);

    // The clip index strip survives coding and decoding.
    const int index = clipIndexOfPort(grid.cell(0)->port());
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 50);

    // A cleared cell stays black until its next picture.
    grid.setViewState(1, VideoStateLostConnection);
    const QImage cleared = surfaceImage(grid);
    EXPECT_EQ(litShare(cleared, selected), 0.0);
    widgettest::saveArtifact(cleared, QStringLiteral("liveview-grid-4-one-lost"));
}

TEST_F(GridPictures, SixCellPageWithItsBigCell)
{
    MultyVideoViewsManager& grid = liveGridOnGateway(6);
    grid.view()->resize(960, 540);
    show(grid);
    ASSERT_TRUE(play(grid, 0, door));
    ASSERT_TRUE(play(grid, 4, hall));
    grid.cell(0)->setNeedDisplayToolbar(true);
    VideoSurface* surface = grid.view()->surface();
    ASSERT_TRUE(kovtest::waitUntil([&] { return surface->uploadCount() >= 20; }, std::chrono::seconds(20)));
    const QImage image = surfaceImage(grid);
    widgettest::saveArtifact(grid.view()->grab().toImage(), QStringLiteral("liveview-grid-6-with-toolbars"));
    EXPECT_GT(litShare(image, grid.cell(0)->view()->geometry()), 0.5);
    EXPECT_GT(litShare(image, grid.cell(4)->view()->geometry()), 0.5);
    EXPECT_NEAR(
        grid.cell(0)->view()->geometry().width(), 2 * grid.cell(1)->view()->geometry().width() + 2, 1);
    EXPECT_EQ(pictureSizeOfPort(grid.cell(0)->port()), QSize(1280, 720)) << "the big cell's main stream";
    EXPECT_EQ(pictureSizeOfPort(grid.cell(4)->port()), QSize(640, 360));
    // The hall camera cannot talk back, as its capabilities say; the door's talk button stays.
    EXPECT_TRUE(grid.cell(4)->talkButton()->isHidden());
    EXPECT_FALSE(grid.cell(0)->talkButton()->isHidden());
}

// Cells off the page keep decoding; paging back shows their picture with the first drawing.
TEST_F(GridPictures, PagingBackShowsARunningPictureAtOnce)
{
    MultyVideoViewsManager& grid = liveGridOnGateway(4);
    show(grid);
    ASSERT_TRUE(play(grid, 1, door));
    VideoSurface* surface = grid.view()->surface();
    ASSERT_TRUE(kovtest::waitUntil([&] { return surface->uploadCount() >= 5; }, std::chrono::seconds(20)));
    grid.pageDown();
    const auto uploads = surface->uploadCount();
    ASSERT_TRUE(kovtest::waitUntil([&] { return grid.cell(1)->tile().wantsPicture(); }));
    EXPECT_EQ(surface->uploadCount(), uploads) << "nothing uploaded for a cell off the page";
    grid.pageUp();
    const QImage image = surfaceImage(grid);
    EXPECT_GT(litShare(image, grid.cell(1)->view()->geometry()), 0.5);
}
