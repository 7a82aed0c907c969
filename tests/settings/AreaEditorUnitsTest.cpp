// The unit conversions of the area editors, as tables: detection units (0..10000 from the
// top-left corner) and mask units (0..10025 across, -40..10000 down) against texture
// units (0..1 from the bottom-left corner), and how records' values are read and written.

#include "settings/camera/editors/AmbaDetectionAreaEditWindowController.h"
#include "settings/camera/editors/EditorUnits.h"
#include "settings/camera/editors/PrivacyCoverEditWindowController.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using Amba = AmbaDetectionAreaEditWindowController;
using Privacy = PrivacyCoverEditWindowController;

// Compares with a small tolerance because values such as 0.1 and 0.9 are not exact in binary, so a
// division and its reverse may differ in the last digits.
void expectRect(const QRectF& actual, const QRectF& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

// One row serves both directions: the device rectangle must give the texture one, and the texture
// one must give the device rectangle back.
struct ConversionCase {
    const char* what;
    QRectF device;
    bool flip;
    QRectF texture;
};

// With flip, the lower edge decides the texture's y. The band at the top has y 0 and height 1000,
// so its y becomes 1 - (0 + 1000) / 10000 = 0.9. Without flip, y is only scaled: 2000 / 10000 =
// 0.2.
TEST(AreaEditorUnits, DetectionUnitsAgainstTextureUnits)
{
    const ConversionCase cases[] = {
        { "the full picture", { 0, 0, 10000, 10000 }, true, { 0, 0, 1, 1 } },
        { "the top-left quarter", { 0, 0, 5000, 5000 }, true, { 0, 0.5, 0.5, 0.5 } },
        { "the bottom-right quarter", { 5000, 5000, 5000, 5000 }, true, { 0.5, 0, 0.5, 0.5 } },
        { "a band at the top", { 1000, 0, 2000, 1000 }, true, { 0.1, 0.9, 0.2, 0.1 } },
        { "without flip, y is measured upwards", { 1000, 2000, 3000, 4000 }, false, { 0.1, 0.2, 0.3, 0.4 } },
    };
    for (const auto& c : cases) {
        expectRect(Amba::rectToTexture(c.device, c.flip), c.texture, c.what);
        expectRect(Amba::rectFromTexture(c.texture, c.flip), c.device, c.what);
    }
}

// The vertical range starts at -40 and spans 10040, so y is shifted before it is scaled: 4980
// gives (4980 + 40) / 10040 = 0.5. Adding the height of 0.5 reaches the bottom edge, which is 0 in
// the texture. Heights are scaled without the shift.
TEST(AreaEditorUnits, MaskUnitsAgainstTextureUnits)
{
    const ConversionCase cases[] = {
        { "the full picture", { 0, -40, 10025, 10040 }, true, { 0, 0, 1, 1 } },
        { "the top-left quarter", { 0, -40, 5012.5, 5020 }, true, { 0, 0.5, 0.5, 0.5 } },
        { "the bottom-right quarter", { 5012.5, 4980, 5012.5, 5020 }, true, { 0.5, 0, 0.5, 0.5 } },
        { "without flip", { 0, -40, 10025, 5020 }, false, { 0, 0, 1, 0.5 } },
    };
    for (const auto& c : cases) {
        expectRect(Privacy::rectToTexture(c.device, c.flip), c.texture, c.what);
        expectRect(Privacy::rectFromTexture(c.texture, c.flip), c.device, c.what);
    }
}

// Casting a double outside the int range is undefined in C++, so large values are held at the
// limits first. NaN and infinity have no usable value and become 0. Truncation goes towards zero,
// so -39.6 gives -39, not -40.
TEST(AreaEditorUnits, ConvertedValuesAreTruncatedTowardsZeroWithinInt32)
{
    const struct {
        double value;
        std::int32_t written;
    } cases[] = {
        { 1234.9, 1234 },
        { 1234.0, 1234 },
        { -39.6, -39 },
        { -0.5, 0 },
        { 1e12, INT32_MAX },
        { -1e12, INT32_MIN },
        { std::nan(""), 0 },
        { INFINITY, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorUnits::truncated(c.value), c.written) << c.value;
}

// Record values are outside input: sizes and corner differences are formed without overflow,
// and no size or a negative one is no rectangle.
TEST(AreaEditorUnits, RecordRectanglesAreReadWithoutOverflow)
{
    OsdMaskArea mask {};
    // The width is INT32_MAX - INT32_MIN = 4294967295, which does not fit in 32 bits; the height
    // is 10 - (-30) = 40.
    mask.x1[0] = INT32_MAX, mask.x2[0] = INT32_MIN, mask.y1[0] = 10, mask.y2[0] = -30;
    mask.x1[1] = 500, mask.x2[1] = 500, mask.y1[1] = 0, mask.y2[1] = 100; // no width
    mask.x1[2] = 900, mask.x2[2] = 100, mask.y1[2] = 700, mask.y2[2] = 200; // corners swapped
    expectRect(Privacy::slotRect(mask, 0), QRectF(INT32_MIN, -30, 4294967295.0, 40), "the widest slot");
    // A QRectF is null only when width and height are both 0. This slot has a height of 100, so
    // the check shows that the whole rectangle is dropped, not just its width.
    EXPECT_TRUE(Privacy::slotRect(mask, 1).isNull());
    expectRect(Privacy::slotRect(mask, 2), QRectF(100, 200, 800, 500), "the smaller corner first");
    EXPECT_TRUE(Privacy::slotRect(mask, 3).isNull()) << "all zero";

    MotionDetectConfig1 zones {};
    zones.x[0] = 100, zones.y[0] = 200, zones.width[0] = 300, zones.height[0] = 400;
    zones.x[1] = 100, zones.y[1] = 200, zones.width[1] = -300, zones.height[1] = 400;
    // The right edge would be INT32_MAX + INT32_MAX, beyond 32 bits. The zone is still returned as
    // stored, without clamping to the picture.
    zones.x[2] = INT32_MAX, zones.y[2] = INT32_MAX, zones.width[2] = INT32_MAX, zones.height[2] = INT32_MAX;
    expectRect(Amba::zoneRect(zones, 0), QRectF(100, 200, 300, 400), "a zone");
    EXPECT_TRUE(Amba::zoneRect(zones, 1).isNull()) << "a negative width";
    expectRect(Amba::zoneRect(zones, 2), QRectF(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX), "kept as read");
}

} // namespace
