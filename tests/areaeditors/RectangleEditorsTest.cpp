// The rectangle detection-area editor and the privacy-mask editor under the test X
// server: what they open with, what Done writes (drawn rectangles converted, the ones
// the operator left alone as they came), Delete, Cancel, a resize before Done, and
// their drawing over the (black) picture.

#include "tests/areaeditors/AreaEditorSupport.h"

#include "settings/camera/editors/AmbaDetectComponentViewController.h"
#include "settings/camera/editors/AmbaDetectionAreaEditWindowController.h"
#include "settings/camera/editors/PrivacyCoverEditView.h"
#include "settings/camera/editors/PrivacyCoverEditWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace areaedittest;

namespace {

// Nothing in these tests plays this channel, so the picture stays black, and the pixel colours
// expected below depend on that.
constexpr int kChannel = 4300;
constexpr std::int64_t kNone = PrivacyCoverEditView::NSNotFound;
// The view's size when an editor opens. Drag points and expected numbers are worked out for it: at
// 640 x 360, x 320 is half the width and becomes 5000 detection units.
const QSize kPicture(LivePictureDialog::kPictureWidth, LivePictureDialog::kPictureHeight);

// One zone as origin and size, in ten-thousandths of the picture measured from the top left. The
// defaulted comparison lets a test check all four values in one expectation.
struct Zone {
    std::int32_t x, y, w, h;
    bool operator==(const Zone&) const = default;
};
Zone zoneOf(const MotionDetectConfig1& c, int i) { return { c.x[i], c.y[i], c.width[i], c.height[i] }; }
// Writes the rectangle only; the zone's valid flag and sensitivity live in other arrays and keep
// their values.
void setZone(MotionDetectConfig1& c, int i, Zone z)
{
    c.x[i] = z.x, c.y[i] = z.y, c.width[i] = z.w, c.height[i] = z.h;
}
// Googletest finds this by argument-dependent lookup and prints the four numbers when a comparison
// fails, so it has to stay in the same namespace as Zone.
std::ostream& operator<<(std::ostream& os, const Zone& z)
{
    return os << "(" << z.x << ", " << z.y << ", " << z.w << " x " << z.h << ")";
}

// Zone 0 a rectangle whose values the texture round trip would truncate (3 would come back as
// 2), zone 1 smaller than 12 x 12 points at the opening size, zone 2 empty.
MotionDetectConfig1 zonesHandedIn()
{
    MotionDetectConfig1 c {};
    c.isEnable = 1;
    c.linkage = 0x9;
    c.snapInterval = 2;
    // Needs more than 32 bits, so a copy through a narrower integer would show up in the byte
    // comparison.
    c.schedules[0] = 0x123456789ll;
    setZone(c, 0, { 3, 1003, 2003, 3003 });
    setZone(c, 1, { 5000, 5000, 100, 100 });
    // The flags and sensitivities differ between neighbouring zones, so rows wired to the wrong
    // zone are noticed. Zone 2 is switched on although it has no rectangle: the two are
    // independent.
    c.valid[0] = 1, c.valid[1] = 0, c.valid[2] = 1;
    c.sensitivity[0] = 2, c.sensitivity[1] = 4, c.sensitivity[2] = 5;
    return c;
}

// One mask slot as two opposite corners, unlike Zone, which holds a size. The corners need not be
// ordered; a slot may hold the larger one first.
struct Corners {
    std::int32_t x1, y1, x2, y2;
    bool operator==(const Corners&) const = default;
};
Corners slotOf(const OsdMaskArea& a, int i) { return { a.x1[i], a.y1[i], a.x2[i], a.y2[i] }; }
void setSlot(OsdMaskArea& a, int i, Corners c)
{
    a.x1[i] = c.x1, a.y1[i] = c.y1, a.x2[i] = c.x2, a.y2[i] = c.y2;
}
std::ostream& operator<<(std::ostream& os, const Corners& c)
{
    return os << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")";
}

class RectangleEditors : public ::testing::Test {
protected:
    // Opens the editor and keeps it in the fixture. A second call replaces and destroys the first
    // editor, so references from an earlier call must not be used after it. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    AmbaDetectionAreaEditWindowController& openZones(const MotionDetectConfig1& config = zonesHandedIn())
    {
        zones = std::make_unique<AmbaDetectionAreaEditWindowController>(
            QStringLiteral("AmbaDetectionAreaEditWindowController"), kChannel, config);
        EXPECT_TRUE(showEditor(*zones));
        // The tests' drag points and expected units hold only if the view opens at exactly this
        // size.
        EXPECT_EQ(zones->privacyCoverEditView()->size(), kPicture);
        return *zones;
    }
    PrivacyCoverEditWindowController& openMasks(const OsdMaskArea& areas)
    {
        masks = std::make_unique<PrivacyCoverEditWindowController>(
            QStringLiteral("PrivacyCoverEditWindowController"), kChannel, areas);
        EXPECT_TRUE(showEditor(*masks));
        EXPECT_EQ(masks->privacyCoverEditView()->size(), kPicture);
        return *masks;
    }
    // The centre of an entry, in Qt's coordinates.
    static QPointF centreOf(PrivacyCoverEditView* view, int entry)
    {
        // Entries are stored with a bottom-left origin, while mouse events and grabbed images
        // count from the top; widgetRect does the flip.
        return view->widgetRect(view->areas()[entry]).center();
    }
    // A drag that ends where it began selects what lies under the point instead of drawing a
    // rectangle.
    static void clickOn(PrivacyCoverEditView* view, const QPointF& at) { dragOn(view, at, at); }

    // The fixture owns both editors, so they live until the test ends or another one is opened in
    // their place.
    std::unique_ptr<AmbaDetectionAreaEditWindowController> zones;
    std::unique_ptr<PrivacyCoverEditWindowController> masks;
};

TEST_F(RectangleEditors, ZonesOpenWithTheirRowsAndDoneKeepsWhatWasLeftAlone)
{
    auto& editor = openZones();
    const auto& rows = editor.components();
    ASSERT_EQ(rows.size(), 3);
    const char* captions[] = { "ZONE1", "ZONE2", "ZONE3" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]->captionTF()->text(), QString::fromLatin1(captions[i]));
        EXPECT_EQ(rows[i]->validBtn()->isChecked(), zonesHandedIn().valid[i] != 0) << i;
        EXPECT_EQ(rows[i]->sensitivityBtn()->currentData().toInt(), zonesHandedIn().sensitivity[i]) << i;
    }
    // Checks that the row also sits in its place in the window: the second placeholder holds the
    // row with index 1.
    EXPECT_EQ(editor.placeHolder2()->findChild<AmbaDetectComponentViewController*>(), rows[1]);
    PrivacyCoverEditView* view = editor.privacyCoverEditView();
    EXPECT_EQ(view->rcCountLimit(), 3);
    EXPECT_TRUE(view->needDisplayIndex());
    ASSERT_EQ(view->areaCount(), 3);
    EXPECT_TRUE(view->areas()[2].isNull()) << "the empty zone is an empty entry";
    EXPECT_TRUE(view->allAreas()[1].isNull()) << "the small zone is refused by the view";

    editor.doneButton()->click();
    EXPECT_EQ(editor.result(), 1);
    MotionDetectConfig1 expected = zonesHandedIn();
    // The one expected change. An empty entry has y 0 from the bottom, which is the full height
    // from the top, so it is written as y 10000 with no size.
    setZone(expected, 2, { 0, 10000, 0, 0 });
    EXPECT_EQ(zoneOf(*editor.detectConfig(), 0), zoneOf(expected, 0)) << "not truncated by a round trip";
    EXPECT_EQ(zoneOf(*editor.detectConfig(), 1), zoneOf(expected, 1)) << "not dropped";
    EXPECT_EQ(zoneOf(*editor.detectConfig(), 2), zoneOf(expected, 2)) << "the empty zone";
    // The zone checks above give readable failures; this one covers the remaining members, such as
    // linkage and schedules, which the editor must pass through untouched.
    EXPECT_EQ(std::memcmp(editor.detectConfig(), &expected, sizeof expected), 0) << "nothing else changed";
}

TEST_F(RectangleEditors, DrawnZonesAreWrittenInDetectionUnitsFromTheTopLeft)
{
    auto& editor = openZones();
    PrivacyCoverEditView* view = editor.privacyCoverEditView();
    clickOn(view, centreOf(view, 0));
    EXPECT_EQ(view->indexOfSelectedArea(), 0);
    editor.deleteButton()->click();
    EXPECT_TRUE(view->areas()[0].isNull());
    dragOn(view, { 0, 0 }, { 320, 180 }); // Qt's top-left quarter
    EXPECT_EQ(view->indexOfSelectedArea(), 0) << "the deleted zone is reused first";
    // Starts on the corner of the rectangle just drawn and must still begin a new one. Zone 1 is
    // passed over: the view refuses its small rectangle, but its values are still in use, so it
    // does not count as free.
    dragOn(view, { 0, 0 }, { 640, 360 });
    EXPECT_EQ(view->indexOfSelectedArea(), 2) << "then the free zone";
    // Enlarged before Done: no zone changes.
    editor.resize(editor.width() + 300, editor.height() + 200);
    // The new size reaches the view through the event loop. Without this wait, Done could run at
    // the old size and the test would prove nothing about resizing.
    ASSERT_TRUE(kovtest::waitUntil([&] { return view->width() > kPicture.width(); }));
    editor.doneButton()->click();
    EXPECT_EQ(zoneOf(*editor.detectConfig(), 0), (Zone { 0, 0, 5000, 5000 })) << "the top-left quarter";
    EXPECT_EQ(zoneOf(*editor.detectConfig(), 1), zoneOf(zonesHandedIn(), 1));
    EXPECT_EQ(zoneOf(*editor.detectConfig(), 2), (Zone { 0, 0, 10000, 10000 })) << "the full picture";
}

TEST_F(RectangleEditors, AFullEditorDrawsNothingAndDeleteFreesTheSelectedZoneOnly)
{
    MotionDetectConfig1 config = zonesHandedIn();
    setZone(config, 1, { 4000, 4000, 2000, 2000 });
    setZone(config, 2, { 7000, 1000, 2500, 2500 });
    auto& editor = openZones(config);
    PrivacyCoverEditView* view = editor.privacyCoverEditView();
    // The drag starts on free ground and is 30 x 50 points, large enough for a zone, so only the
    // limit of three can stop it.
    dragOn(view, { 600, 300 }, { 630, 350 });
    // Zone 2 in view points: x 7000 gives 448, and the size 2500 x 2500 gives 160 x 90. Its top is
    // 36 points down, so y from the bottom is 360 - 36 - 90 = 234.
    EXPECT_EQ(view->areas()[2], QRectF(448, 234, 160, 90)) << "nothing drawn over zone 2's place";

    editor.deleteButton()->click(); // nothing selected
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(view->areas()[i].isNull()) << "Delete without a selection: zone " << i;
    clickOn(view, centreOf(view, 1));
    editor.deleteButton()->click();
    EXPECT_TRUE(view->areas()[1].isNull());
    EXPECT_EQ(view->indexOfSelectedArea(), 2) << "the selection moves to the next zone with a rectangle";
    dragOn(view, { 20, 200 }, { 120, 340 });
    EXPECT_EQ(view->indexOfSelectedArea(), 1) << "drawn into zone 1, numbered 2";

    const QImage image = editorPicture(editor);
    widgettest::saveArtifact(image, QStringLiteral("rectangle-editor-three-zones-one-selected-over-black"));
    const QRectF zone1 = view->widgetRect(view->areas()[1]);
    EXPECT_EQ(image.pixelColor(zone1.topLeft().toPoint() + QPoint(10, 10)), QColor(Qt::white))
        << "zone 1's number square";
    // The frame is sampled on the top edge, 40 pixels along, away from the number square in the
    // corner.
    EXPECT_EQ(image.pixelColor(zone1.topLeft().toPoint() + QPoint(40, 0)), QColor(Qt::blue)) << "selected";
    const QRectF zone2 = view->widgetRect(view->areas()[2]);
    EXPECT_EQ(image.pixelColor(zone2.topLeft().toPoint() + QPoint(40, 0)), QColor(Qt::yellow));
    // Blending 0.4 of red 255 over black gives 102.
    EXPECT_EQ(image.pixelColor(zone2.center().toPoint()), QColor(102, 0, 0)) << "red at 0.4 over black";

    editor.doneButton()->click();
    const Zone drawn = zoneOf(*editor.detectConfig(), 1);
    // The width 100 / 640 gives 1562.5 and the height 140 / 360 gives 3888.8; each of the four
    // values is cut, not rounded.
    EXPECT_EQ(drawn, (Zone { 312, 5555, 1562, 3888 })) << "x 20 / 640, y 200 / 360 from the top, truncated";
    EXPECT_EQ(zoneOf(*editor.detectConfig(), 0), zoneOf(config, 0));
    EXPECT_EQ(zoneOf(*editor.detectConfig(), 2), zoneOf(config, 2));
}

TEST_F(RectangleEditors, CancelHandsBackTheSwitchesAndSensitivitiesAndDoneTakesThem)
{
    auto& editor = openZones();
    editor.components()[0]->validBtn()->click();
    editor.components()[1]->validBtn()->click();
    editor.components()[1]->sensitivityBtn()->setCurrentIndex(0);
    dragOn(editor.privacyCoverEditView(), { 10, 10 }, { 200, 200 });
    editor.cancelButton()->click();
    // Cancel ends with the same result code as Done, so a caller cannot tell them apart by it; the
    // difference is in the config, which must equal the input byte for byte.
    EXPECT_EQ(editor.result(), 1);
    const MotionDetectConfig1 in = zonesHandedIn();
    EXPECT_EQ(std::memcmp(editor.detectConfig(), &in, sizeof in), 0);

    // This destroys the cancelled editor, so the reference to it is dead from here on. The new one
    // starts from the same input again.
    auto& again = openZones();
    again.components()[0]->validBtn()->click();
    again.components()[1]->sensitivityBtn()->setCurrentIndex(0);
    again.doneButton()->click();
    EXPECT_EQ(again.detectConfig()->valid[0], 0);
    EXPECT_EQ(again.detectConfig()->valid[1], 0);
    // The combo box index is translated: what is stored is the code at that index, not the index
    // itself.
    EXPECT_EQ(again.detectConfig()->sensitivity[1], AmbaDetectComponentViewController::kSensitivityCodes[0]);
    EXPECT_EQ(again.detectConfig()->sensitivity[2], 5);
}

TEST_F(RectangleEditors, MasksOpenInSlotOrderAndDonePacksThemWithTheirCorners)
{
    OsdMaskArea areas {};
    // Slots 0 and 2 stay empty. Loading skips them, so the two masks become entries 0 and 1 and
    // Done writes them to slots 0 and 1.
    setSlot(areas, 1, { 1000, 500, 3000, 2500 });
    setSlot(areas, 3, { 8000, 9000, 6000, 7000 }); // corners given the other way round
    auto& editor = openMasks(areas);
    PrivacyCoverEditView* view = editor.privacyCoverEditView();
    EXPECT_EQ(view->rcCountLimit(), 4);
    ASSERT_EQ(view->areaCount(), 2);
    EXPECT_LT(view->areas()[0].x(), view->areas()[1].x()) << "slot 1 first";
    editor.doneButton()->click();
    EXPECT_EQ(editor.result(), 1);
    EXPECT_EQ(slotOf(editor.areas(), 0), slotOf(areas, 1));
    // The corners come back in the order they were given, larger one first; an untouched mask is
    // not normalised.
    EXPECT_EQ(slotOf(editor.areas(), 1), slotOf(areas, 3));
    EXPECT_EQ(slotOf(editor.areas(), 2), (Corners { 0, 0, 0, 0 }));
    EXPECT_EQ(slotOf(editor.areas(), 3), (Corners { 0, 0, 0, 0 }));
}

// Masks smaller than 12 x 12 points or reaching past the picture are shown and kept; drawn masks
// are converted from the bottom-left texture origin to mask units from the top left.
TEST_F(RectangleEditors, MasksLeftAloneAreKeptAndDrawnOnesAreWrittenInMaskUnits)
{
    OsdMaskArea areas {};
    setSlot(areas, 0, { 100, 100, 300, 300 }); // 12.8 x 7.2 points
    setSlot(areas, 1, { 9000, 2000, 11000, 4000 }); // past the right edge
    auto& editor = openMasks(areas);
    PrivacyCoverEditView* view = editor.privacyCoverEditView();
    EXPECT_FALSE(view->areas()[0].isNull()) << "shown as loaded";
    EXPECT_TRUE(view->allAreas()[1].isNull()) << "refused by the view";
    // The loaded masks hold entries 0 and 1, the refused one included, so the two drawn rectangles
    // go to 2 and 3.
    dragOn(view, { 0, 0 }, { 640, 360 });
    dragOn(view, { 0, 0 }, { 320, 180 });
    editor.resize(editor.width() + 200, editor.height() + 100);
    ASSERT_TRUE(kovtest::waitUntil([&] { return view->width() > kPicture.width(); }));
    editor.doneButton()->click();
    EXPECT_EQ(slotOf(editor.areas(), 0), slotOf(areas, 0));
    EXPECT_EQ(slotOf(editor.areas(), 1), slotOf(areas, 1));
    // Mask units are not plain ten-thousandths. The expected values fit x * 10025 / 640 and y *
    // 10040 / 360 - 40, with y from the top: y 0 gives -40 and y 360 gives 10000.
    EXPECT_EQ(slotOf(editor.areas(), 2), (Corners { 0, -40, 10025, 10000 })) << "the full picture";
    // By the same scale, x 320 gives 5012.5, cut to 5012, and y 180 gives 5020 - 40 = 4980.
    EXPECT_EQ(slotOf(editor.areas(), 3), (Corners { 0, -40, 5012, 4980 })) << "the top-left quarter";
}

TEST_F(RectangleEditors, MaskDeleteNeedsASelectionAndThenSelectsTheFirstEntry)
{
    OsdMaskArea areas {};
    setSlot(areas, 0, { 500, 500, 2000, 2000 });
    setSlot(areas, 1, { 2500, 500, 4000, 2000 });
    setSlot(areas, 2, { 5000, 500, 6500, 2000 });
    setSlot(areas, 3, { 500, 6000, 9000, 9500 });
    auto& editor = openMasks(areas);
    PrivacyCoverEditView* view = editor.privacyCoverEditView();
    const QImage image = editorPicture(editor);
    widgettest::saveArtifact(image, QStringLiteral("privacy-editor-four-masks-over-black"));
    EXPECT_EQ(image.pixelColor(centreOf(view, 3).toPoint()), QColor(102, 0, 0));
    // The upper masks end at x 6500, about 416 points, and the lower one starts at y 6000, about
    // 216 points, so this point lies outside all four.
    EXPECT_TRUE(isDark(image.pixelColor(QPoint(620, 60)))) << "no mask there";

    editor.deleteButton()->click();
    EXPECT_EQ(view->allAreas().size(), 4);
    for (const QRectF& r : view->allAreas())
        EXPECT_FALSE(r.isNull()) << "Delete without a selection does nothing";
    clickOn(view, centreOf(view, 2));
    ASSERT_EQ(view->indexOfSelectedArea(), 2);
    editor.deleteButton()->click();
    EXPECT_TRUE(view->areas()[2].isNull());
    // Unlike the zone editor, which moves on to the next zone with a rectangle, this one goes back
    // to the first entry.
    EXPECT_EQ(view->indexOfSelectedArea(), 0);
    editor.doneButton()->click();
    // A deleted entry keeps its slot and is written as an empty rectangle at the bottom edge,
    // hence 10000 for both y values. Slots that never had an entry are written as zeros instead.
    EXPECT_EQ(slotOf(editor.areas(), 2), (Corners { 0, 10000, 0, 10000 })) << "a free slot";
    // The mask after the deleted one does not move up; only slots that were empty on loading are
    // closed up.
    EXPECT_EQ(slotOf(editor.areas(), 3), slotOf(areas, 3));
}

} // namespace
