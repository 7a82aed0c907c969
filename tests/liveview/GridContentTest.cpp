// What the grid's cells show: placing, moving, polling steps and emptying, the
// view-state bits that travel with a channel, free cells and lookups, the
// toolbar notices' selection and talk rule, and clicks.

#include "tests/liveview/LiveViewFixture.h"

#include "liveview/VideoViewStateFlag.h"

#include "core/widgets/YRButton.h"

#include <QMouseEvent>

using namespace lvtest;

namespace {

// Gives each test four cameras with ids 1 to 4. ch() counts from zero, so ch(0) is the channel of
// camera 1 and shows up as channel id 100, ch(1) as 200.
class GridContent : public LiveViewFixture {
protected:
    void SetUp() override
    {
        LiveViewFixture::SetUp();
        for (int id = 1; id <= 4; ++id)
            cams.push_back(camera(id));
    }
    std::shared_ptr<Channel> ch(int i) { return channelOf(cams[size_t(i)]); }
    std::vector<std::shared_ptr<CDevice>> cams;
};

// Which channel each of the first cells shows (-1 none) and its group's id (-1 none).
std::vector<std::pair<int, int>> contents(MultyVideoViewsManager& grid, int cells)
{
    // An empty cell comes out as {-1, -1}, but a polling group still without a channel as {-1,
    // group id}, so the two can be told apart.
    std::vector<std::pair<int, int>> out;
    for (int id = 0; id < cells; ++id) {
        const VideoViewController* c = grid.cell(id);
        out.emplace_back(c->curChannelId(), c->group() ? c->group()->uniqueId : -1);
    }
    return out;
}

} // namespace

TEST_F(GridContent, PlacingMovingPollingAndEmptying)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    const auto group = pollingGroup(7, { 100, 200 });
    using Contents = std::vector<std::pair<int, int>>;
    // The rows build on each other: each expected state is the one left by the row before plus one
    // call. A row added, removed or reordered changes what the later rows must expect. For
    // example, "moved to cell 2" clears cell 0 because the channel was placed there one row
    // earlier, and the group's move to cell 0 takes channel 100 off cell 1. A group with a channel
    // is a polling step, which counts only on a cell that already holds that group, so the step
    // for cell 3 changes nothing.
    const struct {
        const char* what;
        int viewId;
        std::shared_ptr<Group> group;
        std::shared_ptr<Channel> channel;
        Contents after;
    } steps[] = {
        { "a channel on cell 0", 0, nullptr, ch(0), { { 100, -1 }, { -1, -1 }, { -1, -1 }, { -1, -1 } } },
        { "moved to cell 2", 2, nullptr, ch(0), { { -1, -1 }, { -1, -1 }, { 100, -1 }, { -1, -1 } } },
        { "another channel over it", 2, nullptr, ch(1), { { -1, -1 }, { -1, -1 }, { 200, -1 }, { -1, -1 } } },
        { "a polling group", 1, group, nullptr, { { -1, -1 }, { -1, 7 }, { 200, -1 }, { -1, -1 } } },
        { "its first step", 1, group, ch(0), { { -1, -1 }, { 100, 7 }, { 200, -1 }, { -1, -1 } } },
        { "a step for a cell without the group", 3, group, ch(1),
            { { -1, -1 }, { 100, 7 }, { 200, -1 }, { -1, -1 } } },
        { "the group moved", 0, group, nullptr, { { -1, 7 }, { -1, -1 }, { 200, -1 }, { -1, -1 } } },
        { "emptied", 2, nullptr, nullptr, { { -1, 7 }, { -1, -1 }, { -1, -1 }, { -1, -1 } } },
        { "out of range", 64, nullptr, ch(2), { { -1, 7 }, { -1, -1 }, { -1, -1 }, { -1, -1 } } },
    };
    for (const auto& s : steps) {
        grid.setViewGroupChannel(s.viewId, s.group, s.channel);
        EXPECT_EQ(contents(grid, 4), s.after) << s.what;
    }
    EXPECT_EQ(grid.cell(1)->port(), AVPLAY_NO_PORT) << "the cell the group left";
    EXPECT_EQ(grid.objOfView(0), group);
    // The moved group arrives without the channel it was showing, so cell 0 has a group but no
    // channel.
    EXPECT_EQ(grid.channelWithViewId(0), nullptr);
    EXPECT_EQ(grid.objOfView(64), nullptr);
    EXPECT_TRUE(grid.isFreeView(3));
    EXPECT_FALSE(grid.isFreeView(0));
    // An id outside the grid is not free, although it shows nothing; otherwise a caller could try
    // to place a channel there.
    EXPECT_FALSE(grid.isFreeView(64));
}

TEST_F(GridContent, FreeCellsAreSearchedFromThePageOnwardsWithWrapAround)
{
    MultyVideoViewsManager& grid = makeGrid(4, VideoViewTypePlayback, 1);
    // The search begins at cell 2. Once 2 and 3 are taken it wraps round to 0, and with all four
    // taken it gives -1.
    grid.setStartViewId(2);
    EXPECT_EQ(grid.freeViewId(), 2);
    grid.setViewGroupChannel(2, nullptr, ch(0));
    grid.setViewGroupChannel(3, nullptr, ch(1));
    EXPECT_EQ(grid.freeViewId(), 0);
    grid.setViewGroupChannel(0, nullptr, ch(2));
    grid.setViewGroupChannel(1, nullptr, ch(3));
    EXPECT_EQ(grid.freeViewId(), -1);
    grid.setStartViewId(40); // past the last cell of a four-cell grid
    // Cell 1 is now the single free one, so it must be found even though the start id lies beyond
    // the grid.
    grid.setViewGroupChannel(1, nullptr, nullptr);
    EXPECT_EQ(grid.freeViewId(), 1);
}

// Listen, talk and alarm follow a channel from cell to cell; emptying a cell forgets them.
TEST_F(GridContent, ViewStateBitsTravelWithTheChannelUntilItsCellIsEmptied)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    // Cell 2 gets its playing state here and nowhere later, so the move below finds it already
    // playing.
    for (int id = 0; id < 4; ++id)
        grid.setViewState(id, VideoStatePlaying);
    grid.setViewGroupChannel(0, nullptr, ch(0));
    grid.setViewState(0, VideoStatePlaying);
    VideoViewController* first = grid.cell(0);
    first->setViewState(VideoViewStateListen | VideoViewStateAlarming);
    EXPECT_EQ(first->viewState(), VideoViewStateListen | VideoViewStateAlarming);

    // Placing the channel elsewhere is a move: the bits leave cell 0, which reads 0 afterwards,
    // and appear on cell 2. The saved value is looked up by channel id, not by cell.
    grid.setViewGroupChannel(2, nullptr, ch(0));
    EXPECT_EQ(grid.cell(2)->viewState(), VideoViewStateListen | VideoViewStateAlarming);
    EXPECT_EQ(first->viewState(), 0);
    EXPECT_EQ(grid.savedViewState(100), VideoViewStateListen | VideoViewStateAlarming);

    // Re-placing on the same cell applies the channel's own bits again.
    grid.cell(2)->setAlarming(false);
    // Had the saved bits still held the alarm, this call would bring it back. Only the listen bit
    // returns, so clearing the alarm on the cell reached the saved value as well.
    grid.setViewGroupChannel(2, nullptr, ch(0));
    EXPECT_EQ(grid.cell(2)->viewState(), VideoViewStateListen);

    // A group's cell starts with no bits; a talk bit comes back only with an open talk-back channel.
    grid.setViewGroupChannel(1, pollingGroup(5, { 300 }), nullptr);
    EXPECT_EQ(grid.cell(1)->viewState(), 0);
    grid.cell(2)->setViewState(VideoViewStateTalk);
    EXPECT_FALSE(grid.cell(2)->isTalkable()) << "no open talk-back channel on that camera";

    // Emptying drops the saved bits too, unlike the direct move above. That is why the same
    // channel starts from 0 on cell 3.
    grid.setViewGroupChannel(2, nullptr, nullptr);
    EXPECT_EQ(grid.savedViewState(100), 0);
    grid.setViewGroupChannel(3, nullptr, ch(0));
    grid.setViewState(3, VideoStatePlaying);
    EXPECT_EQ(grid.cell(3)->viewState(), 0) << "placed afresh after being emptied";
}

TEST_F(GridContent, ToolbarNoticesSelectOnlyCellsOfTheCurrentPage)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    // A second grid alive at the same time shows that a click on one grid's button leaves the
    // other's selection at 0 and adds no second call to the delegate.
    MultyVideoViewsManager& other = makeGrid(4, VideoViewTypePlayback, 4);
    grid.setViewGroupChannel(2, nullptr, ch(0));
    grid.setViewState(2, VideoStatePlaying);
    grid.cell(2)->snapButton()->click();
    EXPECT_EQ(grid.selectedViewId(), 2);
    EXPECT_EQ(delegate.selectionChanges, 1) << "told once: the other grid did not select";
    EXPECT_EQ(delegate.lastSelectionName, QString());
    EXPECT_EQ(other.selectedViewId(), 0);

    // Cell 9 can hold a channel and play although the page shows four cells, so its button works,
    // but the selection must stay on cell 2.
    grid.setViewGroupChannel(9, nullptr, ch(1));
    grid.setViewState(9, VideoStatePlaying);
    grid.cell(9)->snapButton()->click();
    EXPECT_EQ(grid.selectedViewId(), 2) << "cell 9 is off the page";
}

TEST_F(GridContent, ClicksSelectTheCellUnderThemAndADoubleClickShowsItAlone)
{
    MultyVideoViewsManager& grid = liveGrid(4);
    show(grid); // the cells lay out their labels once they are on screen
    YRSplitView* view = grid.view();
    // Hands the event straight to the grid's mouse handler, with the position both relative to the
    // view and on the screen.
    auto press = [&](QPoint at, QEvent::Type type) {
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        grid.splitViewMouseDown(view, &event);
    };
    press(QPoint(600, 350), QEvent::MouseButtonPress);
    EXPECT_EQ(grid.selectedViewId(), 3);
    press(QPoint(20, 595), QEvent::MouseButtonPress); // the view label of cell 2
    EXPECT_EQ(grid.selectedViewId(), 3) << "a label is not the cell";
    press(QPoint(401, 301), QEvent::MouseButtonPress); // the gap between the cells
    EXPECT_EQ(grid.selectedViewId(), 3);
    // Lookups take screen coordinates, hence the mapping. At x = 400 the grown frame still yields
    // cell 0, one pixel further it is cell 1, and 900 lies outside every cell.
    EXPECT_EQ(grid.viewIdForPoint(view->mapToGlobal(QPoint(400, 100))), 0) << "a cell's frame grown by 1";
    EXPECT_EQ(grid.viewIdForPoint(view->mapToGlobal(QPoint(401, 100))), 1);
    EXPECT_EQ(grid.viewIdForPoint(view->mapToGlobal(QPoint(900, 100))), -1);

    // The delegate's refusal stops only the switch to a single cell; the double click still
    // selects cell 0. With permission the same click does both.
    delegate.allowSingle = false;
    press(QPoint(100, 60), QEvent::MouseButtonDblClick);
    EXPECT_EQ(grid.selectedViewId(), 0);
    EXPECT_FALSE(grid.isSingleWndMode());
    delegate.allowSingle = true;
    press(QPoint(100, 60), QEvent::MouseButtonDblClick);
    EXPECT_TRUE(grid.isSingleWndMode());
    EXPECT_EQ(grid.selectedView(), grid.cell(0)->view());
    // An id of -1 clears the selection, and the selected view is then null, which callers have to
    // expect.
    grid.setSelectedViewId(-1);
    EXPECT_EQ(grid.selectedView(), nullptr);
}
