// The option lists of the camera encoding pane as tables, without widgets: resolution
// pruning by sensor and model, the bit-rate lists, the snapping of rates read from the
// camera at and just above each threshold, frame-rate counts, rate control, the fixed
// LBR rates, the recorder-type models, and the resource with a stream missing.

#include "settings/camera/EncodingOptionLists.h"

#include "platform/foundation/Localization.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Lists = EncodingOptionLists;
// Each test runs a table of plain numbers through static functions of EncodingOptionLists and
// compares the lists or values that come back. Streams, sensors, models and resolutions are passed
// as codes, so neither a camera nor a pane is needed. No test depends on another; the one setting
// they share is the language, which is set again before each.
constexpr int kMain = Lists::kMainStream;
constexpr int kSub = Lists::kSubStream;

// The codes before pruning, in the order in which they are to be shown. That is not numeric order:
// 0 stands for 1280*720 and so comes after 6, which is 1280*960. Pruning has to keep this order.
// The sub stream's list still holds 7 and 6, so that their removal can be seen.
const QList<int> kMainOffered = { 9, 8, 7, 6, 0, 3, 1, 4, 2 };
const QList<int> kSubOffered = { 7, 6, 0, 3, 1, 4, 2 };

// Turns a list into text, { 4, 2 } into "4 2 ", so that a failed comparison prints both lists
// readably and a wrong order counts as a difference.
std::string names(const QList<int>& codes)
{
    std::string text;
    for (int c : codes)
        text += std::to_string(c) + " ";
    return text;
}

class EncodingOptionListsTest : public ::testing::Test {
protected:
    // Titles and captions are looked up by language, so it is fixed here and the results do not
    // hang on the machine's own setting.
    void SetUp() override { Localization::shared().setPreferredLanguages({ QStringLiteral("en") }); }
};

TEST_F(EncodingOptionListsTest, ResolutionsArePrunedBySensorAndModel)
{
    // Sensor, model and stream each take codes away, and the effects add up. For the sub stream
    // with sensor 8 and model 5100, the offered 7 6 0 3 1 4 2 lose 7 and 6 because of the stream
    // and 4 because of the sensor, which leaves 0 3 1 2.
    const struct {
        int stream, sensor, model;
        QList<int> expected;
    } cases[] = {
        { kMain, 11, 7200, { 9, 8, 7, 0, 3, 1, 4, 2 } }, // keeps 7, 8 and 9
        { kMain, 21, 7200, { 9, 8, 0, 3, 1, 4, 2 } }, // keeps 8 and 9, loses 7
        { kMain, 6, 5100, { 6, 0, 3, 1, 4, 2 } }, // keeps 4 and 6
        { kMain, 8, 5100, { 7, 0, 3, 1, 2 } }, // loses 4, 6, 8 and 9
        { kMain, 0, 1120, { 0, 3, 1, 4, 2 } },
        { kSub, 6, 5100, { 0, 3, 1, 4, 2 } }, // the sub stream loses 6 and 7 in any case
        { kSub, 8, 5100, { 0, 3, 1, 2 } },
        { kSub, 11, 6000, { 3, 1, 4, 2 } },
        { kSub, 0, 2100, { 4, 2 } },
        { kSub, 0, 1100, { 3, 1, 4, 2 } },
        { kSub, 0, 3057, { 3, 1, 4, 2 } }, // a recorder-type camera loses 0 only
        { kSub, 0, 3100, { 4, 2 } },
        { kSub, 0, 4100, { 0, 3, 1, 4, 2 } },
    };
    for (const auto& c : cases) {
        // Names the row in each failure message, as the check itself sits in a loop.
        SCOPED_TRACE(
            testing::Message() << "stream " << c.stream << " sensor " << c.sensor << " model " << c.model);
        const QList<int>& offered = c.stream == kMain ? kMainOffered : kSubOffered;
        EXPECT_EQ(names(Lists::resolutions(c.stream, StreamInfo { c.sensor, c.model }, offered)),
            names(c.expected));
    }
}

TEST_F(EncodingOptionListsTest, TheResourceGivesEachStreamItsCodesAndAMissingStreamGivesNothing)
{
    const auto main = Lists::resolutionCodes(Lists::resolutionsResource(), kMain);
    const auto sub = Lists::resolutionCodes(Lists::resolutionsResource(), kSub);
    // Both results are optional and are dereferenced below, so the test stops here if either is
    // missing.
    ASSERT_TRUE(main && sub);
    EXPECT_FALSE(main->isEmpty());
    EXPECT_FALSE(sub->isEmpty());
    // Ties the resource to the title table: a code added to the resource without a title fails
    // here.
    for (int code : *main + *sub)
        EXPECT_NE(
            Lists::nameOfResolution(code), KOVLocalizedString(QStringLiteral("Unknow Resolution type")));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The two streams are read independently: a missing or malformed "SubStream" gives no list for
    // the sub stream but leaves the main stream's readable. Only content that is not JSON loses
    // both.
    const struct {
        const char* what;
        QByteArray content;
        bool mainRead, subRead;
    } cases[] = {
        { "no SubStream", R"({ "MainStream": [0, 1] })", true, false },
        { "SubStream not a list", R"({ "MainStream": [0], "SubStream": 3 })", true, false },
        { "not JSON", "MainStream", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("Resolutions.json"));
        QFile file(path);
        // Each case writes to the same path, so the file is truncated; otherwise a shorter text
        // would keep the tail of the one before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        // Closing flushes the text to disk before the function opens the file by its path.
        file.close();
        // Asks whether there is a list at all, which is not the same as an empty list.
        EXPECT_EQ(Lists::resolutionCodes(path, kMain).has_value(), c.mainRead);
        EXPECT_EQ(Lists::resolutionCodes(path, kSub).has_value(), c.subRead);
    }
    EXPECT_FALSE(Lists::resolutionCodes(folder.filePath(QStringLiteral("none.json")), kMain));
}

TEST_F(EncodingOptionListsTest, ResolutionTitles)
{
    const struct {
        int code;
        const char* title;
    } cases[] = { { 0, "1280*720" }, { 1, "640*480" }, { 2, "320*240" }, { 3, "640*360" }, { 4, "320*180" },
        { 6, "1280*960" }, { 7, "1920*1080" }, { 8, "2304*1296" }, { 9, "2560*1440" } };
    for (const auto& c : cases)
        EXPECT_EQ(Lists::nameOfResolution(c.code), QLatin1String(c.title)) << c.code;
    // 5 is the gap inside the range of known codes; -1 and 10 lie just outside its ends.
    for (int code : { 5, -1, 10 })
        EXPECT_EQ(
            Lists::nameOfResolution(code), KOVLocalizedString(QStringLiteral("Unknow Resolution type")));
}

TEST_F(EncodingOptionListsTest, BitRateListsByModelAndSensor)
{
    // The longest list of each stream. The rows below name only what a model or sensor takes away
    // from it, and the order of the rest has to stay.
    const QStringList fullMain
        = { "6M", "4M", "2M", "1M", "512K", "256K", "200K", "128K", "100K", "50K", "20K" };
    const QStringList fullSub = { "2M", "1M", "512K", "256K", "200K", "128K", "100K", "50K", "20K" };
    // Takes the list by value, so the full lists stay whole for the next row. A title that is not
    // in the list is skipped silently.
    const auto without = [](QStringList list, const QStringList& gone) {
        for (const QString& g : gone)
            list.removeAll(g);
        return list;
    };
    // Most rows use sensor 11, which keeps "6M", so that what is missing is due to the model
    // alone. With sensor 0, model 6100 shows both effects: the main stream loses "6M" to the
    // sensor and the sub stream loses "2M" and "1M" to the model.
    const struct {
        int sensor, model;
        QStringList main, sub;
    } cases[] = {
        { 11, 7200, fullMain, fullSub }, // "6M" with sensor 11 only
        { 21, 7200, without(fullMain, { "6M" }), fullSub },
        { 0, 6100, without(fullMain, { "6M" }), without(fullSub, { "2M", "1M" }) },
        { 11, 5100, without(fullMain, { "50K", "20K" }), fullSub },
        { 11, 3100, without(fullMain, { "4M", "256K", "128K" }),
            without(fullSub, { "128K", "2M", "512K", "1M" }) },
        { 11, 3057, without(fullMain, { "4M", "256K", "128K" }), without(fullSub, { "128K", "2M" }) },
        { 11, 2100, without(fullMain, { "256K", "128K" }), without(fullSub, { "128K", "256K", "512K" }) },
        { 11, 1111, without(fullMain, { "50K", "20K" }), without(fullSub, { "2M", "1M" }) },
        { 11, 1120, fullMain, without(fullSub, { "2M", "1M" }) },
        { 11, 4100, fullMain, fullSub },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sensor " << c.sensor << " model " << c.model);
        EXPECT_EQ(Lists::bitRateTitles(kMain, StreamInfo { c.sensor, c.model }), c.main);
        EXPECT_EQ(Lists::bitRateTitles(kSub, StreamInfo { c.sensor, c.model }), c.sub);
    }
}

TEST_F(EncodingOptionListsTest, BitRateTitleValues)
{
    // K counts 1024 and M 1024 times 1024, so "512K" is 512 * 1024 = 524288. A title without a
    // number, without a unit or with an unknown unit gives 0.
    const struct {
        const char* title;
        int value;
    } cases[] = { { "6M", 6291456 }, { "4M", 4194304 }, { "1M", 1048576 }, { "512K", 524288 },
        { "200K", 204800 }, { "20K", 20480 }, { "", 0 }, { "12", 0 }, { "M", 0 }, { "8G", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(Lists::bitRateWithByteFromString(QLatin1String(c.title)), c.value) << c.title;
}

TEST_F(EncodingOptionListsTest, RatesReadFromTheCameraSnapToListedRates)
{
    // Up to 4M the thresholds lie halfway between neighbouring rates, and the halfway value itself
    // goes down: between 200K and 256K it is 228K, so 233472 gives 204800 and 233473 gives 262144.
    // Above 4M there is no halfway point: 4194305 already gives 6M.
    const struct {
        int stream, value, model, expected;
    } cases[] = {
        // At and just above each threshold of the main stream.
        { kMain, 4194304, 1120, 4194304 },
        { kMain, 4194305, 1120, 6291456 },
        { kMain, 3145728, 1120, 2097152 },
        { kMain, 3145729, 1120, 4194304 },
        { kMain, 1572864, 1120, 1048576 },
        { kMain, 1572865, 1120, 2097152 },
        { kMain, 786432, 1120, 524288 },
        { kMain, 786433, 1120, 1048576 },
        { kMain, 393216, 1120, 262144 },
        { kMain, 393217, 1120, 524288 },
        { kMain, 233472, 1120, 204800 },
        { kMain, 233473, 1120, 262144 },
        { kMain, 167936, 1120, 131072 },
        { kMain, 167937, 1120, 204800 },
        { kMain, 116736, 1120, 102400 },
        { kMain, 116737, 1120, 131072 },
        { kMain, 76800, 1120, 51200 },
        { kMain, 76801, 1120, 102400 },
        { kMain, 35840, 1120, 20480 },
        { kMain, 35841, 1120, 51200 },
        { kMain, 1, 1120, 20480 },
        // 0 and below stay (no item carries them).
        { kMain, 0, 1120, 0 },
        { kSub, 0, 1120, 0 },
        { kMain, -5, 1120, -5 },
        // The sub stream goes no higher than 2M.
        { kMain, 5000000, 1120, 6291456 },
        { kSub, 5000000, 1120, 2097152 },
        { kSub, 1572865, 1120, 2097152 },
        { kSub, 1572864, 1120, 1048576 },
        { kMain, 1500000, 1120, 1048576 },
        { kSub, 1500000, 1120, 1048576 },
        // Recorder-type cameras stop at 200K where others go to 256K.
        { kMain, 240000, 3057, 204800 },
        { kMain, 240000, 3024, 204800 },
        { kMain, 240000, 3100, 262144 },
        { kSub, 240000, 3500, 204800 },
    };
    // The 240000 of the last rows lies above the 228K threshold, so an ordinary model such as 3100
    // goes to 256K, while the recorder-type ones stay at 200K.
    for (const auto& c : cases)
        EXPECT_EQ(Lists::bitRate(c.stream, c.value, c.model), c.expected)
            << "stream " << c.stream << " value " << c.value << " model " << c.model;
}

TEST_F(EncodingOptionListsTest, FrameRateCounts)
{
    // The count depends on stream, model and resolution together: model 5100 has 30 rates at
    // resolution 0 on the main stream, 15 at resolution 9, and 11 at resolution 0 on the sub
    // stream. Neighbouring models such as 1052 with 20 and 1053 with 15 pin down where a group of
    // models ends.
    const struct {
        int stream, model, resolution, count;
    } cases[] = {
        { kMain, 5100, 7, 25 },
        { kMain, 5100, 8, 25 },
        { kMain, 5100, 9, 15 },
        { kMain, 5100, 0, 30 },
        { kMain, 3057, 0, 19 }, // recorder-type
        { kMain, 3058, 3, 19 },
        { kMain, 3100, 0, 23 },
        { kMain, 3100, 1, 25 },
        { kMain, 1120, 0, 25 },
        { kSub, 3100, 0, 10 },
        { kSub, 3100, 1, 15 },
        { kSub, 5100, 0, 11 },
        { kSub, 5100, 3, 20 },
        { kSub, 6000, 0, 15 },
        { kSub, 1002, 3, 20 },
        { kSub, 1052, 3, 20 },
        { kSub, 1053, 3, 15 },
        { kSub, 1112, 3, 20 },
        { kSub, 1001, 3, 15 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lists::frameRateCount(c.stream, c.model, c.resolution), c.count)
            << "stream " << c.stream << " model " << c.model << " resolution " << c.resolution;

    // A separate function with results of its own: for model 6000 at resolution 0 both give 15,
    // but for model 5100 the tables try different lower resolutions, so a change to one function
    // does not show in the other's rows.
    const struct {
        int model, resolution, count;
    } first[] = { { 5100, 0, 11 }, { 5100, 1, 20 }, { 3100, 0, 10 }, { 3100, 1, 15 }, { 6000, 0, 15 },
        { 6000, 1, 30 }, { 1120, 0, 30 } };
    for (const auto& c : first)
        EXPECT_EQ(Lists::firstSubFrameRateCount(c.model, c.resolution), c.count)
            << "model " << c.model << " resolution " << c.resolution;
}

TEST_F(EncodingOptionListsTest, RateControlAndTheRecorderTypeModels)
{
    // Model 5100 has a choice of named modes, model 1120 a plain yes-or-no choice under another
    // caption, and only the first shows the control for the sub stream too.
    const auto lbr = Lists::rateControl(5100);
    EXPECT_EQ(lbr.caption, KOVLocalizedString(QStringLiteral("Rate Control Mode")) + ":");
    // The size has to be asserted before the items are indexed.
    ASSERT_EQ(lbr.items.size(), 3);
    EXPECT_EQ(lbr.items[0].title, "CBR");
    EXPECT_EQ(lbr.items[2].title, "LBR");
    EXPECT_EQ(lbr.items[2].tag, 2);
    EXPECT_TRUE(lbr.subStreamShown);
    const auto plain = Lists::rateControl(1120);
    EXPECT_EQ(plain.caption, KOVLocalizedString(QStringLiteral("Variable bitrate")) + ":");
    ASSERT_EQ(plain.items.size(), 2);
    EXPECT_EQ(plain.items[0].title, KOVLocalizedString(QStringLiteral("No")));
    EXPECT_EQ(plain.items[1].tag, 1);
    EXPECT_FALSE(plain.subStreamShown);

    // The recorder-type models are single numbers and not a range: 3024 is one while 3025 is not,
    // and 3100 lies between 3058 and 3500 without being one.
    for (int model : { 3024, 3057, 3058, 3500 })
        EXPECT_TRUE(Lists::isNvrIpc(model)) << model;
    for (int model : { 3025, 3100, 0, 1120 })
        EXPECT_FALSE(Lists::isNvrIpc(model)) << model;
}

TEST_F(EncodingOptionListsTest, FixedLbrRatesByResolution)
{
    // An empty optional means that no fixed rate exists for that stream and resolution. Resolution
    // 0 is the one row where both streams have a rate and the two differ, 2M against 1M; 7, 8 and
    // 9 have one on the main stream only.
    const struct {
        int resolution;
        std::optional<int> main, sub;
    } cases[] = {
        { 0, 2097152, 1048576 },
        { 1, 1048576, 1048576 },
        { 2, 524288, 524288 },
        { 3, 1048576, 1048576 },
        { 4, 524288, std::nullopt },
        { 5, std::nullopt, std::nullopt },
        { 6, std::nullopt, std::nullopt },
        { 7, 4194304, std::nullopt },
        { 8, 6291456, std::nullopt },
        { 9, 6291456, std::nullopt },
        { 10, std::nullopt, std::nullopt },
        { -1, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lists::fixedLbrBitRate(kMain, c.resolution), c.main) << c.resolution;
        EXPECT_EQ(Lists::fixedLbrBitRate(kSub, c.resolution), c.sub) << c.resolution;
    }
}

} // namespace
