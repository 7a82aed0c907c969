// The recorder encoding pane's lists as tables, without widgets: the stream-ability JSON
// (objects in order, one lacking an entry, text that is no array, maxima outside the
// frame-rate range), the XML pairs (largest first, pairs outside the recorder's range),
// the current values of a stream reply, the bit-rate titles and the resolution titles.

#include "settings/recorder/NVREncodingLists.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Lists = NVREncodingLists;

// Both overloads flatten a list into one space-separated string, so the tables can hold plain
// literals and a mismatch prints in full.
std::string joined(const QStringList& list) { return list.join(QLatin1Char(' ')).toStdString(); }

std::string joined(const std::vector<int>& list)
{
    std::string text;
    // The separator is chosen while the text is still empty or not, so nothing leads the first
    // number: 25 and 30 give "25 30", an empty list gives an empty string.
    for (int v : list)
        text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

// Adds the current values of a stream reply to the given pairs: 1280 x 720, 2097152 bits, rate 30,
// GOP 50, VBR on. The parameter is a copy, so the caller's pairs stay as they were and can serve
// again for the next row.
RecorderReply xml(QHash<QString, QString> values)
{
    values.insert(QStringLiteral("resWidth"), QStringLiteral("1280"));
    values.insert(QStringLiteral("resHeight"), QStringLiteral("720"));
    values.insert(QStringLiteral("bitRate"), QStringLiteral("2097152"));
    values.insert(QStringLiteral("frameRate"), QStringLiteral("30"));
    values.insert(QStringLiteral("gop"), QStringLiteral("50"));
    values.insert(QStringLiteral("isVbr"), QStringLiteral("1"));
    return RecorderReply(std::move(values));
}

// The pairs of one reply: width and height of "res%d" for i = 0, 1, ...
QHash<QString, QString> pairs(const std::vector<std::pair<const char*, const char*>>& sides)
{
    QHash<QString, QString> values;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        // The pair's index comes first and the side's digit last: pair 0 gives "res00" and
        // "res01", pair 10 gives "res100" and "res101".
        const QString name = QStringLiteral("res") + QString::number(i);
        values.insert(name + QLatin1Char('0'), QLatin1String(sides[i].first));
        values.insert(name + QLatin1Char('1'), QLatin1String(sides[i].second));
    }
    return values;
}

TEST(NVREncodingListsTest, StreamInfoFromJsonOrFromTheXmlPairs)
{
    // The smallest and largest sides that still count matter here: 16384 x 1 is kept, but its
    // 16384 pixels put it behind 640 x 360 with 230400.
    const auto pairXml = pairs({ { "1280", "720" }, { "1920", "1080" }, { "0", "1080" }, { "640", "360" },
        { "70000", "70000" }, { "16384", "1" } });
    // The three lists are parallel: an object that lacks one entry for the asked stream is left
    // out of all of them, or the indexes would no longer match. An unusable frame-rate maximum
    // does not drop the object; -3, 12.5 and the string "25" each become 30, while 120 stays.
    const struct {
        const char* name;
        std::optional<QByteArray> json;
        int stream;
        bool fromJson;
        const char* resolutions;
        const char* bitRates;
        const char* frameRates;
        const char* current;
    } cases[] = {
        { "two objects",
            R"([{"MSRL":"1920*1080","MSBR":"4M","MSFR":25},{"MSRL":"1280*720","MSBR":"2M","MSFR":30}])",
            Lists::kMainStream, true, "1920*1080 1280*720", "4M 2M", "25 30", "1280*720" },
        { "the sub stream's keys",
            R"([{"SSRL":"640*360","SSBR":"1M","SSFR":30},{"MSRL":"1920*1080","MSBR":"4M","MSFR":25}])",
            Lists::kSubStream, true, "640*360", "1M", "30", "1280*720" },
        { "an object missing an entry",
            R"([{"MSRL":"1920*1080","MSFR":25},{"MSRL":"1280*720","MSBR":"2M","MSFR":30},{"MSBR":"4M","MSFR":25}])",
            Lists::kMainStream, true, "1280*720", "2M", "30", "1280*720" },
        { "maxima outside 1..120",
            R"([{"MSRL":"a","MSBR":"4M","MSFR":100000},{"MSRL":"b","MSBR":"4M","MSFR":-3},{"MSRL":"c","MSBR":"4M","MSFR":12.5},{"MSRL":"d","MSBR":"4M","MSFR":"25"},{"MSRL":"e","MSBR":"4M","MSFR":120}])",
            Lists::kMainStream, true, "a b c d e", "4M 4M 4M 4M 4M", "30 30 30 30 120", "1280*720" },
        // Without usable JSON the pairs give the list, largest first; 0 x 1080 and
        // 70000 x 70000 are no resolutions.
        { "no JSON", std::nullopt, Lists::kMainStream, false, "1920X1080 1280X720 640X360 16384X1",
            "4M 4M 4M 4M", "30 30 30 30", "1280X720" },
        { "empty text", QByteArray(), Lists::kMainStream, false, "1920X1080 1280X720 640X360 16384X1",
            "4M 4M 4M 4M", "30 30 30 30", "1280X720" },
        { "text that is no array", R"({"MSRL":"1920*1080","MSBR":"4M","MSFR":25})", Lists::kMainStream, false,
            "1920X1080 1280X720 640X360 16384X1", "4M 4M 4M 4M", "30 30 30 30", "1280X720" },
        { "an array of no usable object", R"([1, "x", {"MSRL":"1920*1080"}])", Lists::kMainStream, false,
            "1920X1080 1280X720 640X360 16384X1", "4M 4M 4M 4M", "30 30 30 30", "1280X720" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NVRStreamInfo info;
        // An entry left from an earlier fill must be gone afterwards, whichever source the lists
        // come from; appending to the old list would fail every row.
        info.getResolutionArray().append(QStringLiteral("stale"));
        // The reply carries pairs in every row, also where the JSON is usable, so a true result
        // means that the JSON won over them. False means the pairs were used.
        EXPECT_EQ(Lists::fillStreamInfo(info, c.json, xml(pairXml), c.stream), c.fromJson);
        EXPECT_EQ(joined(info.getResolutionArray()), c.resolutions);
        EXPECT_EQ(joined(info.getBitRateArray()), c.bitRates);
        EXPECT_EQ(joined(info.getFrameRateArray()), c.frameRates);
        // The current resolution comes from the reply, not from the list, and need not be listed:
        // the row with titles "a" to "e" still expects "1280*720". Its separator follows the
        // source of the lists, '*' for JSON and 'X' for pairs.
        EXPECT_EQ(info.getCurrentResolution().toStdString(), c.current);
        EXPECT_EQ(info.getCurrentBitRate(), 2097152);
        EXPECT_EQ(info.getCurrentFrameRate(), 30);
        EXPECT_EQ(info.getCurrentGop(), 50);
        EXPECT_EQ(info.getCurrentIsVBR(), 1);
    }
}

TEST(NVREncodingListsTest, XmlPairsReachRes100AndRes101AndSortByPixelCount)
{
    // Eleven pairs, the last named "res100"/"res101"; the largest sides multiply beyond
    // 32 bits; equal counts keep the reply's order.
    auto values = pairs({ { "320", "180" }, { "1", "1" }, { "2", "2" }, { "3", "3" }, { "4", "4" },
        { "5", "5" }, { "6", "6" }, { "7", "7" }, { "180", "320" }, { "9", "9" }, { "16384", "16384" } });
    // One object serves both calls below, so the second call also shows that the lists are rebuilt
    // and not extended.
    NVRStreamInfo info;
    Lists::listsFromXml(info, RecorderReply(values));
    EXPECT_EQ(
        joined(info.getResolutionArray()), "16384X16384 320X180 180X320 9X9 7X7 6X6 5X5 4X4 3X3 2X2 1X1");
    // Nothing past res10.
    values.insert(QStringLiteral("res110"), QStringLiteral("8000"));
    values.insert(QStringLiteral("res111"), QStringLiteral("8000"));
    Lists::listsFromXml(info, RecorderReply(values));
    // The size is what proves that index 11 is not read: 8000 x 8000 would sort second, behind
    // 16384 x 16384, and leave the front unchanged. Appending to the first call's result would
    // give 22.
    EXPECT_EQ(info.getResolutionArray().size(), 11);
    EXPECT_EQ(info.getResolutionArray().front(), QStringLiteral("16384X16384"));
}

TEST(NVREncodingListsTest, BitRateTitlesAndResolutionTitles)
{
    EXPECT_EQ(joined(Lists::bitRateTitles()), "8M 6M 4M 2M 1M 512K 256K 200K 100K 50K 20K");
    // The list starts at the given maximum and includes it, so 8M and 6M fall away and the rest
    // keeps its order.
    EXPECT_EQ(joined(Lists::bitRateTitlesFrom(QStringLiteral("4M"))), "4M 2M 1M 512K 256K 200K 100K 50K 20K");
    EXPECT_EQ(joined(Lists::bitRateTitlesFrom(QStringLiteral("20K"))), "20K");
    // No "128K" on a recorder.
    EXPECT_TRUE(Lists::bitRateTitlesFrom(QStringLiteral("128K")).isEmpty());
    // M counts 1024 * 1024 and K counts 1024: 2 * 1048576 = 2097152, and 200 * 1024 = 204800
    // below.
    EXPECT_EQ(Lists::bitsPerSecond(QStringLiteral("2M")), 2097152);
    EXPECT_EQ(Lists::bitsPerSecond(QStringLiteral("200K")), 204800);
    // Only an exact match has a title. 131072 is 128 * 1024, which lies between 256K and 100K but
    // is not rounded to a neighbour.
    EXPECT_EQ(Lists::bitRateTitle(131072), std::nullopt);
    EXPECT_EQ(Lists::bitRateTitle(51200), QStringLiteral("50K"));

    // Both separators must parse, because JSON titles use '*' and titles made from the pairs use
    // 'X'. A missing or non-numeric side gives no size at all instead of a partial one.
    const struct {
        const char* title;
        std::optional<std::pair<int, int>> size;
    } titles[] = {
        { "1920*1080", std::make_pair(1920, 1080) },
        { "1920X1080", std::make_pair(1920, 1080) },
        { "1920", std::nullopt },
        { "1920*", std::nullopt },
        { "wide*high", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& t : titles)
        EXPECT_EQ(Lists::parseResolution(QLatin1String(t.title)), t.size) << t.title;

    NVRStreamInfo info;
    info.getResolutionArray() = { QStringLiteral("1920*1080"), QStringLiteral("1280*720") };
    // Rates and resolutions match by position: "1280*720" is at index 1 and so gets 60. A title
    // that is not in the list gets the fallback constant instead.
    info.getFrameRateArray() = { 25, 60 };
    EXPECT_EQ(Lists::frameRateMaximum(info, QStringLiteral("1280*720")), 60);
    EXPECT_EQ(Lists::frameRateMaximum(info, QStringLiteral("640*360")), Lists::kUnlistedFrameRate);
}

} // namespace
