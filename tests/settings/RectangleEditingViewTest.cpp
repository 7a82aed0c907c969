// The rectangle editing view of the privacy-mask and detection-zone editors, under the
// offscreen platform: its gestures and queries in its own coordinates (origin at the
// bottom left, y up), the pointer given in Qt's (top left, y down), the drag's Anchor,
// and its drawing sampled at known pixels.

#include "settings/camera/editors/Anchor.h"
#include "settings/camera/editors/PrivacyCoverEditView.h"
#include "settings/camera/editors/PrivacyCoverEditViewDelegate.h"

#include "core/helpers/BottomLeftOrigin.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Sends pointer events to a small view and compares what it draws, stores and selects. While a
// gesture runs, an anchor holds its operation and newRect() the drawing; the release either stores
// that as an entry or selects the entry under the pointer. Tests therefore look at newRect()
// before the release and at the entries and the selection after it. Entries are read back through
// areas() in view points, which follow the view's size, and through allAreas() in texture units,
// which do not.
constexpr std::int64_t kNone = PrivacyCoverEditView::NSNotFound;

// Converting to texture units and back rounds, so the parts are compared with a tolerance. A NaN
// is near nothing and fails in any part.
void expectRect(const QRectF& actual, const QRectF& expected, const char* what, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
    EXPECT_NEAR(actual.width(), expected.width(), tolerance) << what;
    EXPECT_NEAR(actual.height(), expected.height(), tolerance) << what;
}

class SelectionNotices : public PrivacyCoverEditViewDelegate {
public:
    void selectedAreaDidChange(const Notification& n) override { notices.push_back(n); }
    std::vector<Notification> notices;
};

class RectangleEditingView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Chosen for easy sums: 100 points across are 100 / 200 = 0.5 in texture units, and 50
        // points up are 50 / 100 = 0.5. The size must be set before addViewRect(), which converts
        // with it.
        view.resize(200, 100);
        view.setRcCountLimit(3);
    }

    // Pointer positions in the view's own coordinates (y up), sent as Qt positions.
    QPointF qt(const QPointF& up) const { return BottomLeftOrigin::toTopLeft(up, view.height()); }
    void press(const QPointF& up) { widgettest::press(&view, qt(up)); }
    void dragTo(const QPointF& up) { widgettest::move(&view, qt(up), true); }
    void release(const QPointF& up) { widgettest::release(&view, qt(up)); }
    // A whole gesture; the first drag event is where the press was.
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        dragTo(from);
        dragTo((from + to) / 2);
        dragTo(to);
        release(to);
    }
    void click(const QPointF& at)
    {
        press(at);
        release(at);
    }
    // Adds an entry given in view points.
    void addViewRect(const QRectF& r) { view.addArea(view.rectToTexture(r)); }

    // The view drawn over black.
    QImage picture()
    {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        view.render(&image);
        return image;
    }
    // The colour at a view point (y up).
    static QColor at(const QImage& image, const QPointF& up)
    {
        // The image has the view's size, so its height serves for the flip. The result is cut to
        // whole pixels: (0.5, 90) in a picture 180 high is pixel (0, 90).
        const QPointF p = BottomLeftOrigin::toTopLeft(up, image.height());
        return image.pixelColor(int(p.x()), int(p.y()));
    }

    PrivacyCoverEditView view;
    SelectionNotices notices;
};

// A drag over the widget's top-left quarter (Qt's origin) is the view's top-left quarter: texture
// y 0.5 (the origin is at the bottom), not mirrored.
TEST_F(RectangleEditingView, ADragIsStoredSelectedAndInTextureUnitsOfTheBottomLeftOrigin)
{
    view.setDelegate(&notices);
    // Raw Qt positions are used instead of the helpers, so that a mistake in qt() cannot hide a
    // mirrored result.
    widgettest::press(&view, QPointF(0, 0));
    widgettest::move(&view, QPointF(0, 0), true);
    widgettest::move(&view, QPointF(100, 50), true);
    // Qt's y from 0 to 50 is 100 down to 50 in a view 100 high, so the lower edge is at 50.
    expectRect(view.newRect(), QRectF(0, 50, 100, 50), "drawn so far (view coordinates)");
    ASSERT_NE(view.anchor(), nullptr);
    EXPECT_EQ(view.anchor()->op(), Anchor::Create);
    widgettest::release(&view, QPointF(100, 50));
    ASSERT_EQ(view.areaCount(), 1);
    expectRect(view.allAreas()[0], QRectF(0, 0.5, 0.5, 0.5), "texture");
    expectRect(view.areas()[0], QRectF(0, 50, 100, 50), "view");
    expectRect(view.widgetRect(view.areas()[0]), QRectF(0, 0, 100, 50), "Qt's top-left frame");
    EXPECT_EQ(view.indexOfSelectedArea(), 0);
    EXPECT_EQ(view.anchor(), nullptr);
    EXPECT_TRUE(view.newRect().isNull());
    // One notice for the whole gesture: the drag events report nothing while the rectangle is
    // drawn.
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].name, QStringLiteral("selected area did change"));
    EXPECT_EQ(notices.notices[0].object, &view);

    // Drawn upwards and leftwards: the same rectangle.
    view.removeAreaAtIndex(0);
    drag({ 100, 100 }, { 0, 50 });
    expectRect(view.allAreas()[0], QRectF(0, 0.5, 0.5, 0.5), "the other direction");
}

// What a release selects when nothing is stored: the last entry under it, or nothing.
TEST_F(RectangleEditingView, ReleasesThatStoreNothingSelectTheLastEntryUnderThePointer)
{
    addViewRect({ 10, 10, 100, 60 }); // 0
    addViewRect({ 60, 30, 100, 60 }); // 1, over 0 at (60..110, 30..70)
    // A drag under 12 points in either direction stores nothing: 20 - 9 = 11 across, 91 - 80 = 11
    // up. The release point then decides: (20, 50) lies in entry 0 but left of entry 1, which
    // begins at x 60, and (190, 91) lies in neither.
    const struct {
        const char* what;
        QPointF from, to;
        std::int64_t selected;
    } cases[] = {
        { "a click on the overlap selects the later entry", { 80, 50 }, { 80, 50 }, 1 },
        { "a click on the first only", { 20, 20 }, { 20, 20 }, 0 },
        { "a click on nothing", { 190, 5 }, { 190, 5 }, kNone },
        { "an 11-point-wide drag acts as a click at the release", { 9, 20 }, { 20, 50 }, 0 },
        { "an 11-point-high drag too", { 150, 80 }, { 190, 91 }, kNone },
    };
    for (const auto& c : cases) {
        // Without this, a selection left by the case before could pass for the result.
        view.selectAreaAtIndex(kNone);
        drag(c.from, c.to);
        EXPECT_EQ(view.indexOfSelectedArea(), c.selected) << c.what;
        EXPECT_EQ(view.areaCount(), 2) << c.what;
    }
}

TEST_F(RectangleEditingView, AFullViewDrawsNothingAndAFreedEntryIsReusedWithItsNumber)
{
    addViewRect({ 0, 0, 40, 40 });
    addViewRect({ 50, 0, 40, 40 });
    addViewRect({ 100, 0, 40, 40 });
    EXPECT_FALSE(view.creatable());
    // The press and the drag are on free ground, so only the limit of three keeps a rectangle from
    // being drawn.
    press({ 150, 90 });
    dragTo({ 150, 90 });
    dragTo({ 195, 50 });
    EXPECT_TRUE(view.newRect().isNull()) << "nothing is drawn at the limit";
    release({ 60, 10 });
    EXPECT_EQ(view.indexOfSelectedArea(), 1) << "the release only selects";
    EXPECT_EQ(view.areaCount(), 3);

    view.removeAreaAtIndex(1);
    EXPECT_TRUE(view.areas()[1].isNull()) << "the entry stays in its place, empty";
    EXPECT_EQ(view.indexOfSelectedArea(), 2) << "the selection moves on";
    // areaCount() still counts the emptied place and stays at 3, so room for a new rectangle
    // depends on the filled entries and not on that count.
    EXPECT_TRUE(view.creatable());
    drag({ 150, 90 }, { 195, 50 });
    EXPECT_EQ(view.areaCount(), 3);
    EXPECT_EQ(view.indexOfSelectedArea(), 1) << "the new rectangle took the free entry";
    expectRect(view.areas()[1], QRectF(150, 50, 45, 40), "in entry 1");
    view.removeAreaAtIndex(view.indexOfSelectedArea());
    EXPECT_TRUE(view.areas()[1].isNull()) << "removing the selection empties it";
    view.removeAreaAtIndex(7); // beyond the entries: nothing
    EXPECT_EQ(view.areaCount(), 3);
}

TEST_F(RectangleEditingView, ADrawingIsCutAtTheEdgeWhileItIsDrawn)
{
    press({ 150, 50 });
    dragTo({ 150, 50 });
    // The pointer is 60 points past the right edge and 30 below the bottom, so the rectangle from
    // (150, 50) is cut to x 150 to 200 and y 0 to 50.
    dragTo({ 260, -30 });
    expectRect(view.newRect(), QRectF(150, 0, 50, 50), "cut at the right and bottom edges");
    release({ 260, -30 });
    expectRect(view.allAreas()[0], QRectF(0.75, 0, 0.25, 0.5), "stored as cut");
}

TEST_F(RectangleEditingView, NextSelectionSkipsEmptyEntriesAndWraps)
{
    addViewRect({ 0, 0, 40, 40 });
    view.addArea(QRectF()); // an empty entry
    addViewRect({ 100, 0, 40, 40 });
    // From 0 the search passes the empty entry 1 and finds 2; from 2 it wraps to 0. An empty entry
    // may itself be selected, and the search goes on from its place. With no selection there is no
    // starting point and no result.
    const struct {
        std::int64_t selected;
        std::int64_t next;
    } cases[] = { { 0, 2 }, { 2, 0 }, { 1, 2 }, { kNone, kNone } };
    for (const auto& c : cases) {
        view.selectAreaAtIndex(c.selected);
        EXPECT_EQ(view.indexOfNextSelectArea(), c.next) << "selected " << c.selected;
    }
    view.removeAreaAtIndex(2);
    view.selectAreaAtIndex(0);
    EXPECT_EQ(view.indexOfNextSelectArea(), kNone) << "every other entry is empty";

    PrivacyCoverEditView single;
    single.resize(200, 100);
    single.addArea({ 0, 0, 0.5, 0.5 });
    single.selectAreaAtIndex(0);
    EXPECT_EQ(single.indexOfNextSelectArea(), kNone) << "fewer than two entries";
}

TEST_F(RectangleEditingView, ValidRectanglesAreTwelvePointsAndInside)
{
    // A rectangle may touch the edge: 188 + 12 = 200 and 88 + 12 = 100 pass, while 189 + 12 = 201
    // does not. The tolerance covers rounding, as in 60 + 40.0000001, but not a width of 11.99.
    const struct {
        QRectF rect;
        bool valid;
    } cases[] = {
        { { 0, 0, 12, 12 }, true },
        { { 188, 88, 12, 12 }, true },
        { { 0, 0, 11.99, 40 }, false },
        { { 0, 0, 40, 11.99 }, false },
        { { 189, 10, 12, 12 }, false },
        { { -0.5, 10, 40, 40 }, false },
        { { 10, 60, 40, 40.0000001 }, true }, // within the tolerance
        { { 0, 0, 200, 100 }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.isValidRect(c.rect), c.valid)
            << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height();
}

// Handle squares in view coordinates: bottom-left (2) at the origin, top-left (1) at the top.
TEST_F(RectangleEditingView, HandleSquaresAndTheOperationUnderAPoint)
{
    const QRectF r(50, 20, 60, 40); // top at 60, right at 110
    const struct {
        // The corner squares lie inside the rectangle: for the top right one, x is 110 - 12 = 98
        // and y is 60 - 12 = 48. Move answers with the whole rectangle, and Create has no square.
        std::uint64_t op;
        QRectF square;
    } squares[] = {
        { Anchor::TopLeft, { 50, 48, 12, 12 } },
        { Anchor::BottomLeft, { 50, 20, 12, 12 } },
        { Anchor::TopRight, { 98, 48, 12, 12 } },
        { Anchor::BottomRight, { 98, 20, 12, 12 } },
        { Anchor::Move, r },
        { Anchor::Create, {} },
    };
    for (const auto& s : squares)
        expectRect(view.dragRectInRect(r, s.op), s.square, "handle square");
    expectRect(view.dragRectInRect({ 0, 0, 11, 40 }, Anchor::Move), {}, "a refused rectangle has no squares");

    // The corner points also lie in the Move area, so the corners have to take precedence over it.
    const struct {
        QPointF point;
        std::uint64_t op;
    } points[] = {
        { { 51, 59 }, Anchor::TopLeft }, { { 51, 21 }, Anchor::BottomLeft },
        { { 109, 59 }, Anchor::TopRight }, { { 109, 21 }, Anchor::BottomRight }, { { 80, 40 }, Anchor::Move },
        { { 10, 10 }, Anchor::None }, { { 110, 40 }, Anchor::None }, // the right edge is outside
    };
    for (const auto& p : points)
        EXPECT_EQ(view.operationInRect(r, p.point), p.op) << p.point.x() << "," << p.point.y();
    // An empty rectangle answers Create, where a filled one that the point misses answers None.
    EXPECT_EQ(view.operationInRect({}, { 10, 10 }), std::uint64_t(Anchor::Create));
}

// The anchor's operations on (50, 20, 60, 40) in a 200 x 100 view: corners keep 12 points, a move
// is shifted back inside, anything else draws between the two points and is cut at the edge.
TEST_F(RectangleEditingView, AnchorOperationsKeepTwelvePointsAndStayInside)
{
    const QRectF rc(50, 20, 60, 40);
    // For corners and moves only the distance from this point counts. Going to (70, 50) is 10 left
    // and 10 up: the left edge goes from 50 to 40 and the top from 60 to 70, while right 110 and
    // bottom 20 stay, which gives (40, 20, 70, 50).
    const QPointF from(80, 40);
    // A top-left corner pushed too far stops at x 110 - 12 = 98 with a height of 12. A move to
    // (200, 100) would land on (170, 80); its right edge 230 is 30 too far and its top 120 is 20
    // too far, so it goes back to (140, 60) with its size kept. Create ignores the old rectangle
    // and spans the two points.
    const struct {
        const char* what;
        std::uint64_t op;
        QPointF to;
        QRectF result;
    } cases[] = {
        { "top-left moved", Anchor::TopLeft, { 70, 50 }, { 40, 20, 70, 50 } },
        { "top-left past the other corners", Anchor::TopLeft, { 200, -100 }, { 98, 20, 12, 12 } },
        { "bottom-left moved", Anchor::BottomLeft, { 90, 30 }, { 60, 10, 50, 50 } },
        { "bottom-left past the other corners", Anchor::BottomLeft, { 200, 200 }, { 98, 48, 12, 12 } },
        { "top-right moved", Anchor::TopRight, { 100, 45 }, { 50, 20, 80, 45 } },
        { "top-right past the other corners", Anchor::TopRight, { -100, -100 }, { 50, 20, 12, 12 } },
        { "bottom-right moved", Anchor::BottomRight, { 70, 30 }, { 50, 10, 50, 50 } },
        { "bottom-right past the other corners", Anchor::BottomRight, { -100, 200 }, { 50, 48, 12, 12 } },
        { "moved", Anchor::Move, { 90, 45 }, { 60, 25, 60, 40 } },
        { "moved past the right and top edges: shifted back", Anchor::Move, { 200, 100 },
            { 140, 60, 60, 40 } },
        { "moved past the left and bottom edges: shifted back", Anchor::Move, { 0, 0 }, { 0, 0, 60, 40 } },
        { "top-left beyond the view: cut", Anchor::TopLeft, { 0, 100 }, { 0, 20, 110, 80 } },
        { "create", Anchor::Create, { 20, 90 }, { 20, 40, 60, 50 } },
        { "create beyond the edge: cut", Anchor::Create, { 300, -50 }, { 80, 0, 120, 40 } },
        { "no operation draws too", Anchor::None, { 90, 50 }, { 80, 40, 10, 10 } },
    };
    for (const auto& c : cases) {
        Anchor anchor(from, rc, c.op);
        // The view as delegate is what makes the anchor cut or shift its results; the one built
        // without it further down keeps them raw.
        anchor.setDelegate(&view);
        expectRect(anchor.modifyToLocation(c.to), c.result, c.what);
    }
    Anchor unclipped(from, rc, Anchor::Move);
    expectRect(
        unclipped.modifyToLocation({ 200, 100 }), QRectF(170, 80, 60, 40), "without a delegate: not clipped");
    expectRect(Anchor::rectFromPoint({ 30, 10 }, { 5, 40 }), QRectF(5, 10, 25, 30), "rectFromPoint");
}

// Entries are kept in texture units: a resize moves none of them, and a view without width or
// height converts and hit-tests nothing. Loaded values are clamped to 0..1 but kept as loaded.
TEST_F(RectangleEditingView, EntriesSurviveAResizeAndAViewWithoutSizeConvertsNothing)
{
    view.addArea({ 0.25, 0.5, 0.5, 0.25 });
    drag({ 10, 10 }, { 40, 40 });
    const QVector<QRectF> before = view.allAreas();
    view.resize(640, 360);
    const QVector<QRectF> after = view.allAreas();
    ASSERT_EQ(after.size(), 2);
    for (int i = 0; i < 2; ++i)
        expectRect(after[i], before[i], "the same texture rectangle after a resize");
    expectRect(view.areas()[0], QRectF(160, 180, 320, 90), "the view rectangle follows the size");
    EXPECT_TRUE(view.isLoadedArea(0));
    EXPECT_FALSE(view.isLoadedArea(1)) << "drawn, not loaded";

    // A width of 0 is enough to stop the conversions, although the height is still 360;
    // rectToTexture() would otherwise divide by zero.
    view.resize(0, 360);
    EXPECT_TRUE(view.rectFromTexture({ 0, 0, 1, 1 }).isNull());
    EXPECT_TRUE(view.rectToTexture({ 0, 0, 10, 10 }).isNull());
    EXPECT_EQ(view.indexOfAreaForPoint({ 0, 200 }), kNone);
    // Without a size even a stored entry reads as null; the count of 2 further down shows that the
    // entries are still there.
    EXPECT_TRUE(view.allAreas()[0].isNull());
    drag({ 0, 10 }, { 0, 80 });
    EXPECT_EQ(view.areaCount(), 2) << "nothing drawn";

    PrivacyCoverEditView loaded;
    loaded.resize(100, 100);
    // Comparisons with NaN are false, so a clamp built on them can let it through; such a height
    // has to make the entry empty.
    loaded.addArea({ -0.5, 0.2, 2.0, std::nan("") });
    expectRect(loaded.rectToTexture(loaded.areas()[0]), QRectF(), "NaN height: empty");
    // The right edge is 0.9 + 0.5 = 1.4, past 1. The queries then differ: areas() shows the entry
    // 50 points wide as loaded, allAreas() gives a null rectangle, and isLoadedArea() still says
    // true.
    loaded.addArea({ 0.9, 0.2, 0.5, 0.3 });
    expectRect(loaded.areas()[1], QRectF(90, 20, 50, 30), "reaching past the edge, shown as loaded");
    EXPECT_TRUE(loaded.allAreas()[1].isNull()) << "and refused";
    EXPECT_FALSE(loaded.isLoadedArea(0));
    EXPECT_TRUE(loaded.isLoadedArea(1));
}

// Three numbered zones, the middle one selected, over black; then the third removed and a new
// rectangle being drawn.
TEST_F(RectangleEditingView, DrawsNumberedEntriesTheSelectionAndADrawingInProgress)
{
    view.resize(320, 180);
    view.setNeedDisplayIndex(true);
    addViewRect({ 20, 100, 80, 60 });
    addViewRect({ 120, 100, 80, 60 });
    addViewRect({ 220, 20, 80, 60 });
    view.selectAreaAtIndex(1);
    QImage image = picture();
    widgettest::saveArtifact(image, QStringLiteral("rectangle-editing-view-three-zones-one-selected"));
    // A point inside entry 0, away from its frame and number: 255 * 0.4 = 102.
    EXPECT_EQ(at(image, { 60, 120 }), QColor(102, 0, 0)) << "red at 0.4 over black";
    EXPECT_EQ(at(image, { 20, 130 }), QColor(Qt::yellow)) << "an entry's frame";
    EXPECT_EQ(at(image, { 120, 130 }), QColor(Qt::blue)) << "the selected entry's frame";
    // The bottom left handle spans x 120 to 120 + 12 = 132, so this is its right side.
    EXPECT_EQ(at(image, { 132, 105 }), QColor(Qt::blue)) << "a handle square of the selected entry";
    EXPECT_EQ(at(image, { 30, 150 }), QColor(Qt::white)) << "the number's square, right of the digit";
    EXPECT_EQ(at(image, { 310, 30 }), QColor(Qt::black)) << "outside every entry";
    EXPECT_EQ(at(image, { 0.5, 90 }), QColor(Qt::yellow)) << "the bounds";

    // Three entries fill the view, so one has to go before a new rectangle can be drawn.
    view.removeAreaAtIndex(2);
    press({ 40, 40 });
    dragTo({ 40, 40 });
    dragTo({ 150, 70 });
    // Taken before the release, while the rectangle from (40, 40) to (150, 70) is still newRect()
    // and not yet an entry.
    image = picture();
    widgettest::saveArtifact(image, QStringLiteral("rectangle-editing-view-drawing"));
    EXPECT_EQ(at(image, { 100, 55 }), QColor(102, 0, 0)) << "the rectangle being drawn";
    EXPECT_EQ(at(image, { 40, 55 }), QColor(Qt::blue)) << "its frame";
    EXPECT_EQ(at(image, { 120, 130 }), QColor(Qt::yellow)) << "the press cleared the selection";
    EXPECT_EQ(at(image, { 260, 50 }), QColor(Qt::black)) << "the removed entry";
    release({ 150, 70 });
    // Index 2 is the place freed by the removal, and storing the rectangle there selects it.
    EXPECT_EQ(view.indexOfSelectedArea(), 2);
}

} // namespace
