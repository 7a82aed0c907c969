/*
 * Turns the event records that cameras and NVRs deliver through the device library into
 * notifications and into changes of a device node's state. The two entry points switch on the
 * event type and hand the payload to a handler, which copies what it needs before it returns.
 * Handlers that concern a node look it up in the dispatch center by device id, drop the event if
 * there is none, and do the rest as a task on that node's queue. The alarm, enable and state bits
 * of a node are touched here only in such tasks and in timers given the same queue. NVR cruise and
 * preset changes are only logged, and download progress is posted straight from the calling
 * thread.
 */
#include "gateway/DeviceEventTranslator.h"
#include "core/SLog/libSLog.h"

#include "gateway/DeviceNode.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayNotifications.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

using namespace GatewayNotifications;

namespace {

// A record read from the start of an event payload (which is always at least as long).
template <typename Record> Record readRecord(const char* payload)
{
    // The payload is a plain char buffer, so the record is copied out bytewise instead of being
    // read through a cast pointer, which could be misaligned for it. This holds only for record
    // types that may be copied with memcpy.
    Record record;
    std::memcpy(&record, payload, sizeof(Record));
    return record;
}

// A text field that need not be terminated, read within its width.
QByteArray fieldText(const char* field, std::size_t width)
{
    // A field filled to its last byte has no terminator: strnlen then stops at width, and the text
    // has exactly width characters. QByteArray adds its own terminator, which lets callers pass
    // constData() to a %s.
    return QByteArray(field, static_cast<qsizetype>(strnlen(field, width)));
}

constexpr int kIpcAlarmTypeLast = 2; // camera alarm types 0, 1 and 2 are alarms

} // namespace

// The center is kept by reference and its address is the sender of the notifications posted here,
// so it must outlive the translator.
DeviceEventTranslator::DeviceEventTranslator(DispatchCenter& center)
    : m_center(center)
{
}

// The casts only give the payload a type for the handlers, which copy it bytewise. Nothing may
// keep the pointer after this call returns, because the record belongs to the library.
void DeviceEventTranslator::ipcReceivedEvent(const NetEvent* event, int deviceId)
{
    if (!event)
        return;
    const char* payload = event->payload;
    switch (event->type) {
    case NET_EVENT_IRCUT_STATE:
        onDeviceIRCutStateChangeWithId(deviceId, reinterpret_cast<const IRCutState*>(payload));
        break;
    case NET_EVENT_PRESET_POINT:
        onDevicePresetPtChangeWithId(deviceId, reinterpret_cast<const PresetPointChange*>(payload));
        break;
    case NET_EVENT_CRUISE_MAP:
        onDeviceCruiseMapChangeWithId(deviceId, reinterpret_cast<const CruiseMapChange*>(payload));
        break;
    case NET_EVENT_MIRROR_FLIP:
        onDeviceMirrorFlipChangeWithId(deviceId, reinterpret_cast<const MirrorFlipConfig*>(payload));
        break;
    case NET_EVENT_IMAGE_PARAM:
        onDeviceImageParamChangeWithId(deviceId, reinterpret_cast<const ImageParam*>(payload));
        break;
    case NET_EVENT_ALARM: {
        const auto alarm = readRecord<NetAlarmEvent>(payload);
        // Other alarm types are dropped: 2 raises the alarm, 3 or -1 does nothing.
        if (alarm.alarmType >= 0 && alarm.alarmType <= kIpcAlarmTypeLast)
            onDeviceAlarmAppearWithId(deviceId);
        break;
    }
    case NET_EVENT_POWER_FREQUENCY:
        onDevicePowerFrequencyChangeWithId(deviceId, reinterpret_cast<const PowerFrequency*>(payload));
        break;
    case NETSTATE_CONNECTERROR_EVENT_CHG:
        qInfo("NETSTATE_CONNECTERROR_EVENT_CHG %d", deviceId);
        // The event type alone decides the connection state, 0 here and 1 for the reconnect below;
        // the payload is not read.
        onConnectionChangeWithDevId(deviceId, 0);
        break;
    case NETSTATE_RECONNECTRESULT:
        qInfo("NETSTATE_RECONNECTRESULT %d", deviceId);
        onConnectionChangeWithDevId(deviceId, 1);
        break;
    case NET_EVENT_PC_AUDIO_ALARM:
        onDevicePCAudioAlarmWithId(deviceId, reinterpret_cast<const PCAudioAlarmParam*>(payload));
        break;
    case NET_EVENT_WDR:
        onWdrChange(deviceId, reinterpret_cast<const tagWdrValue*>(payload));
        break;
    default:
        break;
    }
}

void DeviceEventTranslator::nvrReceivedEvent(const NvrEvent* event, int deviceId)
{
    if (!event)
        return;
    qDebug("eventid = %u", event->type);
    const char* payload = event->payload;
    switch (event->type) {
    case NVR_EVENT_IR:
        qInfo("onNvrIRChangeWithDevId");
        onNvrIRChangeWithDevId(deviceId, reinterpret_cast<const NvrIRState*>(payload));
        break;
    case NVR_EVENT_PRESET:
        onNvrPresetChange(deviceId, reinterpret_cast<const NvrPresetChange*>(payload));
        break;
    case NVR_EVENT_CRUISE:
        onNvrCruiseChange(deviceId, reinterpret_cast<const NvrCruiseChange*>(payload));
        break;
    case NVR_EVENT_IMAGE_SETTING:
        onNvrImageSettingChangeWithDevId(deviceId, reinterpret_cast<const NvrImageSetting*>(payload));
        break;
    case NVR_EVENT_CHANNEL_ALARM:
        onChannelAlarmAppearWithDevId(deviceId, reinterpret_cast<const NvrChannelAlarm*>(payload));
        break;
    case NVR_EVENT_CHANNEL_STATE:
        onChannelEnableChangeWithDevId(deviceId, reinterpret_cast<const ConnectConfigList*>(payload));
        break;
    case NVR_EVENT_CHANNEL_ABILITY:
        onChannelAbilityChangeWithDevId(deviceId, reinterpret_cast<const NvrChannelAbility*>(payload));
        break;
    case NVR_EVENT_DOWNLOAD_PROGRESS:
        onDownloadProgress(deviceId, reinterpret_cast<const NvrDownloadProgress*>(payload));
        break;
    default:
        break;
    }
}

// Common path of the events that are passed on unread: copies length bytes and posts them from the
// node's queue as a QByteArray under key. Observers have to turn the bytes back into the record
// that belongs to the notification name, so length must be the full size of that record.
// withChannelZero adds channel 0 for events that observers look up by channel.
void DeviceEventTranslator::postPayload(long deviceId, const void* payload, int length, const QString& name,
    const QString& key, bool withChannelZero)
{
    if (deviceId < 0 || !payload)
        return;
    const auto node = m_center.findNode(static_cast<int>(deviceId));
    if (!node)
        return;
    // The library's record is valid only during the callback: copy it now.
    const QByteArray copy(static_cast<const char*>(payload), length);
    // The task captures the center's address and copies of its other values rather than this, so
    // it does not touch the translator when it runs.
    const void* sender = &m_center;
    const int id = static_cast<int>(deviceId);
    node->queue().async([sender, id, copy, name, key, withChannelZero] {
        QVariantMap info { { kDeviceId, id }, { key, copy } };
        if (withChannelZero)
            info.insert(kChannelId, 0);
        NotificationCenter::defaultCenter().post(name, sender, info);
    });
}

void DeviceEventTranslator::onDeviceImageParamChangeWithId(long deviceId, const ImageParam* imgParam)
{
    postPayload(deviceId, imgParam, sizeof(ImageParam), kImageParamDidChange, kImageParam);
}

void DeviceEventTranslator::onDeviceMirrorFlipChangeWithId(long deviceId, const MirrorFlipConfig* mirrorFlip)
{
    postPayload(deviceId, mirrorFlip, sizeof(MirrorFlipConfig), kMirrorFlipDidChange, kMirrorFlip);
}

void DeviceEventTranslator::onDevicePowerFrequencyChangeWithId(
    long deviceId, const PowerFrequency* powerFrequency)
{
    postPayload(deviceId, powerFrequency, sizeof(PowerFrequency), kPowerFrequencyDidChange, kPwrFreq);
}

void DeviceEventTranslator::onDeviceIRCutStateChangeWithId(long deviceId, const IRCutState* ircurState)
{
    postPayload(deviceId, ircurState, sizeof(IRCutState), kIRCutStateDidChange, kIRCutState);
}

void DeviceEventTranslator::onDeviceCruiseMapChangeWithId(long deviceId, const CruiseMapChange* cruiseMap)
{
    // Checked here as well as in postPayload, because the count is read before that call.
    if (!cruiseMap)
        return;
    int32_t count = 0;
    // Relies on the count being the first four bytes of the record. A count outside 0 to
    // TVX_CRUISE_MAP_MAX drops the whole event instead of being clamped; the maximum itself
    // passes.
    std::memcpy(&count, cruiseMap, sizeof(count));
    if (count < 0 || count > TVX_CRUISE_MAP_MAX)
        return; // observers index the map names by the count
    postPayload(deviceId, cruiseMap, sizeof(CruiseMapChange), kCruiseMapDidChange, kCuriseMap);
}

void DeviceEventTranslator::onDevicePresetPtChangeWithId(long deviceId, const PresetPointChange* presetPoint)
{
    postPayload(deviceId, presetPoint, sizeof(PresetPointChange), kPresetPointDidChange, kPresetPoint);
}

void DeviceEventTranslator::onWdrChange(long deviceId, const tagWdrValue* wdrState)
{
    postPayload(deviceId, wdrState, sizeof(tagWdrValue), kWdrChange, kWdrChangeKey);
}

void DeviceEventTranslator::onDevicePCAudioAlarmWithId(long deviceId, const PCAudioAlarmParam* param)
{
    postPayload(
        deviceId, param, sizeof(PCAudioAlarmParam), kPCAudioAlarmStateDidChange, kPCAudioAlarmParam, true);
}

void DeviceEventTranslator::onNvrImageSettingChangeWithDevId(long deviceId, const NvrImageSetting* image)
{
    // The key is the one the camera's image event uses, but the bytes are an NvrImageSetting.
    // Observers must choose the record type by the notification name; the same goes for the
    // infrared event below.
    postPayload(deviceId, image, sizeof(NvrImageSetting), kNvrImageSettingChange, kImageParam);
}

void DeviceEventTranslator::onNvrIRChangeWithDevId(long deviceId, const NvrIRState* infradState)
{
    postPayload(deviceId, infradState, sizeof(NvrIRState), kNvrInfraredLightChange, kIRCutState);
}

void DeviceEventTranslator::onConnectionChangeWithDevId(long deviceId, int state)
{
    if (deviceId < 0)
        return;
    const auto node = m_center.findNode(static_cast<int>(deviceId));
    if (!node)
        return;
    // The node is changed on its own queue, and the captured shared pointer keeps it alive until
    // then.
    node->queue().async([node, state] { node->setOnline(state != 0); });
}

void DeviceEventTranslator::onDeviceAlarmAppearWithId(long deviceId)
{
    if (deviceId < 0)
        return;
    const auto node = m_center.findNode(static_cast<int>(deviceId));
    if (!node)
        return;
    // A camera's alarm counts as channel 0. The task holds the node by shared pointer but the
    // translator only through this, so the translator must still exist when the task runs.
    node->queue().async([this, deviceId, node] { onDevice(deviceId, 0, node); });
}

void DeviceEventTranslator::onChannelAlarmAppearWithDevId(long deviceId, const NvrChannelAlarm* alarmState)
{
    if (deviceId < 0 || !alarmState)
        return;
    const auto node = m_center.findNode(static_cast<int>(deviceId));
    if (!node)
        return;
    NvrChannelAlarm copy;
    std::memcpy(&copy, alarmState, sizeof(copy));
    node->queue().async([this, deviceId, node, copy] {
        // A channel is raised once if its bit is in either mask: bit(0) in the first and bit(2) in
        // the second raise channels 0 and 2.
        const uint32_t mask = copy.alarmMask | copy.alarmMask2;
        for (int channel = 0; channel < DeviceNode::kMaxChannels; ++channel) {
            if (mask & DeviceNode::bit(channel))
                onDevice(deviceId, channel, node);
        }
    });
}

// Raises the alarm of one channel and arranges its end. Must run on the node's queue, since it
// reads and changes the node's alarm bits without a lock. An alarm that passes the debounce is
// announced as true at once; the matching false follows after kAlarmHold.
void DeviceEventTranslator::onDevice(long deviceId, int channel, const std::shared_ptr<DeviceNode>& node)
{
    // Tested before verifyChannel, so that a channel the node does not have leaves no debounce bit
    // or timer behind.
    if (!node || !node->isValidChannel(channel))
        return;
    if (!verifyChannel(channel, node))
        return;
    const void* sender = &m_center;
    const int id = static_cast<int>(deviceId);
    NotificationCenter::defaultCenter().post(
        kAlarmStateDidChange, sender, { { kDeviceId, id }, { kChannelId, channel }, { kAlarmState, true } });
    const uint32_t bit = DeviceNode::bit(channel);
    // The bit means that a hold timer is already running. A further alarm in that time is
    // announced again but starts no second timer, so one false ends the hold, counted from the
    // alarm that set the bit.
    if (node->chnAlarm & bit)
        return;
    node->chnAlarm |= bit;
    m_center.clock().after(node->queue(), kAlarmHold, [node, bit, sender, id, channel] {
        // Cleared before the post, so that the next alarm starts a new hold.
        node->chnAlarm &= ~bit;
        NotificationCenter::defaultCenter().post(kAlarmStateDidChange, sender,
            { { kDeviceId, id }, { kChannelId, channel }, { kAlarmState, false } });
    });
}

// Not a pure test: a true answer also opens the debounce window of the channel, so it must be
// called once per alarm. Until kAlarmDebounce has passed, further calls return false, and they do
// not lengthen the window.
bool DeviceEventTranslator::verifyChannel(int channel, const std::shared_ptr<DeviceNode>& node)
{
    if (!node || channel < 0 || channel >= DeviceNode::kMaxChannels)
        return false;
    const uint32_t bit = DeviceNode::bit(channel);
    if (node->chnAlarmRejected & bit)
        return false;
    node->chnAlarmRejected |= bit;
    m_center.clock().after(node->queue(), kAlarmDebounce, [node, bit] { node->chnAlarmRejected &= ~bit; });
    return true;
}

void DeviceEventTranslator::onChannelEnableChangeWithDevId(
    long deviceId, const ConnectConfigList* videoCompatible)
{
    if (deviceId < 0 || !videoCompatible)
        return;
    const auto node = m_center.findNode(static_cast<int>(deviceId));
    if (!node)
        return;
    // The list is copied during the callback and shared, so the task carries a pointer rather than
    // the whole list.
    auto copy = std::make_shared<ConnectConfigList>();
    std::memcpy(copy.get(), videoCompatible, sizeof(ConnectConfigList));
    node->queue().async([this, node, copy] { applyChannelStates(*node, *copy); });
}

// Searches by the channel number inside the entries, not by their position: an entry at index 3
// with channel 0 is the one found for channel 0. The first match wins. The result points into
// configs and is valid only as long as that array.
const ConnectConfig* DeviceEventTranslator::getConnectConfigByChannel(
    const ConnectConfig* configs, int count, int channel)
{
    if (!configs)
        return nullptr;
    count = std::clamp(count, 0, static_cast<int>(NVR_MAX_CHANNEL));
    for (int i = 0; i < count; ++i) {
        if (configs[i].channel == channel)
            return &configs[i];
    }
    return nullptr;
}

void DeviceEventTranslator::announceChannel(DeviceNode& node, int channel, int state)
{
    NotificationCenter::defaultCenter().post(kConnectionStateDidChange, &m_center,
        { { kDeviceId, node.deviceId }, { kChannelId, channel }, { kConnectionState, state } });
}

// Brings the node's enable and state bits in line with the NVR's list and announces the
// differences. For example, an enabled channel whose entry now has isEnable 0 loses both bits in
// the first pass and is skipped in the second. A new channel with state 1 is skipped in the first
// pass, then enabled and announced in the second.
void DeviceEventTranslator::applyChannelStates(DeviceNode& node, const ConnectConfigList& list)
{
    // First the channels already enabled: each keeps, changes or loses its state.
    for (int c = 0; c < DeviceNode::kMaxChannels; ++c) {
        // Used only for the log line; the decision below rests on the entry found by channel
        // number.
        const ConnectConfig& atPosition = list.config[c];
        qDebug("NVR video state change node.chnEnable = %u, ch=%d en=%d state=%d", node.chnEnable,
            atPosition.channel, atPosition.isEnable, atPosition.state);
        const uint32_t bit = DeviceNode::bit(c);
        if (!(node.chnEnable & bit))
            continue;
        const ConnectConfig* entry = getConnectConfigByChannel(list.config, NVR_MAX_CHANNEL, c);
        if (!entry) {
            // A channel absent from the list counts as removed. Observers are told state 0 even if
            // it was already 0.
            node.chnEnable &= ~bit;
            node.chState &= ~bit;
            announceChannel(node, c, 0);
        } else if (entry->isEnable == 1) {
            const int stored = (node.chState & bit) ? 1 : 0;
            // Any state other than 0 counts as 1, so a change from 1 to 2 announces nothing.
            const int state = entry->state != 0 ? 1 : 0;
            qDebug("state=%d node state = %d", entry->state, stored);
            if (state != stored) {
                announceChannel(node, c, state);
                node.chState = state ? (node.chState | bit) : (node.chState & ~bit);
            }
        } else {
            node.chnEnable &= ~bit;
            announceChannel(node, c, 0);
            node.chState &= ~bit;
        }
    }
    // Then every enabled entry of the list, which may enable a channel.
    for (const ConnectConfig& entry : list.config) {
        if (entry.isEnable == 0)
            continue;
        // The channel number comes from the device, so it is checked before a bit is made from it.
        if (!node.isValidChannel(entry.channel))
            continue;
        const int c = entry.channel;
        const uint32_t bit = DeviceNode::bit(c);
        node.chnEnable |= bit;
        const int stored = (node.chState & bit) ? 1 : 0;
        const int state = entry.state != 0 ? 1 : 0;
        qDebug("node-enable=%u -state=%d connectconfistate=%d", node.chnEnable, stored, entry.state);
        // Channels settled in the first pass normally match by now and are not announced twice. A
        // channel newly enabled with state 0 is not announced either, since its stored bit is
        // already 0.
        if (state != stored) {
            announceChannel(node, c, state);
            node.chState = state ? (node.chState | bit) : (node.chState & ~bit);
        }
    }
}

void DeviceEventTranslator::onChannelAbilityChangeWithDevId(
    long deviceId, const NvrChannelAbility* nvrAbility)
{
    if (deviceId < 0 || !nvrAbility)
        return;
    const auto node = m_center.findNode(static_cast<int>(deviceId));
    if (!node)
        return;
    NvrChannelAbility copy;
    std::memcpy(&copy, nvrAbility, sizeof(copy));
    node->queue().async([node, copy] {
        // Compared as unsigned first: 0xFFFFFFFF is refused here instead of reaching the signed
        // channel parameter as -1.
        if (copy.channel >= static_cast<uint32_t>(DeviceNode::kMaxChannels)
            || !node->isValidChannel(copy.channel))
            return;
        node->setAbility(static_cast<int>(copy.channel), TvxAbility(copy));
    });
}

void DeviceEventTranslator::onNvrCruiseChange(int deviceId, const NvrCruiseChange* curise)
{
    if (!curise)
        return;
    const auto change = readRecord<NvrCruiseChange>(reinterpret_cast<const char*>(curise));
    SLog_Log(0, __FILE__, __LINE__, "onNvrCruiseChange %d", deviceId);
    // Bounds the loop to the names the record can hold; a count of 0 or less logs nothing.
    const int count = std::min<int>(change.count, TVX_CRUISE_MAP_MAX);
    for (int i = 0; i < count; ++i) {
        // The temporaries from fieldText live until the end of the whole call, so their
        // constData() pointers stay valid while the line is formatted.
        SLog_Log(0, __FILE__, __LINE__, "cruise channel = %d count=%d %s %s", change.channel, count,
            fieldText(change.mapName[i], TVX_PTZ_NAME_LEN).constData(),
            fieldText(change.reserved, sizeof(change.reserved)).constData());
    }
}

void DeviceEventTranslator::onNvrPresetChange(int deviceId, const NvrPresetChange* preset)
{
    (void)deviceId;
    if (!preset)
        return;
    const auto change = readRecord<NvrPresetChange>(reinterpret_cast<const char*>(preset));
    // Limited in the same way as the cruise count, with the preset maximum.
    const int count = std::min<int>(change.count, TVX_PRESET_POINT_MAX);
    for (int i = 0; i < count; ++i) {
        SLog_Log(0, __FILE__, __LINE__, "preset channel=%d count=%d %s %s", change.channel, count,
            fieldText(change.presetName[i], TVX_PTZ_NAME_LEN).constData(),
            fieldText(change.reserved, sizeof(change.reserved)).constData());
    }
}

void DeviceEventTranslator::onDownloadProgress(int deviceId, const NvrDownloadProgress* progress)
{
    if (deviceId < 0 || !progress)
        return;
    const auto copy = readRecord<NvrDownloadProgress>(reinterpret_cast<const char*>(progress));
    SLog_Log(0, __FILE__, __LINE__, "DOWNLOAD index=%d process=%f", copy.index,
        static_cast<double>(copy.progress));
    // No node is looked up, so progress is posted for any id from 0 up, whether or not the center
    // knows the device.
    NotificationCenter::defaultCenter().post(kRecordFileDownloadProgress, &m_center,
        { { kDeviceId, deviceId }, { kProgress, copy.progress }, { kIndex, copy.index } });
}
