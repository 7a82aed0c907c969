/*
 * Supplies the recorder's way of reading the two lists. The base pane gets readRecorderLists() as
 * a function pointer; for each list it calls request(), which sends the channel index and parses
 * the XML answer into a flat table, and then a fill method that checks the result and copies count
 * and names into the record. The records must arrive zeroed, since names absent from a reply are
 * not written.
 */
#include "liveview/RecorderPTZListReader.h"

#include "core/helpers/XMLHelper.h"
#include "gateway/DispatchCenter.h"

#include <cstring>

namespace {

// A name into a fixed slot: ASCII that fits with its terminator, else nothing.
void copyName(char (&slot)[PTZ_LIST_NAME_LEN], const QString& name)
{
    std::memset(slot, 0, sizeof slot);
    const QByteArray bytes = name.toLatin1();
    // The terminator needs a byte of its own: in a 128-byte slot 127 characters fit and 128 do
    // not.
    if (bytes.size() >= qsizetype(sizeof slot) || name.size() != bytes.size())
        return;
    // Nothing is copied until every byte has been checked, so a slot holds a complete name or
    // stays zeroed. The cast is needed where char is signed: 0xE9 would read as -23 and slip under
    // the 0x80 test.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80 || c == 0)
            return;
    std::memcpy(slot, bytes.constData(), size_t(bytes.size()));
}

bool resultIsZero(const QHash<QString, QString>& reply)
{
    return reply.value(QStringLiteral("result"), QStringLiteral("0")).toInt() == 0;
}

template <size_t Slots>
void fillNames(char (&names)[Slots][PTZ_LIST_NAME_LEN], const QHash<QString, QString>& reply)
{
    // The slot index drives the lookup, not the reported count, so a large "pointNum" cannot push
    // a write past the array.
    for (size_t i = 0; i < Slots; ++i) {
        const QString key = QStringLiteral("point%1").arg(i);
        if (reply.contains(key))
            copyName(names[i], reply.value(key));
    }
}

std::optional<QHash<QString, QString>> request(
    DispatchCenter& center, const CDevice& device, int code, int channel)
{
    QByteArray reply(NVR_CFG_REPLY_LEN, '\0');
    int input = channel;
    // param only points at input and reply, so both must stay alive until getConfig() returns.
    NvrConfigParam param { &input, reply.data(), int32_t(reply.size()) };
    if (!center.getConfig(&param, code, &device))
        return std::nullopt;
    // The reply is read within its buffer, up to its terminator.
    const QByteArray text(reply.constData(), qsizetype(strnlen(reply.constData(), size_t(reply.size()))));
    return XMLHelper::parserCGIXml(text, nullptr);
}

bool readRecorderLists(
    DispatchCenter& center, const CDevice& device, int channel, PTZListReaderPane::Lists& lists)
{
    const auto presets = request(center, device, NVR_CFG_PRESET_POINT_LIST, channel);
    // A failed preset read returns here, and the cruise maps are not requested.
    if (!presets || !RecorderPTZListReader::fillPresets(lists.presets, *presets))
        return false;
    const auto maps = request(center, device, NVR_CFG_CRUISE_MAP_LIST, channel);
    return maps && RecorderPTZListReader::fillCruiseMaps(lists.cruiseMaps, *maps);
}

} // namespace

RecorderPTZListReader::RecorderPTZListReader(const QString& nibName, QWidget* parent)
    : PTZListReaderPane(nibName, parent)
{
}

PTZListReaderPane::ListRead RecorderPTZListReader::listRead() const { return &readRecorderLists; }

bool RecorderPTZListReader::fillPresets(PresetPointList& list, const QHash<QString, QString>& reply)
{
    if (!resultIsZero(reply))
        return false;
    list.result = 0;
    // Stored as the device reports it, without a cap; presetNames() clamps it, and other users of
    // the record must do the same. Text that is not a number gives 0.
    list.pointCnt = reply.value(QStringLiteral("pointNum")).toInt();
    fillNames(list.pointName, reply);
    return true;
}

bool RecorderPTZListReader::fillCruiseMaps(CruiseMapList& list, const QHash<QString, QString>& reply)
{
    if (!resultIsZero(reply))
        return false;
    // Cruise maps come under the same "pointNum" and "point0" keys as presets, so only the code of
    // the request tells the two replies apart.
    list.cruiseMapCnt = reply.value(QStringLiteral("pointNum")).toInt();
    fillNames(list.cruiseMapName, reply);
    return true;
}

QString RecorderPTZListReader::description() const { return QStringLiteral("巡航轨迹设置"); }
