/*
 * Reads, shows, saves and removes the PTZ cruise maps of one recorder channel. The lists have two
 * routes: with a Channel given they go to a completion handler, and without one they fill this
 * pane for the chosen channel. Replies pass through getConfig(), which checks the result and fills
 * fixed-size records. Choosing a map starts a details read whose answer is dropped if the choice
 * has changed by then. A save deletes the map and writes it again, and the lists are then read
 * afresh, as they are after a removal.
 */
#include "settings/recorder/NVRPTZCruiseViewController.h"

#include "core/SLog/libSLog.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/NetViewController.h"
#include "settings/recorder/RecorderConfig.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <algorithm>
#include <cstring>

namespace {

const QString kChannelMark = QStringLiteral("_CH");

// Copies the elements point0, point1 and so on into a fixed table whose two sizes are deduced from
// the array itself. The count may come straight from a reply, so it is clamped to the table: with
// 8 slots, 20 becomes 8 and -1 becomes 0.
template <std::size_t Slots, std::size_t Width>
void fillNames(char (&names)[Slots][Width], int count, const RecorderReply& reply)
{
    const int n = std::clamp(count, 0, int(Slots));
    for (int i = 0; i < n; ++i) {
        const QString key = QStringLiteral("point%1").arg(i);
        if (!reply.contains(key))
            continue;
        const QString name = reply.text(key);
        // A name must leave room for its closing zero, so a slot 32 bytes wide takes 31
        // characters. One that is too long, not ASCII or has a zero inside is skipped, and its
        // slot keeps what it had, which is empty in a zeroed record. Later names keep their own
        // positions.
        if (name.size() < int(Width) && !name.contains(QChar(0)) && NetViewController::isAscii(name))
            reply.copyText(key, names[i], Width);
    }
}

QString fixed(const char* text) { return QString::fromUtf8(text); }

} // namespace

struct NVRPTZCruiseViewController::Lists {
    int channel = 0;
    PresetPointList presets {};
    CruiseMapList maps {};
};

NVRPTZCruiseViewController::NVRPTZCruiseViewController(const QString& nibName, QWidget* parent)
    : PTZCruiseViewController(nibName, parent)
{
}

QString NVRPTZCruiseViewController::description() const { return fixed(kTitle); }

void NVRPTZCruiseViewController::loadView()
{
    PTZCruiseViewController::loadView();
    // The base view must be loaded first, since its layout receives the pop-up. The cast gives
    // null if that layout is not a box layout.
    RecorderChannel::addPopUp(*this, qobject_cast<QBoxLayout*>(layout()));
}

// Takes the channel from the end of the object's name and turns it from one-based to zero-based.
// With four channels, "Yard_CH3" gives 2, while "Yard_CH0", "Yard_CH5" and "Yard" give nothing.
std::optional<int> NVRPTZCruiseViewController::getChannelFromObjectChannel(
    const Channel& channel, int channelCount)
{
    // The last mark counts, so a name that contains the mark earlier still works: "A_CH1_CH2"
    // gives index 1.
    const int at = int(channel.name.lastIndexOf(kChannelMark));
    if (at < 0)
        return std::nullopt;
    // At most four digits keep toInt() from overflowing, and a sign or a space is refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString number = channel.name.mid(at + kChannelMark.size());
    if (!digits.match(number).hasMatch())
        return std::nullopt;
    const int n = number.toInt();
    if (n < 1 || n > channelCount)
        return std::nullopt;
    return n - 1;
}

// The record must be of the type its code stands for, because the pointer is cast without a check.
// A reply with a non-zero result leaves the record untouched and returns false. A code not listed
// here changes nothing but still returns true.
bool NVRPTZCruiseViewController::getConfig(void* record, int code, const RecorderReply& reply)
{
    if (reply.result() != 0)
        return false;
    const int count = reply.intValue(QStringLiteral("pointNum"));
    switch (code) {
    case NVR_CFG_CRUISE_MAP_LIST: {
        auto* list = static_cast<CruiseMapList*>(record);
        list->cruiseMapCnt = std::clamp(count, 0, PTZ_CRUISE_MAP_MAX);
        // The whole table is asked for here, not just the reported count; keys the reply lacks are
        // skipped.
        fillNames(list->cruiseMapName, PTZ_CRUISE_MAP_MAX, reply);
        break;
    }
    case NVR_CFG_PRESET_POINT_LIST: {
        auto* list = static_cast<PresetPointList*>(record);
        list->result = 0;
        list->pointCnt = std::clamp(count, 0, PTZ_PRESET_MAX);
        fillNames(list->pointName, PTZ_PRESET_MAX, reply);
        break;
    }
    case NVR_CFG_CRUISE_MAP_INFO: {
        auto* request = static_cast<NvrCruiseMapRequest*>(record);
        // Replaces the 2 that fetchCruiseInfo() put in before asking. It is reached only when the
        // reply passed.
        request->map.getResutl = 0;
        fillNames(request->map.pointName, count, reply);
        break;
    }
    default:
        break;
    }
    return true;
}

// Reads the presets and then the maps. If either fails, both are dropped, so a caller never gets
// one list without the other.
std::optional<NVRPTZCruiseViewController::Lists> NVRPTZCruiseViewController::readLists(
    const RequestContext& context, int channel)
{
    Lists lists;
    lists.channel = channel;
    const std::int32_t input = channel;
    const auto presets = RecorderConfig::getWith(context, NVR_CFG_PRESET_POINT_LIST, input);
    if (!presets || !getConfig(&lists.presets, NVR_CFG_PRESET_POINT_LIST, *presets))
        return std::nullopt;
    const auto maps = RecorderConfig::getWith(context, NVR_CFG_CRUISE_MAP_LIST, input);
    if (!maps || !getConfig(&lists.maps, NVR_CFG_CRUISE_MAP_LIST, *maps))
        return std::nullopt;
    return lists;
}

void NVRPTZCruiseViewController::fetchPresetPointAndCruiseMapList()
{
    // In the settings sheet no Channel is given: the channel is the one chosen there.
    if (!channelInfo()) {
        readListsOfChosenChannel();
        return;
    }
    // Without a device the count is 0, which refuses every channel number, and the read ends as a
    // failure.
    const int channelCount = device() ? device()->channelCount : 0;
    const std::optional<int> channel = getChannelFromObjectChannel(*channelInfo(), channelCount);
    // The completion is taken now: the reader's owner may replace it while the read runs.
    const auto deliver = [this](bool success, const Lists& lists) {
        const Completion completion = fetchPresetPtsCompleteHandle();
        completion(this, success, lists.presets, lists.maps);
    };
    lookupWith<Lists>(
        [channel](const RequestContext& context) -> std::optional<Lists> {
            // A name without a usable channel fails inside the look-up, so the handler hears of it
            // by the same route as a failed request.
            if (!channel)
                return std::nullopt;
            return readLists(context, *channel);
        },
        [deliver](Lists& lists) { deliver(true, lists); }, [deliver] { deliver(false, Lists {}); });
}

void NVRPTZCruiseViewController::readListsOfChosenChannel()
{
    const int channel = chn();
    // The pane's read of its settings (it has no other): as a look-up it was dropped by the
    // details read of a map chosen while it ran, the re-read after a save or removal included.
    fetchWith<Lists>([channel](const RequestContext& context) { return readLists(context, channel); },
        [this](Lists& lists) {
            // The channel is marked before the lists are set, so a details read started from here
            // on asks for the channel these lists belong to.
            m_channel.setShown(lists.channel);
            setCruiseMapList(lists.maps);
            setPresetPointList(lists.presets);
        },
        [this] {
            m_channel.restore(*this);
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")), QString());
        });
}

void NVRPTZCruiseViewController::fetchCruiseInfo(const QString& name)
{
    // A channel without maps has no details to read: the point table empties.
    if (name.isEmpty()) {
        setCruiseMapInfo(TvxCruiseMapInfo {});
        return;
    }
    struct Details {
        PresetPointList presets {};
        NvrCruiseMapRequest request {};
    };
    // Name and channel are fixed before the request starts. The request part works on its own copy
    // of this, so the values asked for stay those of the map that was chosen.
    Details start;
    start.request.channel = m_channel.shown();
    copyName(start.request.map.cruiseMapName, name);
    start.request.map.getResutl = 2;
    lookupWith<Details>(
        [start](const RequestContext& context) -> std::optional<Details> {
            Details d = start;
            const std::int32_t input = d.request.channel;
            const auto presets = RecorderConfig::getWith(context, NVR_CFG_PRESET_POINT_LIST, input);
            if (!presets || !getConfig(&d.presets, NVR_CFG_PRESET_POINT_LIST, *presets))
                return std::nullopt;
            CruiseMapList maps {};
            const auto list = RecorderConfig::getWith(context, NVR_CFG_CRUISE_MAP_LIST, input);
            if (!list || !getConfig(&maps, NVR_CFG_CRUISE_MAP_LIST, *list))
                return std::nullopt;
            // The whole request goes out as input, its channel and map name saying which map is
            // meant. The point names of the reply are then filled into the same record.
            const auto info = RecorderConfig::getWith(context, NVR_CFG_CRUISE_MAP_INFO, d.request);
            if (!info || !getConfig(&d.request, NVR_CFG_CRUISE_MAP_INFO, *info))
                return std::nullopt;
            return d;
        },
        [this, name](Details& d) {
            SLog_Log(0, __FILE__, __LINE__, "Cruise Map Name = %s", d.request.map.cruiseMapName);
            // Shown only while its map is still the one chosen and no new map is built.
            if (isEditingNewMap() || (cruiseTracksBtn() && cruiseTracksBtn()->currentText() != name))
                return;
            m_shownMapName = name;
            setPresetPointList(d.presets);
            setCruiseMapInfo(d.request.map);
        },
        [this, name] {
            if (!isEditingNewMap() && (!cruiseTracksBtn() || cruiseTracksBtn()->currentText() == name)) {
                // The points of another map must not stay under this title.
                m_shownMapName.clear();
                // Name, index and points are reset together, so no part of the earlier map is left
                // behind.
                m_curCruiseMapIdx = -1;
                setCruiseMapInfo(TvxCruiseMapInfo {});
            }
            // The alert comes even when another map was chosen meanwhile; only the reset above
            // depends on the choice.
            alert(fixed(kDetailsFailed), QString());
        });
}

// Takes the map record the pane holds and puts the given name over its own, so a map can be saved
// under a new name with its points unchanged. The channel is the one last read, not the pop-up's
// choice.
NvrCruiseMapRequest NVRPTZCruiseViewController::requestFor(const QString& name) const
{
    NvrCruiseMapRequest request {};
    request.channel = m_channel.shown();
    request.map = cruiseMapInfo();
    copyName(request.map.cruiseMapName, name);
    return request;
}

void NVRPTZCruiseViewController::performSaveCruiseMap(const QString& name)
{
    struct Saved {
        bool removed = false;
        bool written = false;
    };
    // Built before the push starts, so the delete and both write attempts carry the same map
    // whatever is edited meanwhile.
    const NvrCruiseMapRequest request = requestFor(name);
    pushWith<Saved>(
        [request](const RequestContext& context) -> std::optional<Saved> {
            Saved saved;
            // The recorder writes a map anew: the old one of that name goes first.
            saved.removed = RecorderConfig::set(context, NVR_CFG_CRUISE_MAP_DELETE, request).has_value();
            // A refused delete ends the save before anything is written.
            if (!saved.removed)
                return std::nullopt;
            saved.written = RecorderConfig::set(context, NVR_CFG_CRUISE_MAP_INFO, request).has_value();
            // Removed but not written: the recorder lost the map; one more write.
            if (!saved.written)
                saved.written = RecorderConfig::set(context, NVR_CFG_CRUISE_MAP_INFO, request).has_value();
            // Returned even when both writes failed. The success part then raises the alert and
            // still reads the lists again, which a plain failure would not do, and the recorder's
            // maps have changed by this point.
            return saved;
        },
        [this](Saved& saved) {
            if (!saved.written)
                alert(fixed(kSaveFailed), QString());
            // The recorder tells nobody of its maps' change: what it holds now is read.
            readListsOfChosenChannel();
        },
        [this] { alert(fixed(kSaveFailed), QString()); });
}

void NVRPTZCruiseViewController::performRemoveCruiseMap(const QString& name)
{
    const NvrCruiseMapRequest request = requestFor(name);
    pushWith<bool>(
        [request](const RequestContext& context) -> std::optional<bool> {
            // A refusal leaves the lists on screen as they are; only an accepted removal reads
            // them again.
            if (!RecorderConfig::set(context, NVR_CFG_CRUISE_MAP_DELETE, request))
                return std::nullopt;
            return true;
        },
        [this](bool&) { readListsOfChosenChannel(); }, [this] { alert(fixed(kRemoveFailed), QString()); });
}
