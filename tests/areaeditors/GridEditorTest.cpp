// The grid detection-area editor under the test X server: clicks and drags over the
// 10 x 10 overlay as tables, the two marking rules, the rows' upper bits, what Done and
// Cancel hand back, and the overlay's drawing over the (black) picture.

#include "tests/areaeditors/AreaEditorSupport.h"

#include "settings/camera/editors/AreaEditView.h"
#include "settings/camera/editors/HsDetectionAreaEditWindowController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace areaedittest;

namespace {

// Drives the grid editor with pointer events on its overlay and compares the resulting row masks
// with masks worked out from handedIn(). Each of the ten rows is a 32-bit value whose bits 0 to 9
// stand for columns 0 to 9. The fixture shows a fresh editor for each test, cell() turns a row and
// column into a point to press, and toggled() gives the masks that a drag should leave. Edits add
// up within one editor, so a test that needs the starting state again calls restart().
constexpr int kChannel = 4200;

// Rows with bits above bit 9 that every edit must keep.
MotionDetectConfig handedIn()
{
    MotionDetectConfig config {};
    config.isEnable = 1;
    config.linkage = 0x15;
    config.sensitivity = 3;
    config.schedules[2] = 0x0000FFFF0000FFFFll;
    // Row 0 starts fully marked (0x3FF) and row 6 with columns 0, 2, 4 and 6 (0x055); the other
    // rows have no cell marked.
    for (int r = 0; r < 10; ++r)
        config.areas[r] = std::int32_t(0xA5500000u) | (r == 0 ? 0x3FF : 0) | (r == 6 ? 0x055 : 0);
    return config;
}

// A byte comparison covers the fields that no test names, which is why handedIn() starts from a
// zeroed record.
bool sameRecord(const MotionDetectConfig& a, const MotionDetectConfig& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class GridEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor = std::make_unique<HsDetectionAreaEditWindowController>(
            QStringLiteral("HsDetectionAreasEditWindowController"), kChannel, handedIn());
        // The gestures need an exposed window, and cell() needs the overlay at its full size, so
        // both are settled before a test body runs.
        ASSERT_TRUE(showEditor(*editor));
        view = editor->areaEditView();
        ASSERT_EQ(view->size(), QSize(LivePictureDialog::kPictureWidth, LivePictureDialog::kPictureHeight));
    }

    // The centre of a cell in the overlay's (Qt's) coordinates.
    QPointF cell(int row, int column) const
    {
        // On the 640 x 360 picture a cell is 64 x 36, so row 2, column 3 has its centre at (224,
        // 90).
        const double w = view->width() / 10.0, h = view->height() / 10.0;
        return { column * w + w / 2, row * h + h / 2 };
    }
    // The row masks with the cells of rows r0..r1 and columns c0..c1 toggled.
    static std::array<std::int32_t, 10> toggled(int r0, int c0, int r1, int c1)
    {
        std::array<std::int32_t, 10> rows {};
        const MotionDetectConfig in = handedIn();
        for (int r = 0; r < 10; ++r) {
            auto mask = std::uint32_t(in.areas[r]);
            // A range that ends before it starts toggles nothing: toggled(0, 0, -1, -1) returns
            // the rows as handed in.
            for (int c = c0; c <= c1 && r >= r0 && r <= r1; ++c)
                mask ^= 1u << c;
            rows[size_t(r)] = std::int32_t(mask);
        }
        return rows;
    }
    // SetUp() also fetches `view` again; a pointer to the earlier overlay mustn't be used after
    // this.
    void restart()
    {
        editor.reset();
        SetUp();
    }

    std::unique_ptr<HsDetectionAreaEditWindowController> editor;
    AreaEditView* view = nullptr;
};

TEST_F(GridEditor, AClickTogglesItsCellOnlyAndBackAgain)
{
    // Start and end are the same point, so the drag events in between mustn't toggle the cell a
    // second time.
    dragOn(view, cell(4, 7), cell(4, 7));
    EXPECT_EQ(editor->areas(), toggled(4, 7, 4, 7));
    EXPECT_TRUE(editor->editViewShouldCoverAtRow(view, 4, 7));
    dragOn(view, cell(4, 7), cell(4, 7));
    EXPECT_EQ(editor->areas(), toggled(0, 0, -1, -1)) << "as handed in";
}

// A drag between the cells (2, 3) and (5, 1), in every direction, and drags that end beyond
// each edge (rows and columns outside 0..9 reach the last one and no further).
TEST_F(GridEditor, DragsToggleTheCellsOfTheirRangeWhateverTheDirection)
{
    const double beyondRight = LivePictureDialog::kPictureWidth + 40.0;
    const double beyondBottom = LivePictureDialog::kPictureHeight + 90.0;
    const struct {
        const char* what;
        QPointF from, to;
        int r0, c0, r1, c1;
    } cases[] = {
        { "(2, 3) to (5, 1)", cell(2, 3), cell(5, 1), 2, 1, 5, 3 },
        { "(5, 1) to (2, 3)", cell(5, 1), cell(2, 3), 2, 1, 5, 3 },
        { "(2, 1) to (5, 3)", cell(2, 1), cell(5, 3), 2, 1, 5, 3 },
        { "(5, 3) to (2, 1)", cell(5, 3), cell(2, 1), 2, 1, 5, 3 },
        { "beyond the right edge", cell(3, 5), { beyondRight, cell(3, 5).y() }, 3, 5, 3, 9 },
        { "beyond the bottom edge", cell(3, 5), { cell(3, 5).x(), beyondBottom }, 3, 5, 9, 5 },
        { "beyond the left edge", cell(3, 5), { -30, cell(3, 5).y() }, 3, 0, 3, 5 },
        { "beyond the top edge", cell(3, 5), { cell(3, 5).x(), -100 }, 0, 5, 3, 5 },
        { "beyond two edges", cell(8, 8), { beyondRight, beyondBottom }, 8, 8, 9, 9 },
    };
    for (const auto& c : cases) {
        // Without a fresh editor, each drag would toggle on top of the one before.
        restart();
        dragOn(view, c.from, c.to);
        EXPECT_EQ(editor->areas(), toggled(c.r0, c.c0, c.r1, c.c1)) << c.what;
    }
}

TEST_F(GridEditor, OutsideDetectionClearsTheRangeAndMarksEveryOtherCell)
{
    editor->setOutsideDetectEnable(true);
    dragOn(view, cell(2, 3), cell(5, 1));
    const MotionDetectConfig in = handedIn();
    for (int r = 0; r < 10; ++r) {
        // All ten cells are set first, then columns 1 to 3 (0x0E) are cleared in rows 2 to 5. Row
        // 2 thus goes from 0xA5500000 to 0xA55003F1.
        std::uint32_t expected = (std::uint32_t(in.areas[r]) & ~0x3FFu) | 0x3FFu;
        if (r >= 2 && r <= 5)
            expected &= ~0x0Eu;
        EXPECT_EQ(std::uint32_t(editor->areas()[size_t(r)]), expected) << "row " << r;
    }
}

TEST_F(GridEditor, DoneWritesTheRowsAndCancelOrNoEditHandsBackTheRecord)
{
    editor->doneButton()->click();
    EXPECT_EQ(editor->result(), 1);
    EXPECT_TRUE(sameRecord(*editor->detectConfig(), handedIn())) << "Done without an edit";

    restart();
    dragOn(view, cell(0, 0), cell(9, 9));
    editor->cancelButton()->click();
    // Cancel ends with 1 just as Done does; it is the record handed back that differs.
    EXPECT_EQ(editor->result(), 1);
    EXPECT_TRUE(sameRecord(*editor->detectConfig(), handedIn())) << "Cancel after edits";

    restart();
    dragOn(view, cell(6, 0), cell(6, 9));
    editor->doneButton()->click();
    MotionDetectConfig expected = handedIn();
    // 0x055 ^ 0x3FF leaves 0x3AA: the marked cells of row 6 are cleared and the others set.
    expected.areas[6] = std::int32_t(std::uint32_t(expected.areas[6]) ^ 0x3FFu);
    EXPECT_TRUE(sameRecord(*editor->detectConfig(), expected)) << "only row 6 changed, its upper bits kept";
}

TEST_F(GridEditor, AnOverlayWithoutSizeNamesNoCell)
{
    EXPECT_EQ(view->matrixFromLocation({ 639.9, 359.9 }), QPoint(9, 9));
    // The point is (column, row). 700 / 36 gives row 19, so this step doesn't hold rows to 9,
    // although a finished drag past the bottom edge stops there.
    EXPECT_EQ(view->matrixFromLocation({ -10, 700 }), QPoint(0, 19));
    AreaEditView empty;
    // With a width of 0 there is no cell size to divide by, so the answer is empty.
    empty.resize(0, 100);
    EXPECT_FALSE(empty.matrixFromLocation({ 10, 10 }).has_value());
}

// Marked cells (row 0, the odd cells of row 6) and a drag in progress over the black picture.
TEST_F(GridEditor, DrawsMarkedCellsAndTheDragInProgress)
{
    // No release yet, so the picture shows the drag band while the masks are still to change.
    widgettest::press(view, cell(2, 2));
    widgettest::move(view, cell(4, 5), true);
    const QImage image = editorPicture(*editor);
    widgettest::saveArtifact(image, QStringLiteral("grid-editor-marked-cells-drag-over-black"));
    auto at = [&](const QPointF& p) { return image.pixelColor(p.toPoint()); };
    const QColor tint = at(cell(0, 4));
    // 0.3 x 255 is 76.5; the tolerance of 2 allows for rounding in the blending.
    EXPECT_NEAR(tint.red(), 77, 2) << "a marked cell: red at 0.3 over black";
    EXPECT_EQ(tint.green(), 0);
    EXPECT_TRUE(isDark(at(cell(6, 1)))) << "an unmarked cell";
    EXPECT_NEAR(at(cell(6, 0)).red(), 77, 2) << "row 6, column 0";
    // x = 448 is the line between columns 6 and 7, taken at mid-height of row 8.
    EXPECT_EQ(at({ 64.0 * 7, cell(8, 7).y() }), QColor(Qt::blue)) << "a cell's frame";
    // Cell (3, 3) isn't marked in the record, so its red can come only from the band between (2,
    // 2) and (4, 5).
    EXPECT_NEAR(at(cell(3, 3)).red(), 77, 2) << "inside the drag band";
    EXPECT_EQ(at({ 0, 200 }), QColor(Qt::yellow)) << "the bounds";
    // The release turns the band into toggled cells, rows 2 to 4 and columns 2 to 5.
    widgettest::release(view, cell(4, 5));
    EXPECT_EQ(editor->areas(), toggled(2, 2, 4, 5));
}

} // namespace
