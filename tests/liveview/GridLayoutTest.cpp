// The grid's pages, frames, stream choice, single-cell and full-screen modes,
// and the archived layout.

#include "tests/liveview/LiveViewFixture.h"

#include "liveview/LayoutConfig.h"

#include "core/helpers/BottomLeftOrigin.h"

#include "platform/foundation/KeyedArchive.h"

#include <QCoreApplication>
#include <QKeyEvent>

using namespace lvtest;

namespace {

// Drives a MultyVideoViewsManager through its public calls and checks what can be read back: page
// size, start id, selected id, each cell's geometry and stream type, and the notices collected by
// the fixture's delegate. An empty geometry is how these tests tell that a cell is off the page.
// Page size and start id depend on each other, since a new page size can pull the start back, so
// the tests set the size first and the start second. The archive tests write through one grid, or
// straight into the defaults under "layout", and read through a second grid made with another page
// size, so the values seen must come from the record.
class GridLayout : public LiveViewFixture { };

// Records the start id after each step, so the start it began from is not in the result: from 0
// with page size 9, two steps give { 9, 18 }.
std::vector<int> pageDowns(MultyVideoViewsManager& grid, int times)
{
    std::vector<int> starts;
    for (int i = 0; i < times; ++i) {
        grid.pageDown();
        starts.push_back(grid.startViewId());
    }
    return starts;
}

std::vector<int> pageUps(MultyVideoViewsManager& grid, int times)
{
    std::vector<int> starts;
    for (int i = 0; i < times; ++i) {
        grid.pageUp();
        starts.push_back(grid.startViewId());
    }
    return starts;
}

// Takes ids, not positions on the page. Each id in [from, from + count) must have a cell, because
// the result of cell() is dereferenced unchecked.
std::vector<QRect> cellFrames(MultyVideoViewsManager& grid, int from, int count)
{
    std::vector<QRect> frames;
    for (int id = from; id < from + count; ++id)
        frames.push_back(grid.cell(id)->view()->geometry());
    return frames;
}

} // namespace

// A step is one page size, cut off at the ends of the 64 ids, and wraps only from an end. With
// size 9 the last start is 64 - 9 = 55: paging down goes 54, 55, 0, and paging up from 0 goes to
// 55 and later from 1 to 0. With size 6, 54 + 6 = 60 is cut to 58. A page of 64 has one start, so
// it stays at 0.
TEST_F(GridLayout, PagesOverSixtyFourIds)
{
    const struct {
        int pageSize;
        int start;
        bool down;
        std::vector<int> starts;
    } cases[] = {
        { 9, 0, true, { 9, 18, 27, 36, 45, 54, 55, 0 } }, { 9, 0, false, { 55, 46, 37, 28, 19, 10, 1, 0 } },
        { 6, 0, true, { 6, 12, 18, 24, 30, 36, 42, 48, 54, 58, 0 } }, { 64, 0, true, { 0, 0 } },
        { 64, 0, false, { 0, 0 } }, { 1, 0, false, { 63, 62 } }, { 16, 40, false, { 24, 8, 0 } },
        { 4, 2, false, { 0 } }, // not on a page boundary: back to the first page
    };
    MultyVideoViewsManager& grid = liveGrid(1);
    for (const auto& c : cases) {
        // The size goes first: it may move the start left by the previous case, and the start set
        // next replaces whatever came of that.
        grid.setPageSize(c.pageSize);
        grid.setStartViewId(c.start);
        // The number of steps is the length of the expected list, so a case grows by adding starts
        // to it.
        const auto starts
            = c.down ? pageDowns(grid, int(c.starts.size())) : pageUps(grid, int(c.starts.size()));
        EXPECT_EQ(starts, c.starts) << "page size " << c.pageSize << (c.down ? " down" : " up");
    }
    grid.setPageSize(1);
    grid.setStartViewId(0);
    // walk[i] is the start after i + 1 steps, so walk[62] is the last id, 63, and the 64th step
    // wraps.
    const auto walk = pageDowns(grid, 64);
    EXPECT_EQ(walk.front(), 1);
    EXPECT_EQ(walk[62], 63);
    EXPECT_EQ(walk.back(), 0) << "wraps to the first cell";
}

TEST_F(GridLayout, SettingThePageSizeKeepsThePageInsideTheIds)
{
    MultyVideoViewsManager& grid = liveGrid(9);
    grid.setStartViewId(50);
    // 50 + 25 would run past id 63, so the start is pulled back to 64 - 25 = 39.
    grid.setPageSize(25);
    EXPECT_EQ(grid.pageSize(), 25);
    EXPECT_EQ(grid.startViewId(), 39);
    // A refused size leaves both the page size and the start as they were.
    grid.setPageSize(5);
    EXPECT_EQ(grid.pageSize(), 25) << "not a page size";
    EXPECT_EQ(grid.startViewId(), 39);

    MultyVideoViewsManager fresh;
    EXPECT_EQ(fresh.pageSize(), 1) << "never set";
}

// The frames fit a view of 802 by 602 points. One 2-point gap comes off each side, the rest is
// split into equal steps, and each cell is its step less 2. For four cells the steps are 800 / 2 =
// 400 and 600 / 2 = 300, giving cells of 398 by 298 at 2 and 402 across, 2 and 302 down.
TEST_F(GridLayout, PlacesThePageInReadingOrderWithTwoPointGaps)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    grid.setStartViewId(8);
    grid.layout();
    EXPECT_EQ(cellFrames(grid, 8, 4),
        (std::vector<QRect> {
            { 2, 2, 398, 298 }, { 402, 2, 398, 298 }, { 2, 302, 398, 298 }, { 402, 302, 398, 298 } }));

    // Page size 6: the big cell is the top-left two thirds, then the right column, then the bottom row.
    const auto six = MultyVideoViewsManager::pageFrames(6, QSize(602, 602));
    // 602 - 2 leaves three steps of 200, so a small cell is 198. The big cell spans two steps and
    // the gap between them: 2 * 200 - 2 = 398.
    EXPECT_EQ(six,
        (std::vector<QRect> { { 2, 2, 398, 398 }, { 402, 2, 198, 198 }, { 402, 202, 198, 198 },
            { 2, 402, 198, 198 }, { 202, 402, 198, 198 }, { 402, 402, 198, 198 } }));

    grid.setPageSize(8);
    grid.setStartViewId(0);
    grid.repickVideoViewController();
    // The frames written with the origin at the bottom left, as the view is laid out.
    const std::vector<QRect> bottomLeft { { 2, 152, 598, 448 }, { 602, 452, 198, 148 },
        { 602, 302, 198, 148 }, { 602, 152, 198, 148 }, { 2, 2, 198, 148 }, { 202, 2, 198, 148 },
        { 402, 2, 198, 148 }, { 602, 2, 198, 148 } };
    const auto frames = cellFrames(grid, 0, 8);
    // The flip is height - top - cell height. The big cell has top 2 and height 448, so it lands
    // at 602 - 2 - 448 = 152; the bottom row has top 452 and height 148, so it lands at 2.
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(BottomLeftOrigin::toBottomLeft(frames[i], 602), bottomLeft[i]) << "cell " << i;
    EXPECT_TRUE(grid.cell(8)->view()->geometry().isEmpty()) << "off the page";
}

// Stream type 0 is the main stream and 1 the sub stream. An id outside the grid answers 1.
TEST_F(GridLayout, AutomaticStreamsGiveMainOnlyToSmallPagesAndBigCells)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(grid.streamTypeOfViewId(id), 0) << id;
    EXPECT_EQ(grid.streamTypeOfViewId(64), 1) << "out of range";
    EXPECT_EQ(grid.streamTypeOfViewId(-1), 1);

    grid.setPageSize(6);
    // The choice covers all 64 ids, not just the page shown: from start 0, the first id of each
    // run of six (0, 6, 12 and so on) is a big cell.
    for (int id = 0; id < 64; ++id)
        EXPECT_EQ(grid.streamTypeOfViewId(id), id % 6 == 0 ? 0 : 1) << id;
    // The step down is cut to 58, which is not a multiple of 6. Cell 58 is now in the big place
    // but keeps the sub stream chosen when the page size was set.
    grid.setStartViewId(54);
    grid.pageDown();
    EXPECT_EQ(grid.startViewId(), 58);
    EXPECT_EQ(grid.streamTypeOfViewId(58), 1) << "paging does not choose again";

    grid.setPageSize(16);
    for (int id : { 0, 5, 63 })
        EXPECT_EQ(grid.streamTypeOfViewId(id), 1);
    // The option overrides the automatic choice and takes effect at once, without a new page size.
    grid.setWndStreamTypeOption(2);
    for (int id : { 0, 5, 63 })
        EXPECT_EQ(grid.streamTypeOfViewId(id), 0) << "main stream option";
    grid.setWndStreamTypeOption(1);
    grid.setPageSize(1);
    EXPECT_EQ(grid.streamTypeOfViewId(0), 1) << "sub stream option";
}

// Going from 16 cells to 4 turns cells 0 to 3 from sub to main, but cell 3 alone holds a channel,
// so one notice is expected.
TEST_F(GridLayout, StreamChangesReachTheOwnerOnlyForCellsWithAChannel)
{
    MultyVideoViewsManager& grid = liveGrid(16);
    const auto cam = camera(1);
    grid.setViewGroupChannel(3, nullptr, channelOf(cam));
    // Drops whatever placing the camera reported, so that the list holds the page size change
    // alone.
    delegate.streamChanges.clear();
    grid.setPageSize(4);
    EXPECT_EQ(delegate.streamChanges, (std::vector<RecordingDelegate::StreamChange> { { 3, 0 } }));
    EXPECT_EQ(delegate.lastStreamName, QStringLiteral("window stream type did change"));

    // A camera reached by its P2P identifier always takes the sub stream, without a notice.
    const auto p2p = camera(2, QStringLiteral("UID-2"));
    delegate.streamChanges.clear();
    // At page size 4 this cell would take the main stream; the identifier outweighs that.
    grid.setViewGroupChannel(1, nullptr, channelOf(p2p));
    EXPECT_EQ(grid.streamTypeOfViewId(1), 1);
    EXPECT_TRUE(delegate.streamChanges.empty());
}

// Entering records the page (size 16, start 16) and shows the selected cell alone. Leaving works
// only while the selected cell is the one that entered, 21 here, and puts the recorded page back.
TEST_F(GridLayout, SingleCellModeNeedsTheOwnerAndReturnsToTheRecordedPage)
{
    MultyVideoViewsManager& grid = liveGrid(16);
    grid.setStartViewId(16);
    grid.setSelectedViewId(21);
    // When the owner refuses, neither the mode nor the page size changes.
    delegate.allowSingle = false;
    grid.toggleSignleWndMode();
    EXPECT_FALSE(grid.isSingleWndMode());
    EXPECT_EQ(grid.pageSize(), 16);

    delegate.allowSingle = true;
    delegate.streamChanges.clear();
    grid.toggleSignleWndMode();
    EXPECT_TRUE(grid.isSingleWndMode());
    EXPECT_EQ(grid.pageSize(), 1);
    EXPECT_EQ(grid.startViewId(), 21);
    EXPECT_EQ(grid.streamTypeOfViewId(21), 0);
    EXPECT_EQ(delegate.streamChanges, (std::vector<RecordingDelegate::StreamChange> { { 21, 0 } }))
        << "told even for a cell without a channel";
    EXPECT_EQ(grid.cell(21)->view()->geometry(), QRect(2, 2, 798, 598));

    // Paging in single-cell mode, then selecting the new cell: a double click changes nothing.
    grid.pageDown();
    // Cell 22 is on screen and selected, but cell 21 entered the mode, so the toggle neither
    // leaves nor enters.
    grid.setSelectedViewId(22);
    grid.toggleSignleWndMode();
    EXPECT_TRUE(grid.isSingleWndMode());
    EXPECT_EQ(grid.startViewId(), 22);

    grid.setSelectedViewId(21);
    grid.toggleSignleWndMode();
    EXPECT_FALSE(grid.isSingleWndMode());
    EXPECT_EQ(grid.pageSize(), 16);
    EXPECT_EQ(grid.startViewId(), 16);

    // Enters again from cell 21. The new page size then ends the mode and drops the way back: the
    // start stays at 21, not the recorded 16, and 21 + 9 fits inside the 64 ids.
    grid.toggleSignleWndMode();
    grid.setPageSize(9);
    EXPECT_FALSE(grid.isSingleWndMode()) << "a new page size ends it";
    EXPECT_FALSE(grid.cell(21)->isInSingleWndMode());
    EXPECT_EQ(grid.startViewId(), 21) << "without going back";
}

TEST_F(GridLayout, EscapeTogglesFullScreen)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    QWidget window;
    // Gives the view a parent and a geometry of its own, so that leaving full screen has something
    // definite to restore.
    grid.view()->setParent(&window);
    grid.view()->setGeometry(10, 10, 400, 300);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The handler is called directly, so the test does not depend on keyboard focus.
    grid.splitViewKeyDown(grid.view(), &esc);
    EXPECT_TRUE(grid.isFullScreenMode());
    EXPECT_TRUE(grid.view()->isWindow());
    grid.splitViewKeyDown(grid.view(), &esc);
    EXPECT_FALSE(grid.isFullScreenMode());
    EXPECT_EQ(delegate.fullScreenExits, 1);
    EXPECT_EQ(grid.view()->parentWidget(), &window) << "back where it was";
    EXPECT_EQ(grid.view()->geometry(), QRect(10, 10, 400, 300));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    grid.splitViewKeyDown(grid.view(), &other);
    EXPECT_FALSE(grid.isFullScreenMode());
    // A QWidget deletes its children when it is destroyed. The local window would otherwise take
    // the view with it while the grid still refers to it.
    grid.view()->setParent(nullptr);
}

TEST_F(GridLayout, LayoutRoundTripsThroughTheUserDefaults)
{
    {
        MultyVideoViewsManager& grid = liveGrid(16);
        grid.setStartViewId(32);
        grid.setSelectedViewId(40);
        grid.setHideToolbar(true);
        grid.archive();
    }
    const auto stored = LayoutConfig::fromArchivedData(defaults->dataForKey(QStringLiteral("layout")));
    ASSERT_TRUE(stored);
    const auto object = KeyedArchive::unarchiveObject(defaults->dataForKey(QStringLiteral("layout")));
    ASSERT_TRUE(object);
    // The class name and the four keys are the stored format. A record under another class name is
    // read as zeros, so changing the name would lose layouts already saved.
    EXPECT_EQ(object->className, QStringLiteral("LayoutConfig"));
    EXPECT_EQ(
        object->values.keys(), (QStringList { "hideToolbar", "pageSize", "selectedViewId", "startViewId" }));

    MultyVideoViewsManager& restored = liveGrid(1);
    restored.unArchive();
    EXPECT_EQ(restored.pageSize(), 16);
    EXPECT_EQ(restored.startViewId(), 32);
    EXPECT_EQ(restored.selectedViewId(), 40);
    EXPECT_TRUE(restored.isHideToolbar());
    EXPECT_FALSE(restored.cell(40)->needDisplayToolbar());
    // isVisibleTo asks whether the label would show if the grid's view did, so the check works
    // without a window on screen.
    EXPECT_FALSE(restored.cell(40)->viewIdTF()->isVisibleTo(restored.view()));
    // Sixteen cells make four steps of 200 by 150, less the gap: 198 by 148. The restored page
    // holds ids 32 to 47.
    EXPECT_EQ(restored.cell(32)->view()->geometry(), QRect(2, 2, 198, 148));
    // The page it was made with is left: none of its cells stays under the restored page.
    for (int id = 0; id < restored.cellCount(); ++id)
        EXPECT_EQ(restored.cell(id)->view()->geometry().isEmpty(), id < 32 || id >= 48) << id;

    // Six cells from 58 on: the big first cell of that page takes the main stream.
    defaults->setObject(LayoutConfig(6, 58, 58, false).archivedData(), QStringLiteral("layout"));
    MultyVideoViewsManager& six = liveGrid(1);
    six.unArchive();
    ASSERT_EQ(six.startViewId(), 58);
    // Restoring chooses the streams from the restored start, so 58 gets the main stream here,
    // unlike when paging reaches it.
    EXPECT_EQ(six.cell(58)->streamType(), 0);
    EXPECT_EQ(six.cell(59)->streamType(), 1);
    EXPECT_TRUE(six.cell(0)->view()->geometry().isEmpty());
}

// The record has no field for the mode, so the page of nine is not kept: the next grid opens as an
// ordinary page of size 1 at cell 12.
TEST_F(GridLayout, QuittingInSingleCellModeStoresThatCellAlone)
{
    MultyVideoViewsManager& grid = liveGrid(9);
    grid.setSelectedViewId(12);
    grid.toggleSignleWndMode();
    grid.archive();
    MultyVideoViewsManager& next = liveGrid(4);
    next.unArchive();
    EXPECT_EQ(next.pageSize(), 1);
    EXPECT_EQ(next.startViewId(), 12);
    EXPECT_FALSE(next.isSingleWndMode());
    EXPECT_EQ(next.cell(12)->view()->geometry(), QRect(2, 2, 798, 598));
}

// A missing or damaged record counts as zeros; a record with ids this grid lacks is brought inside it.
TEST_F(GridLayout, DamagedAndOutOfRangeRecordsStayInsideTheGrid)
{
    // Zero is not a page size, so a record read as zeros leaves the grid's own 4 in place. The
    // wrong class and the text both carry 9, a valid size, which shows that they are refused
    // rather than converted. Ids are cut to the grid: with 64 cells and size 16, start 60 becomes
    // 48 and selection 70 becomes 63; with four cells, 40 and 12 both become 3.
    const struct {
        const char* what;
        QByteArray data;
        int cells;
        int pageSize, start, selected;
        bool hidden;
    } cases[] = {
        { "missing", QByteArray(), 64, 4, 0, 0, false },
        { "damaged", QByteArray("\x01\x02garbage", 9), 64, 4, 0, 0, false },
        { "another class", KeyedArchive::archivedData(QStringLiteral("Other"), { { "pageSize", 9 } }), 64, 4,
            0, 0, false },
        { "a text for a number",
            KeyedArchive::archivedData(QStringLiteral("LayoutConfig"),
                { { "pageSize", "9" }, { "startViewId", 0 }, { "selectedViewId", 0 }, { "hideToolbar", 0 } }),
            64, 4, 0, 0, false },
        { "start beyond the last page", LayoutConfig(16, 60, 70, true).archivedData(), 64, 16, 48, 63, true },
        { "negative ids", LayoutConfig(9, -5, -1, false).archivedData(), 64, 9, 0, 0, false },
        { "a four-cell grid", LayoutConfig(1, 40, 12, false).archivedData(), 4, 1, 3, 3, false },
    };
    for (const auto& c : cases) {
        defaults->setObject(c.data, QStringLiteral("layout"));
        // Removes the key, so this case tests an absent record and not a stored empty one.
        if (c.data.isEmpty())
            defaults->removeObjectForKey(QStringLiteral("layout"));
        MultyVideoViewsManager& grid = makeGrid(c.cells, VideoViewTypePlayback, 4);
        grid.setStartViewId(0);
        grid.unArchive();
        EXPECT_EQ(grid.pageSize(), c.pageSize) << c.what;
        EXPECT_EQ(grid.startViewId(), c.start) << c.what;
        EXPECT_EQ(grid.selectedViewId(), c.selected) << c.what;
        EXPECT_EQ(grid.isHideToolbar(), c.hidden) << c.what;
    }
}

// A four-cell grid pages over 64 ids: a page past its last cell places nothing.
TEST_F(GridLayout, PagesPastTheLastCellPlaceNothing)
{
    MultyVideoViewsManager& grid = makeGrid(4, VideoViewTypePlayback, 1);
    grid.pageDown();
    grid.pageDown();
    grid.pageDown();
    EXPECT_EQ(grid.cell(3)->view()->geometry(), QRect(2, 2, 798, 598));
    // Paging counts 64 ids whatever the number of cells, so the start moves on to 4, where this
    // grid has no cell.
    grid.pageDown();
    EXPECT_EQ(grid.startViewId(), 4);
    for (int id = 0; id < 4; ++id)
        EXPECT_TRUE(grid.cell(id)->view()->geometry().isEmpty()) << id;
    // Cell 3 covered this point while it was placed, so -1 shows that cells left behind are not
    // hit either.
    EXPECT_EQ(grid.viewIdForPoint(grid.view()->mapToGlobal(QPoint(100, 100))), -1);
}

// The changes of one pass (two page changes and a state) take effect at once and are painted together
// once the event loop runs again; painting is never left off, and a grid gone before that pass is safe.
TEST_F(GridLayout, ChangesOfOnePassArePaintedWhenTheLoopRunsAgain)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    show(grid);
    VideoSurface* surface = grid.view()->surface();
    // Waits for the first drawing, so that a later rise in the count can be put down to the
    // changes below.
    ASSERT_TRUE(kovtest::waitUntil([&] { return surface->drawCount() > 0; }));
    const auto drawn = surface->drawCount();
    grid.pageDown();
    grid.pageDown();
    grid.setViewState(8, VideoStateConnecting);
    // These checks run before the event loop does, so they see the start, frames and text as the
    // calls left them.
    EXPECT_EQ(grid.startViewId(), 8);
    EXPECT_EQ(grid.cell(8)->view()->geometry(), QRect(2, 2, 398, 298));
    EXPECT_TRUE(grid.cell(4)->view()->geometry().isEmpty());
    EXPECT_EQ(
        grid.cell(8)->videoStateTextField()->text(), VideoViewController::stateText(VideoStateConnecting));
    ASSERT_TRUE(kovtest::waitUntil([&] { return surface->drawCount() > drawn; }));
    // Painting is held by switching updates off, so the pass must switch them on again for the
    // view and its cells.
    EXPECT_TRUE(grid.view()->updatesEnabled());
    EXPECT_TRUE(grid.cell(8)->view()->updatesEnabled());

    // Held by a unique_ptr so that the test can destroy it while its painting is still held.
    auto gone = std::make_unique<MultyVideoViewsManager>();
    gone->addVideoViewController(std::make_unique<VideoViewController>(0, VideoViewTypeLive));
    gone->view()->resize(400, 300);
    gone->setPageSize(1);
    gone->view()->show();
    ASSERT_TRUE(kovtest::waitUntil(
        [&] { return gone->view()->windowHandle() && gone->view()->windowHandle()->isExposed(); }));
    gone->setViewState(0, VideoStateConnecting);
    EXPECT_FALSE(gone->view()->updatesEnabled()) << "held until the loop runs again";
    gone.reset();
    // Runs the loop after the grid is gone, so that anything still queued for it would be
    // delivered here.
    QCoreApplication::processEvents();
}
