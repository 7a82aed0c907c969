// The weekly plan editor: hit geometry, toggling by cell, header, corner and drag
// (as tables of input and the resulting masks), header toggles, mask access, the
// hand cursor, day labels, and a rendered picture.

#include "core/TimePickerView/TimePickerView.h"

#include "tests/widgets/WidgetTestSupport.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Masks = std::array<int64_t, 7>;

// Bits 0 to 47, one for each half hour of a day. The shift is done in 64 bits because 1 << 48 does
// not fit an int.
constexpr int64_t kFullDay = (int64_t(1) << 48) - 1;
constexpr int kCellWidth = 14;
// The day column takes the first 64 pixels and the 48 half hours share the rest, so this width
// gives whole-pixel cells.
constexpr int kViewWidth = 64 + 48 * kCellWidth; // 736

// Half hours run from 0 to 47; the tests use higher numbers for bits that editing must leave
// alone.
int64_t bit(int halfHour) { return int64_t(1) << halfHour; }

// The centre of a cell: rows are 28 high and start below the 33 pixel hour strip. cell(2, 3) is
// (64 + 42 + 7, 33 + 56 + 14) = (113, 103).
QPointF cell(int row, int column) { return QPointF(64 + kCellWidth * column + 7, 33 + 28 * row + 14); }
// Half way along a column but above y = 33, so it hits the header and not a cell.
QPointF hourStrip(int column) { return QPointF(64 + kCellWidth * column + 7, 15); }
QPointF dayColumn(int row) { return QPointF(30, 33 + 28 * row + 14); }
const QPointF kCorner(30, 15);

struct Step {
    // A Press is not followed by a release, so the Drag steps after it continue that press. Click
    // sends both press and release.
    enum Kind { Click, Press, Drag } kind;
    QPointF point;
};

// One table row: the masks loaded first, the input played on the view, and the masks that must
// result in all seven rows.
struct Case {
    const char* name;
    Masks initial;
    std::vector<Step> steps;
    Masks expected;
};

Masks allRows(int64_t mask)
{
    Masks masks;
    masks.fill(mask);
    return masks;
}

// Rows not listed stay 0, and a row listed twice keeps its last mask. The index is not checked, so
// it must be 0 to 6.
Masks rows(std::initializer_list<std::pair<int, int64_t>> entries)
{
    Masks masks {};
    for (const auto& [row, mask] : entries)
        masks[row] = mask;
    return masks;
}

class TimePickerViewTest : public ::testing::Test {
protected:
    // The height is the 33 pixel strip plus 7 rows of 28, which is 229.
    void SetUp() override { view.resize(kViewWidth, 229); }

    Masks masks() const
    {
        Masks out {};
        // A refused call would leave zeros in out, which could pass for an empty plan, so the
        // result is checked here as well.
        EXPECT_TRUE(view.getSchedule(out.data(), 7));
        return out;
    }

    void run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Click:
                widgettest::click(&view, step.point);
                break;
            case Step::Press:
                widgettest::press(&view, step.point);
                break;
            case Step::Drag:
                widgettest::move(&view, step.point, true);
                break;
            }
        }
    }

    // All cases of a table run on the same view, so each one must first put back both the masks
    // and the header toggles.
    void check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            view.setSchedule(c.initial.data());
            // setSchedule leaves the header toggles as they are. Without this reset, a column
            // toggled on by one case would make the first header click of the next case clear
            // instead of set.
            view.reloadData();
            run(c.steps);
            const Masks got = masks();
            for (int row = 0; row < 7; ++row)
                EXPECT_EQ(got[row], c.expected[row]) << "row " << row;
        }
    }

    TimePickerView view;
};

TEST_F(TimePickerViewTest, GeometryFollowsTheWidth)
{
    EXPECT_EQ(view.height(), 229);
    EXPECT_DOUBLE_EQ(view.cellWidth(), kCellWidth);
    EXPECT_EQ(view.pickerZone(), QRectF(64, 33, 48 * kCellWidth, 196));
    // x counts half hours and y counts rows, with fractions kept: the point (113, 96) gives (49 /
    // 14, 63 / 28) = (3.5, 2.25).
    const QPointF location = view.pointToLocation(QPointF(64 + 14 * 3.5, 33 + 28 * 2.25));
    EXPECT_DOUBLE_EQ(location.x(), 3.5);
    EXPECT_DOUBLE_EQ(location.y(), 2.25);

    // The width is 568, and (568 - 64) / 48 = 10.5.
    view.resize(64 + 48 * 10 + 24, 229); // a fractional cell width
    EXPECT_DOUBLE_EQ(view.cellWidth(), 10.5);
    EXPECT_DOUBLE_EQ(view.pickerZone().width(), 48 * 10.5);
}

// A cell click flips one bit. A header click follows the header's own toggle and not the masks:
// the first click sets everything it covers, even where some bits were set, and the second clears
// it.
TEST_F(TimePickerViewTest, ClicksToggleCellsHeadersAndTheWholeWeek)
{
    // In the edge cases y = 100 is row 2, as 67 / 28 = 2.39, and x = 100 is half hour 2, as 36 /
    // 14 = 2.57. The lines x = 64 and y = 33 still count as header, while the far right and bottom
    // edges lie outside.
    check({
        { "a cell click sets that half hour", {}, { { Step::Click, cell(2, 3) } }, rows({ { 2, bit(3) } }) },
        { "a cell clicked twice is as before", rows({ { 2, bit(3) | bit(10) } }),
            { { Step::Click, cell(2, 3) }, { Step::Click, cell(2, 3) } }, rows({ { 2, bit(3) | bit(10) } }) },
        { "the hour strip sets the half hour in every row, also where it was set", rows({ { 1, bit(5) } }),
            { { Step::Click, hourStrip(5) } }, allRows(bit(5)) },
        { "the hour strip clicked twice clears that half hour in every row", allRows(bit(5) | bit(6)),
            { { Step::Click, hourStrip(5) }, { Step::Click, hourStrip(5) } }, allRows(bit(6)) },
        { "a day label sets the whole row", {}, { { Step::Click, dayColumn(4) } },
            rows({ { 4, kFullDay } }) },
        { "a day label clicked twice clears the row", rows({ { 4, bit(7) } }),
            { { Step::Click, dayColumn(4) }, { Step::Click, dayColumn(4) } }, Masks {} },
        { "the corner sets the whole week", {}, { { Step::Click, kCorner } }, allRows(kFullDay) },
        { "the corner twice clears the week and keeps bits above 47",
            rows({ { 0, bit(50) | bit(1) }, { 6, bit(63) } }),
            { { Step::Click, kCorner }, { Step::Click, kCorner } },
            rows({ { 0, bit(50) }, { 6, bit(63) } }) },
        { "the right and bottom edges change nothing", rows({ { 3, bit(2) } }),
            { { Step::Click, QPointF(kViewWidth, 100) }, { Step::Click, QPointF(kViewWidth, 10) },
                { Step::Click, QPointF(100, 229) }, { Step::Click, QPointF(30, 229) } },
            rows({ { 3, bit(2) } }) },
        { "x = 64 belongs to the day column", {}, { { Step::Click, QPointF(64, 100) } },
            rows({ { 2, kFullDay } }) },
        { "just right of x = 64 is half hour 0", {}, { { Step::Click, QPointF(64.5, 100) } },
            rows({ { 2, bit(0) } }) },
        { "y = 33 belongs to the hour strip", {}, { { Step::Click, QPointF(100, 33) } }, allRows(bit(2)) },
        { "the last cell", {}, { { Step::Click, QPointF(kViewWidth - 0.5, 228.5) } },
            rows({ { 6, bit(47) } }) },
    });
}

// A cell flips when the pointer comes into it from another cell, and further moves inside it do
// nothing. Going 0, 1, 0 flips cell 0 twice and cell 1 once, so only bit 1 is left.
TEST_F(TimePickerViewTest, DragsToggleEachCellOnceAsThePointerEntersIt)
{
    check({
        { "five cells of one row, several moves inside each", {},
            { { Step::Press, cell(1, 2) }, { Step::Drag, cell(1, 2) + QPointF(3, 0) },
                { Step::Drag, cell(1, 3) }, { Step::Drag, cell(1, 3) + QPointF(4, 5) },
                { Step::Drag, cell(1, 4) }, { Step::Drag, cell(1, 5) }, { Step::Drag, cell(1, 6) },
                { Step::Drag, cell(1, 6) + QPointF(-5, 0) } },
            rows({ { 1, bit(2) | bit(3) | bit(4) | bit(5) | bit(6) } }) },
        { "back and forth toggles each entry again", {},
            { { Step::Press, cell(0, 0) }, { Step::Drag, cell(0, 1) }, { Step::Drag, cell(0, 0) } },
            rows({ { 0, bit(1) } }) },
        { "across rows", {},
            { { Step::Press, cell(0, 0) }, { Step::Drag, cell(1, 1) }, { Step::Drag, cell(2, 2) } },
            rows({ { 0, bit(0) }, { 1, bit(1) }, { 2, bit(2) } }) },
        { "outside the cell area nothing changes", {},
            { { Step::Press, cell(0, 0) }, { Step::Drag, dayColumn(3) }, { Step::Drag, hourStrip(9) },
                { Step::Drag, QPointF(kViewWidth + 20, 100) }, { Step::Drag, QPointF(100, 260) },
                { Step::Drag, QPointF(kViewWidth, 100) } },
            rows({ { 0, bit(0) } }) },
        { "a drag from a header continues from the last clicked cell", {},
            { { Step::Click, cell(3, 10) }, { Step::Press, hourStrip(20) }, { Step::Drag, cell(3, 10) },
                { Step::Drag, cell(3, 11) } },
            [] {
                // The press on the strip sets bit 20 in every row. Cell (3, 10) was the last one
                // clicked, so dragging onto it changes nothing, and only cell (3, 11) is new.
                Masks m = allRows(bit(20));
                m[3] |= bit(10) | bit(11);
                return m;
            }() },
    });
}

TEST_F(TimePickerViewTest, HeaderTogglesDecideTheNextHeaderClickUntilReloaded)
{
    widgettest::click(&view, hourStrip(5));
    EXPECT_TRUE(view.columnState(5));
    EXPECT_FALSE(view.columnState(4));

    // The corner switches on every row and column toggle along with its own, so a later click on a
    // single header would clear.
    widgettest::click(&view, kCorner);
    EXPECT_TRUE(view.allState());
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(view.rowState(i)) << i;
    for (int i = 0; i < 48; ++i)
        EXPECT_TRUE(view.columnState(i)) << i;

    // After reloadData the next header click sets, whatever the masks hold.
    view.reloadData();
    EXPECT_FALSE(view.allState());
    EXPECT_FALSE(view.rowState(2));
    EXPECT_FALSE(view.columnState(5));
    // Row 2 is still full from the corner click. A click that went by the mask would clear it;
    // going by the reset toggle it sets the row again, so the row stays full.
    widgettest::click(&view, dayColumn(2));
    EXPECT_EQ(masks()[2], kFullDay);
    // The same for a column: half hour 7 is already set in every row, and the click must leave it
    // so.
    widgettest::click(&view, hourStrip(7));
    EXPECT_EQ(masks(), allRows(kFullDay));

    // Loading masks leaves the toggles alone.
    const Masks empty {};
    view.setSchedule(empty.data());
    EXPECT_TRUE(view.rowState(2));
    EXPECT_TRUE(view.columnState(7));
}

TEST_F(TimePickerViewTest, GetScheduleCopiesAtMostSevenMasks)
{
    // Includes negative values and bits above 47, to show that masks are stored and returned
    // without trimming.
    const Masks given = { bit(0), bit(47) | bit(48), -1, 0, kFullDay, bit(63), 12345 };
    view.setSchedule(given.data());

    std::array<int64_t, 8> dest;
    // 77 marks the entries that no call has written.
    dest.fill(77);
    // Asking for more than seven masks is refused as a whole: nothing is copied, not even the
    // seven that exist.
    EXPECT_FALSE(view.getSchedule(dest.data(), 8));
    for (int64_t value : dest)
        EXPECT_EQ(value, 77);

    // A smaller count copies only the first masks, so dest[3] keeps its marker.
    EXPECT_TRUE(view.getSchedule(dest.data(), 3));
    EXPECT_EQ(dest[0], given[0]);
    EXPECT_EQ(dest[2], given[2]);
    EXPECT_EQ(dest[3], 77);

    EXPECT_TRUE(view.getSchedule(dest.data(), 7));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dest[i], given[i]) << i; // bits above 47 as given
}

TEST_F(TimePickerViewTest, EditingPrimitivesKeepTheHighBits)
{
    // Bits 48 and 62 lie outside the day, so each editing call below has to leave them set.
    const Masks given = allRows(bit(48) | bit(62));
    view.setSchedule(given.data());
    view.setState(true);
    EXPECT_EQ(masks(), allRows(kFullDay | bit(48) | bit(62)));
    view.setRow(3, false);
    view.setColumn(0, false);
    // Flips bit 1 of row 0, which is on after setState(true), so it goes off. With bit 0 cleared
    // by setColumn, row 0 keeps half hours 2 to 47.
    view.alterRow(0, 1);
    // Also the reference for the calls below with rows outside 0 to 6 or half hours outside 0 to
    // 47.
    const Masks got = masks();
    EXPECT_EQ(got[3], bit(48) | bit(62));
    EXPECT_EQ(got[0], (kFullDay & ~bit(0) & ~bit(1)) | bit(48) | bit(62));
    EXPECT_EQ(got[6], (kFullDay & ~bit(0)) | bit(48) | bit(62));

    // Out of range changes nothing.
    view.alterRow(7, 0);
    view.alterRow(0, 48);
    view.setColumn(-1, true);
    view.setRow(9, true);
    EXPECT_EQ(masks(), got);
}

// One view takes all the moves in turn, so the two cell points at the end also show that the hand
// goes away again after a header.
TEST_F(TimePickerViewTest, TheHeadersShowAPointingHand)
{
    const struct {
        QPointF point;
        bool hand;
    } cases[] = {
        { hourStrip(0), true },
        { hourStrip(47), true },
        { kCorner, true },
        { dayColumn(6), true },
        { cell(0, 0), false },
        { cell(6, 47), false },
    };
    for (const auto& c : cases) {
        // No button is held, so this is hovering and cannot toggle anything.
        widgettest::move(&view, c.point, false);
        EXPECT_EQ(view.cursor().shape() == Qt::PointingHandCursor, c.hand)
            << c.point.x() << "," << c.point.y();
    }
}

TEST_F(TimePickerViewTest, DayLabelsFollowTheStyle)
{
    EXPECT_EQ(view.dayStyle(), 0u);
    EXPECT_EQ(TimePickerView::dayKeysForStyle(0).first(), "Mon");
    EXPECT_EQ(TimePickerView::dayKeysForStyle(0).last(), "Sun");
    EXPECT_EQ(TimePickerView::dayKeysForStyle(1).first(), "Sun");
    EXPECT_EQ(TimePickerView::dayKeysForStyle(1).last(), "Sat");
    // A style without labels gives an empty list, and the view can still be drawn with such a
    // style, as the last picture below shows.
    EXPECT_TRUE(TimePickerView::dayKeysForStyle(2).isEmpty());

    // The style relabels rows; the masks stay the same rows.
    const Masks given = rows({ { 0, bit(1) } });
    view.setSchedule(given.data());
    view.setDayStyle(1);
    EXPECT_EQ(masks(), given);
    // grab() renders the widget into a picture without the view having to be shown.
    const QImage sundayFirst = view.grab().toImage();
    view.setDayStyle(0);
    const QImage mondayFirst = view.grab().toImage();
    view.setDayStyle(5);
    const QImage unlabelled = view.grab().toImage();
    // The label of the first row only. It reads differently in each of the three styles, while the
    // cell area beside it must be the same picture.
    const QRect firstLabel(0, 33, 64, 28);
    const QRect cells(64, 33, kViewWidth - 64, 196);
    EXPECT_NE(sundayFirst.copy(firstLabel), mondayFirst.copy(firstLabel));
    EXPECT_NE(unlabelled.copy(firstLabel), mondayFirst.copy(firstLabel));
    EXPECT_EQ(sundayFirst.copy(cells), mondayFirst.copy(cells));
}

TEST_F(TimePickerViewTest, InALayoutTheSizeIsFixedAtTheTopLeft)
{
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    auto* picker = new TimePickerView;
    layout->addWidget(picker);
    picker->resize(64 + 48 * 12, 100);
    // Called after the resize because it fixes the width the view has at that moment; the height
    // of 100 is replaced by 229.
    picker->adjustFrame();
    EXPECT_EQ(picker->minimumSize(), QSize(64 + 48 * 12, 229));
    EXPECT_EQ(picker->maximumSize(), QSize(64 + 48 * 12, 229));
    EXPECT_EQ(layout->itemAt(0)->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // Far larger than the picker, so the layout has room to spare and the picker must stay in the
    // corner without being stretched or centred.
    parent.resize(1200, 600);
    parent.show();
    EXPECT_EQ(picker->geometry().topLeft(), layout->contentsRect().topLeft());
    EXPECT_DOUBLE_EQ(picker->cellWidth(), 12);
}

// Pixels by view coordinates, whatever the screen's scale.
QColor pixel(const QImage& image, QPointF point)
{
    // A grabbed picture has more pixels than the view on a scaled screen: at a ratio of 2 the view
    // point (70, 3) is read at (140, 6).
    return image.pixelColor((point * image.devicePixelRatio()).toPoint());
}

TEST_F(TimePickerViewTest, RendersHeadersSelectedAndUnselectedCells)
{
    QWidget window;
    // The window paints a known light colour behind the picker, which the cells are drawn over.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xef, 0xf0, 0xf1));
    window.setPalette(palette);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* picker = new TimePickerView;
    picker->resize(kViewWidth, 229);
    layout->addWidget(picker);
    picker->adjustFrame();

    Masks plan {};
    // Half hours 16 to 21 are 8:00 to 11:00. With the same hours in the next row they form one
    // block, and row 3 below it stays free for the shadow check.
    plan[1] = bit(16) | bit(17) | bit(18) | bit(19) | bit(20) | bit(21);
    plan[2] = bit(16) | bit(17) | bit(18) | bit(19) | bit(20) | bit(21);
    plan[5] = kFullDay & ~(bit(0) | bit(1) | bit(2) | bit(3));
    picker->setSchedule(plan.data());
    picker->setDayStyle(TimePickerStyleSundayFirst);
    // This also sets half hour 40 in every row, so the cells sampled below lie in other columns.
    // It comes after setSchedule, which would overwrite those bits.
    widgettest::click(picker, hourStrip(40)); // highlights the first digit of "20"
    // The extra 24 is the layout margin of 12 on both sides.
    window.resize(kViewWidth + 24, 229 + 24);
    window.show();

    const QImage image = picker->grab().toImage();
    // The saved picture shows the whole window, but the checks read the picker's own picture,
    // whose coordinates start at the view's corner.
    EXPECT_FALSE(widgettest::saveArtifact(window.grab().toImage(), "time-picker-view").isEmpty());

    // Hour strip: black.
    EXPECT_EQ(pixel(image, QPointF(70, 3)), QColor(Qt::black));
    // A selected cell is red, an unselected one green over the background.
    const QColor selected = pixel(image, cell(1, 18) + QPointF(0, 2));
    // Limits instead of an exact colour, so that shading inside the cell does not matter.
    EXPECT_GT(selected.red(), 200);
    EXPECT_LT(selected.green(), 60);
    const QColor unselected = pixel(image, cell(4, 30) + QPointF(0, 2));
    EXPECT_GT(unselected.green(), unselected.red());
    EXPECT_GT(unselected.green(), unselected.blue());
    // The selected block casts a shadow on the green cell below it.
    const QColor shaded = pixel(image, QPointF(cell(3, 18).x(), 33 + 28 * 3 + 2));
    // Both cells are unselected; this one is sampled 2 pixels below the top of row 3, right under
    // the selected block, and so has to be darker.
    EXPECT_LT(shaded.green(), unselected.green());
    // The toggled half hour's digit is drawn in the highlight colour somewhere in its strip.
    bool highlighted = false;
    // Looks through the 14 pixel wide strip of half hour 40 and stops at the first match, since
    // the exact place of the digit depends on the font.
    for (int x = 64 + 40 * kCellWidth; x < 64 + 41 * kCellWidth && !highlighted; ++x)
        for (int y = 5; y < 28 && !highlighted; ++y) {
            const QColor c = pixel(image, QPointF(x, y));
            highlighted = c.blue() > 200 && c.red() < 120;
        }
    EXPECT_TRUE(highlighted);

    // A click redraws with the new mask: the cell turns red, and back.
    widgettest::click(picker, cell(4, 30));
    // A new picture is needed each time, because image still shows the view as it was before the
    // click.
    EXPECT_GT(pixel(picker->grab().toImage(), cell(4, 30) + QPointF(0, 2)).red(), 200);
    widgettest::click(picker, cell(4, 30));
    // Compared exactly with the colour read before the two clicks, so no trace of the selection
    // may remain.
    EXPECT_EQ(pixel(picker->grab().toImage(), cell(4, 30) + QPointF(0, 2)), unselected);
    // So does a new width (half hour 21 lies where half hour 24 was).
    window.resize(kViewWidth + 24 + 48 * 2, 229 + 24);
    // adjustFrame fixed the picker's width, so resizing the window alone would not widen it. The
    // cells are now (832 - 64) / 48 = 16 wide.
    picker->setFixedWidth(kViewWidth + 48 * 2);
    const QImage wider = picker->grab().toImage();
    // x = 64 + 16 * 21.5 = 408 is half hour 21, the last selected one. With the old width of 14 it
    // would be half hour 24, which is not selected.
    EXPECT_GT(pixel(wider, QPointF(64 + 16 * 21.5, 33 + 28 + 14)).red(), 200);
}

} // namespace
