/*
 * Holds the tables and rules that decide which resolutions, bit rates, frame rates and
 * rate-control modes a camera can be given. The lists start complete and are pruned by ranges of
 * model numbers and by sensor type, so an option stays unless a rule removes it. Bit rates take
 * two paths that have to meet: titles are converted to bits per second for the item tags, and
 * rates read from the camera are snapped to those same numbers. Nothing is kept between calls
 * except constant tables and the resource path.
 */
#include "settings/camera/EncodingOptionLists.h"

#include "core/helpers/IntegerText.h"
#include "platform/foundation/Localization.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <initializer_list>

// Stands outside the anonymous namespace because Q_INIT_RESOURCE declares an external function,
// which would otherwise be looked for inside that namespace and not be found at link time.
static void initEncodingResources() { Q_INIT_RESOURCE(encoding); }

namespace {

constexpr int kMegabit = 1048576;
constexpr int kKilobit = 1024;
// The largest resource the pane reads; the real one is a few dozen bytes.
constexpr qint64 kMaxResourceSize = 64 * 1024;

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

template <typename List, typename Value> void removeAll(List& list, std::initializer_list<Value> values)
{
    for (const Value& v : values)
        list.removeAll(v);
}

// `above` is exclusive: 3145728 does not pass the row of that threshold and falls to the next one,
// giving 2097152. The rows have to stay in descending order, since the first match wins.
struct SnapRow {
    int above;
    int result;
};
// Bit rates read from the camera, by the first row whose threshold they pass.
constexpr SnapRow kSnapRows[] = {
    { 4194304, 6291456 },
    { 3145728, 4194304 },
    { 1572864, 2097152 },
    { 786432, 1048576 },
    { 393216, 524288 },
    { 233472, 262144 }, // 204800 for a recorder-type camera
    { 167936, 204800 },
    { 116736, 131072 },
    { 76800, 102400 },
    { 35840, 51200 },
    { 0, 20480 },
};
// An index into kSnapRows, the row { 233472, 262144 }; a row inserted above it shifts the index.
constexpr int kRecorderTypeRow = 5;
constexpr int kRecorderTypeSnap = 204800;
// The sub stream goes no higher than 2M.
constexpr int kSubStreamCeiling = 1572864;
constexpr int kSubStreamTop = 2097152;

} // namespace

const QString& EncodingOptionLists::resolutionsResource()
{
    // The static is initialized once, even with several threads, and the resource is registered
    // before a caller can get the path to open it.
    static const QString path = [] {
        initEncodingResources();
        return QStringLiteral(":/encoding/Resolutions.json");
    }();
    return path;
}

QString EncodingOptionLists::nameOfResolution(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("1280*720");
    case 1:
        return QStringLiteral("640*480");
    case 2:
        return QStringLiteral("320*240");
    case 3:
        return QStringLiteral("640*360");
    case 4:
        return QStringLiteral("320*180");
    case 6:
        return QStringLiteral("1280*960");
    case 7:
        return QStringLiteral("1920*1080");
    case 8:
        return QStringLiteral("2304*1296");
    case 9:
        return QStringLiteral("2560*1440");
    default:
        return KOVLocalizedString(QStringLiteral("Unknow Resolution type"));
    }
}

bool EncodingOptionLists::isNvrIpc(int model)
{
    return model == 3024 || model == 3057 || model == 3058 || model == 3500;
}

std::optional<QList<int>> EncodingOptionLists::resolutionCodes(const QString& resource, int stream)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxResourceSize)
        return std::nullopt;
    // Text that is not valid JSON gives a null document, whose object is empty; the lookup then
    // yields no array and the result is nullopt.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxResourceSize));
    const QJsonValue value = document.object().value(
        stream == kMainStream ? QLatin1String("MainStream") : QLatin1String("SubStream"));
    if (!value.isArray())
        return std::nullopt;
    QList<int> codes;
    for (const QJsonValue& code : value.toArray()) {
        // Entries that are not numbers are dropped, because toInt would turn them into 0, the code
        // of 1280*720.
        if (code.isDouble())
            codes.append(code.toInt());
    }
    return codes;
}

QList<int> EncodingOptionLists::resolutions(int stream, const StreamInfo& info, const QList<int>& offered)
{
    QList<int> codes = offered;
    const int sensor = info.sensorType;
    const int model = info.model;
    // Code 7, 1920*1080, survives for these sensors only. Sensor 21 is not among them, although it
    // keeps the larger codes 8 and 9 below.
    static const QList<int> kFullHdSensors = { 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20 };
    if (!kFullHdSensors.contains(sensor))
        codes.removeAll(7);
    if (sensor != 6) {
        codes.removeAll(6);
        if (inRange(model, 5001, 5999))
            codes.removeAll(4);
    }
    if (sensor != 11 && sensor != 21)
        removeAll(codes, { 8, 9 });
    // The sub stream is pruned further, on top of the sensor rules. Codes 0 to 4 offered to model
    // 2500 with sensor 8 come down to 2 and 4.
    if (stream == kSubStream) {
        if (inRange(model, 6000, 6999))
            codes.removeAll(0);
        if (inRange(model, 2001, 2999))
            removeAll(codes, { 0, 1, 3 });
        if (inRange(model, 1001, 1999))
            codes.removeAll(0);
        if (inRange(model, 3001, 3999)) {
            if (isNvrIpc(model))
                codes.removeAll(0);
            else
                removeAll(codes, { 1, 3, 0 });
        }
        // Codes 6 and 7 go for all models here, while 8 and 9 remain possible with sensor 11 or
        // 21.
        removeAll(codes, { 6, 7 });
    }
    return codes;
}

QStringList EncodingOptionLists::bitRateTitles(int stream, const StreamInfo& info)
{
    QStringList main = { "6M", "4M", "2M", "1M", "512K", "256K", "200K", "128K", "100K", "50K", "20K" };
    QStringList sub = { "2M", "1M", "512K", "256K", "200K", "128K", "100K", "50K", "20K" };
    const int model = info.model;
    // The model ranges do not overlap, so one branch at most applies. Model 2500 keeps 2M, 1M,
    // 200K, 100K, 50K and 20K on its sub stream.
    if (inRange(model, 6000, 6999)) {
        removeAll(sub, { QStringLiteral("2M"), QStringLiteral("1M") });
    } else if (inRange(model, 5001, 5999)) {
        removeAll(main, { QStringLiteral("50K"), QStringLiteral("20K") });
    } else if (inRange(model, 3001, 3999)) {
        removeAll(main, { QStringLiteral("4M"), QStringLiteral("256K"), QStringLiteral("128K") });
        removeAll(sub, { QStringLiteral("128K"), QStringLiteral("2M") });
        if (!isNvrIpc(model))
            removeAll(sub, { QStringLiteral("512K"), QStringLiteral("1M") });
    } else if (inRange(model, 2001, 2999)) {
        removeAll(main, { QStringLiteral("256K"), QStringLiteral("128K") });
        removeAll(sub, { QStringLiteral("128K"), QStringLiteral("256K"), QStringLiteral("512K") });
    } else if (inRange(model, 1001, 1999)) {
        if (model == 1111 || model == 1112)
            removeAll(main, { QStringLiteral("50K"), QStringLiteral("20K") });
        removeAll(sub, { QStringLiteral("2M"), QStringLiteral("1M") });
    }
    if (info.sensorType != 11)
        main.removeAll(QStringLiteral("6M"));
    return stream == kMainStream ? main : sub;
}

int EncodingOptionLists::bitRateWithByteFromString(const QString& title)
{
    if (title.isEmpty())
        return 0;
    // The last character is the unit: "512K" gives 512 * 1024 = 524288. The products have to equal
    // the results in kSnapRows, or a rate read from the camera would find no item.
    const int number = IntegerText::intValue(title.chopped(1));
    if (title.endsWith(QLatin1Char('M')))
        return number * kMegabit;
    if (title.endsWith(QLatin1Char('K')))
        return number * kKilobit;
    return 0;
}

int EncodingOptionLists::bitRate(int stream, int value, int model)
{
    // A sub stream rate of 4194304 is first brought down to 2097152, which then snaps to itself.
    if (stream == kSubStream && value > kSubStreamCeiling)
        value = kSubStreamTop;
    for (int i = 0; i < int(std::size(kSnapRows)); ++i) {
        // 500000 fails the thresholds down to 786432 and passes 393216, so it becomes 524288.
        // Recorder-type cameras get 204800 in their row because their main stream's list has no
        // 256K title.
        if (value > kSnapRows[i].above)
            return i == kRecorderTypeRow && isNvrIpc(model) ? kRecorderTypeSnap : kSnapRows[i].result;
    }
    return value;
}

int EncodingOptionLists::frameRateCount(int stream, int model, int resolution)
{
    if (stream == kMainStream) {
        // The largest pictures get fewer rates: 25 at codes 7 and 8, 15 at code 9, otherwise 30.
        if (inRange(model, 5001, 5999))
            return resolution == 7 || resolution == 8 ? 25 : resolution == 9 ? 15 : 30;
        if (inRange(model, 3001, 3999))
            return isNvrIpc(model) ? 19 : resolution != 0 ? 25 : 23;
        return 25;
    }
    if (inRange(model, 3001, 3999))
        return resolution != 0 ? 15 : 10;
    if (inRange(model, 5001, 5999))
        return resolution != 0 ? 20 : 11;
    if (inRange(model, 6000, 6999))
        return 15;
    if (inRange(model, 1002, 1052) || model == 1112)
        return 20;
    return 15;
}

int EncodingOptionLists::firstSubFrameRateCount(int model, int resolution)
{
    // Differs from frameRateCount outside the first two ranges: model 6100 at code 1 gets 30 here
    // and 15 there.
    if (inRange(model, 5001, 5999))
        return resolution != 0 ? 20 : 11;
    if (inRange(model, 3001, 3999))
        return resolution != 0 ? 15 : 10;
    if (inRange(model, 6000, 6999))
        return resolution == 0 ? 15 : 30;
    return 30;
}

EncodingOptionLists::RateControl EncodingOptionLists::rateControl(int model)
{
    // The tags are the values that travel in isVBR, so 0 and 1 serve both captions, and 2 (LBR)
    // exists for models 5001 to 5999 alone.
    const QString colon = QStringLiteral(":");
    if (inRange(model, 5001, 5999)) {
        return { KOVLocalizedString(QStringLiteral("Rate Control Mode")) + colon,
            { { QStringLiteral("CBR"), 0 }, { QStringLiteral("VBR"), 1 }, { QStringLiteral("LBR"), 2 } },
            true };
    }
    return { KOVLocalizedString(QStringLiteral("Variable bitrate")) + colon,
        { { KOVLocalizedString(QStringLiteral("No")), 0 }, { KOVLocalizedString(QStringLiteral("Yes")), 1 } },
        false };
}

std::optional<int> EncodingOptionLists::fixedLbrBitRate(int stream, int resolution)
{
    // The two tables differ in more than their values: code 4 has a rate on the main stream and
    // none on the sub stream.
    if (stream == kMainStream) {
        switch (resolution) {
        case 0:
            return 2097152;
        case 1:
        case 3:
            return 1048576;
        case 2:
        case 4:
            return 524288;
        case 7:
            return 4194304;
        case 8:
        case 9:
            return 6291456;
        default:
            return std::nullopt;
        }
    }
    switch (resolution) {
    case 0:
    case 1:
    case 3:
        return 1048576;
    case 2:
        return 524288;
    default:
        return std::nullopt;
    }
}
