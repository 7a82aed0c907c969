/*
 * Turns a recorder's stream replies into the option lists and current values of an NVRStreamInfo,
 * and converts between list titles and numbers. fillStreamInfo() handles a whole stream: it tries
 * listsFromJson(), falls back to listsFromXml(), then adds the current values. The three lists run
 * in parallel, index i of each belonging to the same resolution, so they are cleared and extended
 * together. Apart from the constant bit-rate table and its titles, nothing is kept between calls.
 */
#include "settings/recorder/NVREncodingLists.h"

#include "core/SLog/libSLog.h"
#include "settings/recorder/ResolutionInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct BitRate {
    const char* title;
    int bitsPerSecond;
};

// The descending order matters, because bitRateTitlesFrom() takes the tail of the list as the
// smaller rates. Units are binary: "512K" is 512 * 1024 = 524288.
constexpr BitRate kBitRates[] = {
    { "8M", 8388608 },
    { "6M", 6291456 },
    { "4M", 4194304 },
    { "2M", 2097152 },
    { "1M", 1048576 },
    { "512K", 524288 },
    { "256K", 262144 },
    { "200K", 204800 },
    { "100K", 102400 },
    { "50K", 51200 },
    { "20K", 20480 },
};

// A frame-rate maximum as the lists keep it: a whole number 1..120, else the unlisted 30.
int frameRateOf(const QJsonValue& value)
{
    // A number sent as text, such as "25" in quotes, is no JSON number and counts as unlisted too.
    if (!value.isDouble())
        return NVREncodingLists::kUnlistedFrameRate;
    const double rate = value.toDouble();
    // The range is tested before the conversion to int, so a huge value cannot overflow it. 121
    // fails the range and 25.5 the whole-number test; both become 30.
    if (rate < 1 || rate > NVREncodingLists::kMaxFrameRate || std::floor(rate) != rate)
        return NVREncodingLists::kUnlistedFrameRate;
    return int(rate);
}

} // namespace

const QStringList& NVREncodingLists::bitRateTitles()
{
    // Built on the first call and shared from then on; the language makes this initialisation safe
    // between threads.
    static const QStringList titles = [] {
        QStringList list;
        for (const BitRate& rate : kBitRates)
            list.append(QLatin1String(rate.title));
        return list;
    }();
    return titles;
}

std::optional<int> NVREncodingLists::bitsPerSecond(const QString& title)
{
    for (const BitRate& rate : kBitRates) {
        if (title == QLatin1String(rate.title))
            return rate.bitsPerSecond;
    }
    return std::nullopt;
}

std::optional<QString> NVREncodingLists::bitRateTitle(int bitsPerSecond)
{
    // The match is exact: 4194304 gives "4M", while 4000000 gives nothing rather than the nearest
    // title.
    for (const BitRate& rate : kBitRates) {
        if (rate.bitsPerSecond == bitsPerSecond)
            return QString::fromLatin1(rate.title);
    }
    return std::nullopt;
}

QStringList NVREncodingLists::bitRateTitlesFrom(const QString& maximum)
{
    const QStringList& titles = bitRateTitles();
    // "512K" is found at index 5, so the result is the six titles from "512K" down to "20K".
    const qsizetype first = titles.indexOf(maximum);
    return first < 0 ? QStringList() : titles.mid(first);
}

bool NVREncodingLists::listsFromJson(NVRStreamInfo& info, const QByteArray& json, int stream)
{
    // Cleared before the parse, so a failure leaves no entries of an earlier reply behind.
    info.getResolutionArray().clear();
    info.getBitRateArray().clear();
    info.getFrameRateArray().clear();
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return false;
    // A stream number other than kMainStream reads the sub-stream entries.
    const bool main = stream == kMainStream;
    const QString resolutionKey = main ? QStringLiteral("MSRL") : QStringLiteral("SSRL");
    const QString bitRateKey = main ? QStringLiteral("MSBR") : QStringLiteral("SSBR");
    const QString frameRateKey = main ? QStringLiteral("MSFR") : QStringLiteral("SSFR");
    for (const QJsonValue& value : doc.array()) {
        // An array element that is no object becomes an empty one here and is skipped by the test
        // below.
        const QJsonObject object = value.toObject();
        const QJsonValue resolution = object.value(resolutionKey);
        const QJsonValue bitRate = object.value(bitRateKey);
        // An object is taken whole or not at all, which keeps the three lists equally long. The
        // frame rate need only be present, since frameRateOf() replaces an unusable one.
        if (!resolution.isString() || !bitRate.isString() || !object.contains(frameRateKey))
            continue;
        info.getResolutionArray().append(resolution.toString());
        info.getBitRateArray().append(bitRate.toString());
        info.getFrameRateArray().push_back(frameRateOf(object.value(frameRateKey)));
    }
    return !info.getResolutionArray().isEmpty();
}

void NVREncodingLists::listsFromXml(NVRStreamInfo& info, const RecorderReply& reply)
{
    std::vector<ResolutionInfo> resolutions;
    for (int i = 0; i < kXmlPairs; ++i) {
        // The pair's index is followed by 0 for the width or 1 for the height, so pair 10 is read
        // from "res100" and "res101".
        const QString name = QStringLiteral("res%1").arg(i);
        const int width = reply.intValue(name + QLatin1Char('0'));
        const int height = reply.intValue(name + QLatin1Char('1'));
        if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
            continue;
        ResolutionInfo resolution;
        resolution.setStringResolution(QStringLiteral("%1X%2").arg(width).arg(height));
        resolution.setIntResolution(std::uint64_t(width) * std::uint64_t(height));
        resolutions.push_back(resolution);
    }
    // Sorted by pixel count. Being stable, the sort keeps sizes of equal count, such as 800X600
    // and 600X800, in the order of the reply.
    std::stable_sort(
        resolutions.begin(), resolutions.end(), [](const ResolutionInfo& a, const ResolutionInfo& b) {
            return a.getIntResolution() > b.getIntResolution();
        });
    // Needed here as well, because listsFromJson() does not run when the JSON is missing or empty.
    info.getResolutionArray().clear();
    info.getBitRateArray().clear();
    info.getFrameRateArray().clear();
    for (const ResolutionInfo& resolution : resolutions) {
        info.getResolutionArray().append(resolution.getStringResolution());
        info.getBitRateArray().append(QLatin1String(kXmlBitRate));
        info.getFrameRateArray().push_back(kUnlistedFrameRate);
    }
}

bool NVREncodingLists::fillStreamInfo(
    NVRStreamInfo& info, const std::optional<QByteArray>& json, const RecorderReply& reply, int stream)
{
    bool jsonFormat = json && !json->isEmpty() && listsFromJson(info, *json, stream);
    if (!jsonFormat) {
        SLog_Log(0, __FILE__, __LINE__, "NVR get video ability error");
        listsFromXml(info, reply);
    }
    const int width = reply.intValue(QStringLiteral("resWidth"));
    const int height = reply.intValue(QStringLiteral("resHeight"));
    info.setCurrentSize(width, height);
    // The joining character must be that of the list titles, since the current resolution is later
    // looked up among them as text: "1920*1080" with JSON, "1920X1080" with XML.
    info.setCurrentResolution(QStringLiteral("%1%2%3")
                                  .arg(width)
                                  .arg(jsonFormat ? QLatin1Char('*') : QLatin1Char('X'))
                                  .arg(height));
    info.setCurrentBitrate(reply.intValue(QStringLiteral("bitRate")));
    info.setCurrentFramerate(reply.intValue(QStringLiteral("frameRate")));
    info.setCurrentGop(reply.intValue(QStringLiteral("gop")));
    info.setCurrentIsVBR(reply.intValue(QStringLiteral("isVbr")));
    return jsonFormat;
}

int NVREncodingLists::frameRateMaximum(const NVRStreamInfo& info, const QString& title)
{
    // The position among the resolutions also indexes the frame rates; the size test covers a
    // shorter frame-rate list.
    const qsizetype at = info.getResolutionArray().indexOf(title);
    if (at < 0 || std::size_t(at) >= info.getFrameRateArray().size())
        return kUnlistedFrameRate;
    return info.getFrameRateArray()[std::size_t(at)];
}

std::optional<std::pair<int, int>> NVREncodingLists::parseResolution(const QString& title)
{
    QStringList parts = title.split(QLatin1Char('*'));
    // "1920X1080" stays in one piece at "*" and is split again at "X". A title with three parts,
    // such as "1*2*3", is refused below.
    if (parts.size() < 2)
        parts = title.split(QLatin1Char('X'));
    if (parts.size() != 2)
        return std::nullopt;
    bool wide = false;
    bool high = false;
    const int width = parts[0].toInt(&wide);
    const int height = parts[1].toInt(&high);
    if (!wide || !high)
        return std::nullopt;
    return std::make_pair(width, height);
}
