// DispatchCenter: configuration, PTZ, record search and download, device search, discovery and
// capabilities.

#include "gateway/DispatchCenter.h"

#include "core/model/CDevice.h"
#include "gateway/DeviceNode.h"
#include "gateway/DeviceUser.h"

#include <QDebug>
#include <QHostAddress>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Used both as the buffer length and as the count handed to the library, so the two must stay
// equal or the search could write past the buffer.
constexpr int kSearchCapacity = 256; // nodes offered to one LAN search
constexpr int kSearchedRecorderChannels = 4; // a found recorder is taken with this many channels

// Reads a fixed-width field that may lack a terminator: strnlen stops at the first zero byte or at
// the width. A 16-byte field holding 5 characters and a zero gives 5 characters; one filled to the
// end gives 16. Latin-1 maps each byte to one character, so decoding can't fail.
QString asciiField(const char* field, std::size_t width)
{
    return QString::fromLatin1(field, static_cast<qsizetype>(strnlen(field, width)));
}

// Bounded like asciiField, but for multi-byte text. Qt may be built without a GB18030 codec; the
// decoder is then invalid and the bytes are read as UTF-8, which still gives plain ASCII names
// correctly.
QString gb18030Field(const char* field, std::size_t width)
{
    const QByteArray bytes(field, static_cast<qsizetype>(strnlen(field, width)));
    QStringDecoder decoder("GB18030");
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

// Turns one search reply into a device record, or returns null for a device type it doesn't
// handle, which the caller has to skip.
std::shared_ptr<CDevice> deviceFromSearchNode(const SearchNode& node)
{
    DeviceType type = DeviceTypeIPC;
    int channelCount = 1;
    if (node.devType == SEARCH_DEVICE_IPC || node.devType == SEARCH_DEVICE_IPC2) {
        type = DeviceTypeIPC;
    } else if (node.devType == SEARCH_DEVICE_NVR) {
        type = DeviceTypeNVR;
        channelCount = kSearchedRecorderChannels;
    } else {
        return nullptr;
    }
    const QString ip = QHostAddress(qFromBigEndian(node.ip)).toString();
    // The id -1, the user name and the password are fixed here, not taken from the reply.
    return std::make_shared<CDevice>(-1, gb18030Field(node.name, sizeof(node.name)), type, ip, node.webPort,
        QStringLiteral("admin"), QString(), node.mediaPort, asciiField(node.mac, sizeof(node.mac)),
        asciiField(node.uid, sizeof(node.uid)), 0, channelCount, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Configuration and PTZ

bool DispatchCenter::getConfig(void* param, int type, const CDevice* device)
{
    return configure(param, type, device, false);
}

bool DispatchCenter::setConfig(void* param, int type, const CDevice* device)
{
    return configure(param, type, device, true);
}

// Shared path of getConfig and setConfig: the node's type picks the recorder or camera call and
// `write` picks set or get. A write to a recorder ends in nvrSetConfig, a read from a camera in
// netGetConfig. The result stays false when the device is null, offline or has no live login.
bool DispatchCenter::configure(void* param, int type, const CDevice* device, bool write)
{
    if (!device)
        return false;
    bool result = false;
    // The record's own type is passed as the required type, so both kinds get through and the
    // lambda branches on the node. It writes to `result` by reference, which relies on the work
    // having finished when this call returns.
    withOnlineLogin(device, device->type, [&](DeviceNode& node, int64_t handle) {
        if (node.devType == DeviceTypeNVR)
            result = TVX_SUCCEEDED(
                write ? m_api.nvrSetConfig(handle, type, param) : m_api.nvrGetConfig(handle, type, param));
        else if (node.devType == DeviceTypeIPC)
            result = TVX_SUCCEEDED(
                write ? m_api.netSetConfig(handle, type, param) : m_api.netGetConfig(handle, type, param));
    });
    return result;
}

int DispatchCenter::sendPTZControlCommand(PTZCommand command, const CDevice* device, int channel)
{
    // Kept when the device is null or offline, or when a recorder channel is out of range or not
    // enabled.
    int result = PTZ_PRESET_FAILED; // nothing sent
    if (!device)
        return result;
    withOnlineLogin(device, device->type, [&](DeviceNode& node, int64_t handle) {
        if (node.devType == DeviceTypeNVR) {
            // The range is tested first, so the bit is only formed for a channel the node accepts.
            if (node.isValidChannel(channel) && (node.chnEnable & DeviceNode::bit(channel)))
                result = m_api.nvrPTZ(handle, channel, command);
        } else if (node.devType == DeviceTypeIPC) {
            // The camera call takes no channel, so `channel` is ignored here.
            result = m_api.netPTZ(handle, command);
        }
    });
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Record search, download and the recorder's cameras

int DispatchCenter::searchRecordFilesWithStartTime(
    int64_t startTime, int64_t endTime, int type, int channels, const CDevice* device)
{
    // Zero stands for an empty search as well as for an offline recorder or a failed call; callers
    // can't tell them apart.
    int found = 0;
    withOnlineLogin(device, DeviceTypeNVR, [&](DeviceNode&, int64_t handle) {
        int count = 0;
        if (TVX_SUCCEEDED(m_api.nvrSearchRecordFiles(handle, channels, startTime, endTime, type, &count)))
            found = std::max(count, 0);
    });
    return found;
}

bool DispatchCenter::getRecordNodeInfo(NvrRecordNode* node, int index, const CDevice* device)
{
    if (!node || index < 0)
        return false;
    bool ok = false;
    withOnlineLogin(device, DeviceTypeNVR, [&](DeviceNode&, int64_t handle) {
        // Filled locally first, so the caller's record is left untouched when the call fails.
        NvrRecordNode copy {};
        if (TVX_SUCCEEDED(m_api.nvrGetRecordNodeInfo(handle, index, &copy))) {
            *node = copy;
            ok = true;
        }
    });
    return ok;
}

bool DispatchCenter::getIpcList(IpcListNode* list, int* size, const CDevice* device)
{
    if (!list || !size || *size <= 0)
        return false;
    // `size` is capacity on entry and the number of entries on return. With room for 16 and a
    // reported 20 it becomes 16. A failed library call sets it to 0, but when no online login
    // exists it keeps its old value, so check the return value first.
    const int capacity = *size;
    bool ok = false;
    withOnlineLogin(device, DeviceTypeNVR, [&](DeviceNode&, int64_t handle) {
        int count = capacity;
        ok = TVX_SUCCEEDED(m_api.nvrGetIPCList(handle, list, &count));
        *size = ok ? std::clamp(count, 0, capacity) : 0;
    });
    return ok;
}

// Downloads go to the first live login whether or not the recorder is online just now.

void DispatchCenter::setDownloadPath(const char* path, const CDevice* device)
{
    if (!path)
        return;
    // The false argument drops the online requirement; a live login is still needed, and without
    // one the path is silently not set.
    withLiveLogin(device, DeviceTypeNVR, false,
        [&](DeviceNode&, int64_t handle) { m_api.nvrSetDownloadPath(handle, path); });
}

bool DispatchCenter::downloadRecordFile(const NvrRecordNode& record, int count, const CDevice* device)
{
    // The library reads `count` records from the one passed.
    if (count != 1)
        return false;
    const NvrRecordNode copy = record;
    bool ok = false;
    withLiveLogin(device, DeviceTypeNVR, false,
        [&](DeviceNode&, int64_t handle) { ok = TVX_SUCCEEDED(m_api.nvrDownloadRecord(handle, &copy, 1)); });
    return ok;
}

void DispatchCenter::downloadCancel(const CDevice* device)
{
    withLiveLogin(
        device, DeviceTypeNVR, false, [&](DeviceNode&, int64_t handle) { m_api.nvrDownLoadCancel(handle); });
}

// ---------------------------------------------------------------------------------------------------
// Search, discovery and capabilities

void DispatchCenter::searchDevicesWithCompletingHandle(
    std::function<void(QList<std::shared_ptr<CDevice>>)> completion)
{
    if (!completion)
        return;
    // The static function has no gateway instance, so the worker uses the process-wide library
    // table. `completion` is captured by copy because this call returns before the search runs.
    DispatchQueue::global().async([completion] {
        std::vector<SearchNode> nodes(kSearchCapacity);
        int count = kSearchCapacity;
        if (!TVX_SUCCEEDED(TarvexApi::current().netSearch(nodes.data(), &count)))
            return;
        // The count comes back from the library, so it is bounded before it indexes the buffer.
        count = std::clamp(count, 0, kSearchCapacity);
        qInfo("Tarvex_net_search called success! found %ld devices", static_cast<long>(count));
        QList<std::shared_ptr<CDevice>> devices;
        for (int i = 0; i < count; ++i) {
            // Unhandled types are dropped, so the list can be shorter than the logged count. A
            // search that finds nothing still delivers an empty list.
            if (auto device = deviceFromSearchNode(nodes[static_cast<std::size_t>(i)]))
                devices.append(std::move(device));
        }
        completion(devices);
    });
}

// Asks the recorder through its first live login and fills the caller's buffer directly. A
// negative library result becomes 0, the same value as for no login or no buffer.
int DispatchCenter::discovery(SearchNode* nodes, int nodeSize, const CDevice* device)
{
    if (!nodes || nodeSize <= 0)
        return 0;
    const auto node = nodeOf(device);
    const int64_t handle = node ? node->firstLiveHandle() : -1;
    if (handle < 0)
        return 0;
    return std::clamp(m_api.nvrDiscovery(handle, nodes, nodeSize), 0, nodeSize);
}

void DispatchCenter::checkoutIpcAbilityWithUser(DeviceUser& user)
{
    const auto node = user.deviceNode.lock();
    const int64_t handle = user.liveHandle();
    // Cached abilities end the call early. A failed read stores nothing, so a later call tries
    // again.
    if (!node || handle < 0 || node->hasAbilities())
        return;
    ProductAllInfo info {};
    NetConfigParam block {};
    // The block carries only a pointer to `info`, so `info` must stay alive until netGetConfig
    // returns.
    block.slot[0] = &info;
    if (TVX_SUCCEEDED(m_api.netGetConfig(handle, NET_CFG_PRODUCT_ALL_INFO, &block)))
        node->setAbility(0, TvxAbility(info));
}

// Reads only the node's cache and never asks the device; an unknown device or a negative channel
// gives no value.
std::optional<TvxAbility> DispatchCenter::abilityOfDevice(const CDevice* device, int channel) const
{
    if (!device || channel < 0)
        return std::nullopt;
    const auto node = nodeOf(device);
    if (!node)
        return std::nullopt;
    return node->ability(channel);
}

bool DispatchCenter::upgradeIPC(const QString& path, int channel, const CDevice* device)
{
    const auto node = nodeOf(device);
    const int64_t handle = node ? node->firstLiveHandle() : -1;
    if (handle < 0)
        return false;
    // Held in a named variable so that the pointer from constData stays valid during the library
    // call.
    const QByteArray utf8 = path.toUtf8();
    return TVX_SUCCEEDED(m_api.nvrUpgradeIPC(handle, utf8.constData(), channel));
}

bool DispatchCenter::getDevInfo(tagNvrDevInfo* info, const CDevice* device)
{
    if (!info)
        return false;
    const auto node = nodeOf(device);
    const int64_t handle = node ? node->firstLiveHandle() : -1;
    if (handle < 0)
        return false;
    // As in getRecordNodeInfo, the caller's structure changes only on success.
    tagNvrDevInfo copy {};
    if (!TVX_SUCCEEDED(m_api.nvrGetDevInfo(handle, &copy)))
        return false;
    *info = copy;
    return true;
}

// Needs a live login but does not check the online state; false covers both a missing login and a
// refusal by the library.
bool DispatchCenter::importConfig(const QString& path, const CDevice* device)
{
    const auto node = nodeOf(device);
    const int64_t handle = node ? node->firstLiveHandle() : -1;
    if (handle < 0)
        return false;
    const QByteArray utf8 = path.toUtf8();
    return TVX_SUCCEEDED(m_api.nvrImportConfig(handle, utf8.constData()));
}
