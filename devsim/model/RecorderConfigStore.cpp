/*
 * Holds the configuration of a simulated recorder as string maps keyed by code and channel, and
 * answers configuration requests from it. The constructor fills the maps from the device profile;
 * write() decodes a binary request into strings, and read() sends the stored strings back as flat
 * XML. Both check the code, the channel range and the camera model before they touch a record.
 * Presets and cruise maps live in the PtzState list the caller passes in, and changes to be
 * announced are appended to the caller's event list. The maps can also be packed into an export
 * file and restored from one.
 */
#include "devsim/model/RecorderConfigStore.h"

#include "devsim/model/CameraSystemState.h"

#include "TarvexNetSDK.h"
#include "sdk/src/protocol/ConfigShapes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace kov::devsim {

namespace {

    // Input too short for the integer gives 0, so an empty request addresses channel 0. The copy
    // avoids an unaligned read.
    int32_t intAt(const std::string& input, size_t offset)
    {
        int32_t v = 0;
        if (input.size() >= offset + sizeof v)
            std::memcpy(&v, input.data() + offset, sizeof v);
        return v;
    }

    // Reads a fixed-width text field that may lack a terminator: it ends at the first NUL, at
    // `width` or at the end of the input, whichever comes first. An offset past the input gives an
    // empty string.
    std::string textAt(const std::string& input, size_t offset, size_t width)
    {
        if (offset >= input.size())
            return {};
        const size_t n = std::min(width, input.size() - offset);
        return std::string(input.data() + offset, strnlen(input.data() + offset, n));
    }

    std::string n(int32_t v) { return std::to_string(v); }

    // The records an export carries: not where the recorder is, what it is, its disks or
    // its camera bindings, nor the export itself.
    bool exported(int code)
    {
        return code != NVR_CFG_NETWORK && code != NVR_CFG_DEVICE_INFO && code != NVR_CFG_P2P_INFO
            && code != NVR_CFG_DISK_CONFIG && code != NVR_CFG_CHANNEL_INFO && code != NVR_CFG_EXPORT_CONFIG;
    }

    // Integers go out in the byte order of the host, and takeU32() reads them back the same way.
    void putU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
    // The length in front lets a value hold any byte, NUL included.
    void putText(std::string& out, const std::string& text)
    {
        putU32(out, uint32_t(text.size()));
        out += text;
    }
    // `at` must not exceed the size of `in`, or the unsigned subtraction would wrap. The take
    // functions keep this true by advancing only over bytes they have checked.
    bool takeU32(const std::string& in, size_t& at, uint32_t& v)
    {
        if (in.size() - at < sizeof v)
            return false;
        std::memcpy(&v, in.data() + at, sizeof v);
        at += sizeof v;
        return true;
    }
    // Comparing the length with the bytes that remain, instead of adding it to `at`, cannot
    // overflow. When the text is cut short, `at` has already passed the length, so a caller must
    // give up on failure.
    bool takeText(const std::string& in, size_t& at, std::string& text)
    {
        uint32_t length = 0;
        if (!takeU32(in, at, length) || in.size() - at < length)
            return false;
        text.assign(in, at, length);
        at += length;
        return true;
    }

    // The encoding of a recorder channel is kept per channel and stream.
    int streamKey(int channel, int stream) { return channel * 2 + (stream == NET_STREAM_SUB ? 1 : 0); }

    // What the streams of every channel support: resolution title, bit-rate title of its
    // maximum, maximum frame rate.
    struct StreamAbility {
        const char* resolution;
        const char* bitRate;
        int frameRate;
    };
    const StreamAbility kMainAbilities[] = { { "1920*1080", "4M", 25 }, { "1280*720", "2M", 30 } };
    const StreamAbility kSubAbilities[] = { { "640*360", "1M", 30 }, { "320*180", "512K", 30 } };
    // The same resolutions as "res%d0"/"res%d1" pairs, for a recorder without the
    // abilities; not in order of size.
    const std::pair<int, int> kMainPairs[] = { { 1280, 720 }, { 1920, 1080 }, { 640, 360 } };
    const std::pair<int, int> kSubPairs[] = { { 320, 180 }, { 640, 360 } };

    // Builds a JSON array with the prefix in front of each key. The main table with "MS" starts
    // [{"MSRL":"1920*1080","MSBR":"4M","MSFR":25}, and so on. Nothing is escaped, so the table
    // texts must stay free of quotes and backslashes.
    template <size_t N>
    std::string abilityJson(const StreamAbility (&abilities)[N], const std::string& prefix)
    {
        std::string json = "[";
        for (size_t i = 0; i < N; ++i) {
            if (i > 0)
                json += ",";
            json += "{\"" + prefix + "RL\":\"" + abilities[i].resolution + "\",\"" + prefix + "BR\":\""
                + abilities[i].bitRate + "\",\"" + prefix + "FR\":" + std::to_string(abilities[i].frameRate)
                + "}";
        }
        return json + "]";
    }

    // The first digit of a key is the pair's index, the second is 0 for the width and 1 for the
    // height: the first main pair gives res00 = 1280 and res01 = 720.
    template <size_t N> void addPairs(XmlMap& m, const std::pair<int, int> (&pairs)[N])
    {
        for (size_t i = 0; i < N; ++i) {
            m["res" + std::to_string(i) + "0"] = std::to_string(pairs[i].first);
            m["res" + std::to_string(i) + "1"] = std::to_string(pairs[i].second);
        }
    }

    // NVR_CFG_PTZ_SPEED writes the speed first, then the channel.
    int channelOfWrite(int code, const std::string& input)
    {
        return code == NVR_CFG_PTZ_SPEED ? intAt(input, 4) : intAt(input, 0);
    }

    // This is 2^48 - 1, the lowest 48 bits set, one for each half hour.
    constexpr const char* kWholeWeek = "281474976710655"; // every half hour of the day

    // The grid record of a channel's camera (NVR_CFG_MOTION_DETECT): no area marked.
    XmlMap gridMotion()
    {
        XmlMap m = { { "isEnable", "0" }, { "linkage", "0" }, { "sensitivity", "3" },
            { "triggerInterval", "5" }, { "ipcalarmsound", "0" }, { "recordTime", "30" } };
        for (int d = 0; d < TVX_SCHEDULE_DAYS; ++d)
            m["schedule" + n(d)] = kWholeWeek;
        for (int r = 0; r < MOTION_DETECT_GRID_ROWS; ++r)
            m["area" + n(r)] = "0";
        return m;
    }

    // The rectangle record (NVR_CFG_MOTION_DETECT1): the first zone the whole picture.
    XmlMap rectangleMotion()
    {
        XmlMap m = { { "enable", "0" }, { "linkage", "0" }, { "snapInt", "2" }, { "triggerInt", "5" },
            { "ipcalarmsound", "0" }, { "recordTime", "30" } };
        for (int d = 0; d < TVX_SCHEDULE_DAYS; ++d)
            m["schedule" + n(d)] = kWholeWeek;
        for (int i = 0; i < ANBAMOTIONCOUNT; ++i) {
            const bool first = i == 0;
            m["x" + n(i)] = "0";
            m["y" + n(i)] = "0";
            m["width" + n(i)] = first ? "10000" : "0";
            m["height" + n(i)] = first ? "10000" : "0";
            m["sensitivity" + n(i)] = "3";
            m["valid" + n(i)] = first ? "1" : "0";
        }
        return m;
    }

    // Goes through std::to_string because n() takes 32 bits and would cut a 48-bit day mask.
    void putSchedules(XmlMap& m, const int64_t (&schedules)[TVX_SCHEDULE_DAYS])
    {
        for (int d = 0; d < TVX_SCHEDULE_DAYS; ++d)
            m["schedule" + n(d)] = std::to_string(schedules[d]);
    }

    // Short input leaves the remaining fields zero and longer input is cut off. Record must be a
    // plain struct that may be filled byte by byte.
    template <typename Record> Record recordOf(const std::string& input)
    {
        Record r {};
        std::memcpy(&r, input.data(), std::min(sizeof r, input.size()));
        return r;
    }

    // Carries the same keys as the record of a bound channel, so a reader finds each field whether
    // or not a camera is bound.
    XmlMap unboundChannel(int c)
    {
        return { { "chnnl", n(c) }, { "isEnable", "0" }, { "status", "0" }, { "ptcls", "-1" },
            { "httpPort", "0" }, { "mediaPort", "0" }, { "ipAddr", "" }, { "devMac", "" }, { "devName", "" },
            { "userName", "" }, { "vid", "0" }, { "appver", "" }, { "sysver", "" } };
    }

} // namespace

// Decides both how a request is read and how its record is stored: for a code listed here the
// channel comes from the request, for the others map() folds it to 0. The cruise map requests also
// carry a channel but are not listed, so read() and write() check theirs separately.
bool RecorderConfigStore::perChannel(int code)
{
    switch (code) {
    case NVR_CFG_CHANNEL_INFO:
    case NVR_CFG_STREAM_PARAM:
    case NVR_CFG_STREAM_ABILITY:
    case NVR_CFG_MOTION_DETECT:
    case NVR_CFG_MOTION_DETECT1:
    case NVR_CFG_SCHEDULE_RECORD:
    case NVR_CFG_OTHER_ALARM: // keyed by alarm type
    case NVR_CFG_OSD:
    case NVR_CFG_OSD_MASK:
    case NVR_CFG_PTZ_SPEED:
    case NVR_CFG_CRUISE_MAP_LIST:
    case NVR_CFG_PRESET_POINT_LIST:
    case NVR_CFG_IR:
    case NVR_CFG_COLOR:
        return true;
    default:
        return false;
    }
}

// Gives the records their starting values, so that a read before the first write has something to
// answer. The ability flag has to be set before the channel loop, which chooses the stream fields
// by it.
RecorderConfigStore::RecorderConfigStore(const DeviceProfile& profile)
    : m_channels(profile.channelCount)
    , m_disks(int(std::min(profile.disks.size(), DeviceProfile::kMaxDisks)))
    , m_wifiChannel(profile.wifiChannel)
    , m_streamAbilities(profile.streamAbilities)
{
    map(NVR_CFG_AUTO_MAINTENANCE, 0)
        = { { "date", "0" }, { "hour", "3" }, { "minute", "0" }, { "second", "0" } };
    map(NVR_CFG_RECORD_SWITCH, 0) = { { "Enable", "1" } };
    map(NVR_CFG_WIFI_CHANNEL, 0) = { { "enable", "0" }, { "channel", "1" } };
    XmlMap disks = { { "diskRewrite", "1" }, { "previewTime", "0" } };
    for (size_t i = 0; i < DeviceProfile::kMaxDisks; ++i) {
        // A slot without a disk reports status 0, which ends the list.
        const DiskProfile disk
            = i < profile.disks.size() ? profile.disks[i] : DiskProfile { 0, 0, 0, 0, false, false };
        // Disk keys count from 1 while the profile counts from 0: the first disk is stored under
        // "d1Status", "d1Type" and so on.
        const std::string p = "d" + n(int32_t(i + 1));
        disks[p + "Status"] = n(disk.status);
        disks[p + "Type"] = n(disk.type);
        disks[p + "FreeSpace"] = std::to_string(disk.freeSpace);
        disks[p + "TotalSpace"] = std::to_string(disk.totalSpace);
        disks[p + "CanFormat"] = disk.canFormat ? "1" : "0";
        disks[p + "Busy"] = disk.busy ? "1" : "0";
    }
    map(NVR_CFG_DISK_CONFIG, 0) = disks;
    map(NVR_CFG_DEVICE_INFO, 0) = { { "productType", profile.modelName }, { "devName", profile.name },
        { "firmwareVersion", profile.firmware }, { "hardwareVersion", "V1.0" } };
    map(NVR_CFG_P2P_INFO, 0)
        = { { "isEnable", "1" }, { "uid", profile.serial }, { "Port", "32100" }, { "type", "0" } };
    // The clock fields (year .. sec) are filled when the record is read. Weekdays: 1
    // Monday .. 7 Sunday.
    map(NVR_CFG_SYSTEM_TIME, 0) = { { "timeSource", "0" }, { "ntpServer", "127.0.0.1" }, { "timeZone", "0" },
        { "dateFormat", "0" }, { "timeFormat", "1" }, { "isDst", "0" }, { "dst", "60" }, { "smon", "3" },
        { "sweek", "7" }, { "swhich", "5" }, { "shour", "2" }, { "emon", "10" }, { "eweek", "7" },
        { "ewhich", "5" }, { "ehour", "3" }, { "syncIPCTime", "1" } };
    map(NVR_CFG_NETWORK, 0) = { { "isDHCP", "0" }, { "isUPNP", "1" }, { "httpPort", n(profile.port) },
        { "httpsPort", "443" }, { "ip", profile.address }, { "gate", "127.0.0.1" }, { "mask", "255.0.0.0" },
        { "dns1", "127.0.0.1" }, { "dns2", "127.0.0.1" } };
    map(NVR_CFG_SMTP, 0) = { { "isEnable", "0" }, { "server", "" }, { "port", "25" }, { "isNeedAuthen", "0" },
        { "username", "" }, { "password", "" }, { "sender", "" }, { "reciever1", "" }, { "reciever2", "" },
        { "reciever3", "" }, { "reciever4", "" }, { "isEnableSSL", "0" } };
    map(NVR_CFG_SMTP_TEST, 0) = { { "testResult", "0" } };
    map(NVR_CFG_FTP, 0)
        = { { "ftpAddr", "" }, { "ftpPort", "21" }, { "ftpuser", "" }, { "ftppwd", "" }, { "ftpMode", "0" } };
    map(NVR_CFG_FTP_TEST, 0) = { { "testResult", "0" } };
    map(NVR_CFG_DDNS, 0) = { { "isEnable", "0" }, { "hostName", "" }, { "userName", "" }, { "passWord", "" },
        { "server", "0" }, { "factoryddns", profile.factoryDdnsDomain() } };
    map(NVR_CFG_AUTO_ADD_IPC, 0) = { { "isEnabledAdd", "0" } };
    map(NVR_CFG_EXPORT_CONFIG, 0) = { { "fileName", "config.bin" } };
    // Records are keyed by the index the profile gives a channel, not by its position in the list.
    for (const ChannelProfile& ch : profile.channels) {
        const int c = ch.index;
        map(NVR_CFG_CHANNEL_INFO, c) = { { "chnnl", n(c) }, { "isEnable", ch.enabled ? "1" : "0" },
            { "status", ch.connected ? "1" : "0" }, { "ptcls", ch.enabled ? "1" : "-1" },
            { "httpPort", "80" }, { "mediaPort", "554" }, { "ipAddr", ch.cameraAddress },
            { "devMac", ch.enabled ? "0012" + n(c) : "" }, { "devName", ch.name }, { "userName", "admin" },
            { "vid", ch.enabled ? "1" : "0" }, { "appver", "V2.0.0" }, { "sysver", "V1.0.0" } };
        XmlMap mainStream = { { "resWidth", "1280" }, { "resHeight", "720" }, { "bitRate", "2097152" },
            { "frameRate", "25" }, { "gop", "50" }, { "isVbr", "1" } };
        XmlMap subStream = { { "resWidth", "640" }, { "resHeight", "360" }, { "bitRate", "524288" },
            { "frameRate", "15" }, { "gop", "50" }, { "isVbr", "0" } };
        // A recorder without the ability answer lists its resolutions inside the stream record
        // instead, so a client finds them in one place or the other.
        if (!m_streamAbilities) {
            addPairs(mainStream, kMainPairs);
            addPairs(subStream, kSubPairs);
        }
        // Stream records use the stream key where others use the channel: channel 3 has its main
        // stream under 6 and its sub stream under 7.
        map(NVR_CFG_STREAM_PARAM, streamKey(c, NET_STREAM_MAIN)) = mainStream;
        map(NVR_CFG_STREAM_PARAM, streamKey(c, NET_STREAM_SUB)) = subStream;
        // Remembered for fitsCamera(). Both motion records are created for the channel whatever
        // its model, and the model decides which of them may be read or written.
        m_channelModels[c] = ch.capabilities.model;
        map(NVR_CFG_MOTION_DETECT, c) = gridMotion();
        map(NVR_CFG_MOTION_DETECT1, c) = rectangleMotion();
        XmlMap schedule = { { "isEnable", "1" } };
        for (int d = 0; d < 7; ++d)
            schedule["schedule" + n(d)] = "281474976710655";
        map(NVR_CFG_SCHEDULE_RECORD, c) = schedule;
        map(NVR_CFG_OSD, c)
            = { { "name", ch.name }, { "isEnableChName", "1" }, { "isEnableTimeDisplay", "1" } };
        XmlMap mask = { { "isEnableOsdMask", "0" } };
        for (int i = 0; i < 4; ++i) {
            mask["x1_" + n(i)] = "0";
            mask["y1_" + n(i)] = "0";
            mask["x2_" + n(i)] = "0";
            mask["y2_" + n(i)] = "0";
        }
        map(NVR_CFG_OSD_MASK, c) = mask;
        map(NVR_CFG_PTZ_SPEED, c) = { { "ptzSpeed", "2" } };
        map(NVR_CFG_IR, c) = { { "isEnable", "1" }, { "mode", "0" } };
        map(NVR_CFG_COLOR, c) = { { "hue", "50" }, { "contrast", "50" }, { "brightness", "50" },
            { "saturation", "50" }, { "sharpness", "50" } };
    }
    // These records belong to alarm types, not channels, so their number does not depend on the
    // channel count. Both bounds are included.
    for (int type = kFirstAlarmType; type <= kLastAlarmType; ++type)
        map(NVR_CFG_OTHER_ALARM, type) = { { "buzzer", "0" } };
}

// Matters for the two motion codes alone; other codes fit any channel. A camera of model 4500
// takes NVR_CFG_MOTION_DETECT1 and is refused NVR_CFG_MOTION_DETECT, while model 3000 is the other
// way round. An unknown channel counts as model 0 and is refused both.
bool RecorderConfigStore::fitsCamera(int code, int channel) const
{
    if (code != NVR_CFG_MOTION_DETECT && code != NVR_CFG_MOTION_DETECT1)
        return true;
    const auto it = m_channelModels.find(channel);
    const int model = it == m_channelModels.end() ? 0 : it->second;
    // Cameras of models 4001..6000 keep rectangles, the others the grid; no camera, neither.
    const bool rectangle = model >= 4001 && model <= 6000;
    return model > 0 && rectangle == (code == NVR_CFG_MOTION_DETECT1);
}

// For NVR_CFG_OTHER_ALARM the `channel` is an alarm type with inclusive bounds. For the other
// per-channel codes it is an index below m_channels, which read() relies on before it indexes the
// PtzState list.
bool RecorderConfigStore::inRange(int code, int channel) const
{
    if (!perChannel(code))
        return true;
    if (code == NVR_CFG_OTHER_ALARM)
        return channel >= kFirstAlarmType && channel <= kLastAlarmType;
    return channel >= 0 && channel < m_channels;
}

// Numbers come from the copied struct, but texts are read from the raw input through textAt(),
// which copes with a field that is full and has no terminator. Returns 0, or -1 when refused.
int RecorderConfigStore::bindCamera(const std::string& input)
{
    NvrChannelEntry e {};
    std::memcpy(&e, input.data(), std::min(sizeof e, input.size()));
    const std::string name = textAt(input, offsetof(NvrChannelEntry, devName), sizeof e.devName);
    const std::string address = textAt(input, offsetof(NvrChannelEntry, url), sizeof e.url);
    // Checked before map() is called, since map() would create a record for a channel that does
    // not exist. A refused request leaves the old binding as it was.
    if (e.ch < 0 || e.ch >= m_channels || name.empty() || address.empty())
        return -1;
    XmlMap& m = map(NVR_CFG_CHANNEL_INFO, e.ch);
    m["isEnable"] = "1";
    m["status"] = "1";
    m["ptcls"] = n(e.protocol);
    m["httpPort"] = std::to_string(e.webPort);
    m["mediaPort"] = std::to_string(e.mediaPort);
    m["ipAddr"] = address;
    m["devMac"] = textAt(input, offsetof(NvrChannelEntry, devMac), sizeof e.devMac);
    m["devName"] = name;
    m["userName"] = textAt(input, offsetof(NvrChannelEntry, username), sizeof e.username);
    // Kept for the camera's login, never answered.
    m_cameraPasswords[e.ch] = textAt(input, offsetof(NvrChannelEntry, password), sizeof e.password);
    return 0;
}

// Replaces the whole record, so nothing of the old camera remains in it, and drops the kept
// password with it. Unbinding a channel without a camera succeeds as well.
int RecorderConfigStore::unbindCamera(int channel)
{
    if (channel < 0 || channel >= m_channels)
        return -1;
    map(NVR_CFG_CHANNEL_INFO, channel) = unboundChannel(channel);
    m_cameraPasswords.erase(channel);
    return 0;
}

// Returns an empty string for a channel with no password kept; looking it up adds no entry.
std::string RecorderConfigStore::cameraPassword(int channel) const
{
    const auto it = m_cameraPasswords.find(channel);
    return it == m_cameraPasswords.end() ? std::string() : it->second;
}

// `disk` counts from 0 and the keys from 1: for disk 1 the loop checks d1Status and d2Status, and
// then d2 is formatted.
bool RecorderConfigStore::format(int disk)
{
    // m_disks counts the disks of the profile, so the empty slots after them are refused here.
    if (disk < 0 || disk >= m_disks)
        return false;
    XmlMap& m = map(NVR_CFG_DISK_CONFIG, 0);
    // The list ends at the first disk of status 0: no disk from there on is listed.
    for (int d = 1; d <= disk + 1; ++d) {
        if (m["d" + n(d) + "Status"] == "0")
            return false;
    }
    const std::string p = "d" + n(disk + 1);
    // A disk that cannot be formatted or is busy is refused before anything changes.
    if (m[p + "CanFormat"] != "1" || m[p + "Busy"] == "1")
        return false;
    // Formatting takes effect at once: the next read shows the disk with status 1 and all of its
    // space free.
    m[p + "Status"] = "1";
    m[p + "FreeSpace"] = m[p + "TotalSpace"];
    return true;
}

// Gives the channel a request names, or nothing for a record kept once per recorder. `write`
// matters because NVR_CFG_PTZ_SPEED puts its channel second when written and first when read. The
// number is not range-checked here.
std::optional<int> RecorderConfigStore::channelOf(int code, bool write, const std::string& input)
{
    if (!perChannel(code))
        return std::nullopt;
    return write ? channelOfWrite(code, input) : intAt(input, 0);
}

// Creates an empty record if there is none, so requests from outside have to pass inRange() first.
// For NVR_CFG_STREAM_PARAM the second argument must be a stream key, not a channel.
XmlMap& RecorderConfigStore::map(int code, int channel)
{
    return m_maps[{ code, perChannel(code) ? channel : 0 }];
}

// Writes the same keys as a NVR_CFG_NETWORK request does, so the next read of that record reports
// the new address and port.
void RecorderConfigStore::setNetworkPlace(const std::string& address, uint16_t webPort)
{
    XmlMap& m = map(NVR_CFG_NETWORK, 0);
    m["ip"] = address;
    m["httpPort"] = n(webPort);
}

// Stores the text without checking the code, channel or key, and creates what is missing. Stream
// settings go through setStreamValue(), which works out their key.
void RecorderConfigStore::setValue(int code, int channel, const std::string& key, const std::string& value)
{
    map(code, channel)[key] = value;
}

// Channel 1 with the sub stream, for example, ends up under key 3.
void RecorderConfigStore::setStreamValue(
    int channel, int stream, const std::string& key, const std::string& value)
{
    setValue(NVR_CFG_STREAM_PARAM, streamKey(channel, stream), key, value);
}

std::string RecorderConfigStore::streamValue(int channel, int stream, const std::string& key) const
{
    return value(NVR_CFG_STREAM_PARAM, streamKey(channel, stream), key);
}

// Makes later requests for one stream fail with `result`, separately for reads and writes. A
// result of 0 removes the entry, after which the stored values are answered or updated again.
void RecorderConfigStore::setStreamResult(int channel, int stream, bool write, int result)
{
    if (result == 0)
        m_streamResults.erase({ streamKey(channel, stream), write });
    else
        m_streamResults[{ streamKey(channel, stream), write }] = result;
}

// Searches with find() because map() would add an empty record. The empty string can mean a
// missing record, a missing key or a value that is itself empty.
std::string RecorderConfigStore::value(int code, int channel, const std::string& key) const
{
    const auto it = m_maps.find({ code, perChannel(code) ? channel : 0 });
    if (it == m_maps.end())
        return {};
    const auto v = it->second.find(key);
    return v == it->second.end() ? std::string() : v->second;
}

// Returns false, with `reply` untouched, when the code is unknown or cannot be read. True means
// that an answer was made, and that includes a refusal with result -1. `ptz` needs an entry for
// each channel, as at() throws beyond its end.
bool RecorderConfigStore::read(
    int code, const std::string& input, std::string& reply, const std::vector<PtzState>& ptz)
{
    const auto shape = wire::ConfigShapes::recorder(code);
    if (!shape || !shape->readable)
        return false;
    const int channel = perChannel(code) ? intAt(input, 0) : 0;
    // Has to come before the switch, whose cases use the channel as an index and call map(), which
    // would create records for bad channels. The Wi-Fi record exists in the maps even when the
    // recorder does not offer it, so it is held back here.
    if (!inRange(code, channel) || !fitsCamera(code, channel)
        || (code == NVR_CFG_WIFI_CHANNEL && !m_wifiChannel)) {
        reply = FlatXml::reply(-1, {});
        return true;
    }
    switch (code) {
    case NVR_CFG_LOG_QUERY:
        reply = m_log.answer(input);
        return true;
    case NVR_CFG_STREAM_PARAM: {
        // The second integer of the request selects the stream; a value other than NET_STREAM_SUB
        // means the main one.
        const int stream = streamKey(channel, intAt(input, 4));
        // `false` selects results set for reads; write() looks under `true`.
        const auto refused = m_streamResults.find({ stream, false });
        reply = refused != m_streamResults.end() ? FlatXml::reply(refused->second, {})
                                                 : FlatXml::reply(0, map(code, stream));
        return true;
    }
    case NVR_CFG_SYSTEM_TIME: {
        // The recorder's clock in GMT.
        XmlMap m = map(code, 0);
        // The offset is added to the host's clock at each read, so the recorder's time keeps
        // running after it was set. The fields go into a copy and the stored record stays free of
        // them.
        const auto now = std::time_t(int64_t(std::time(nullptr)) + m_clockOffset);
        std::tm gmt {};
        gmtime_r(&now, &gmt);
        // std::tm counts years from 1900 and months from 0.
        m["year"] = n(gmt.tm_year + 1900);
        m["month"] = n(gmt.tm_mon + 1);
        m["day"] = n(gmt.tm_mday);
        m["hour"] = n(gmt.tm_hour);
        m["min"] = n(gmt.tm_min);
        m["sec"] = n(gmt.tm_sec);
        reply = FlatXml::reply(0, m);
        return true;
    }
    case NVR_CFG_STREAM_ABILITY: {
        // A recorder without the abilities answers nothing.
        const bool main = intAt(input, 4) == NET_STREAM_MAIN;
        // The answer is bare JSON, not XML, and has no result element. A stream value other than
        // NET_STREAM_MAIN gets the sub table.
        reply = !m_streamAbilities ? std::string()
            : main                 ? abilityJson(kMainAbilities, "MS")
                                   : abilityJson(kSubAbilities, "SS");
        return true;
    }
    case NVR_CFG_PRESET_POINT_LIST:
    case NVR_CFG_CRUISE_MAP_LIST: {
        // Both codes are per channel, so inRange() has already checked this index.
        const PtzState& p = ptz.at(size_t(channel));
        XmlMap m;
        if (code == NVR_CFG_PRESET_POINT_LIST) {
            // The four default presets answer pointNum = 4 and point0 to point3.
            m["pointNum"] = n(int32_t(p.presets().size()));
            for (size_t i = 0; i < p.presets().size(); ++i)
                m["point" + n(int32_t(i))] = p.presets()[i];
        } else {
            m["pointNum"] = n(int32_t(p.cruiseMaps().size()));
            for (size_t i = 0; i < p.cruiseMaps().size(); ++i)
                m["point" + n(int32_t(i))] = p.cruiseMaps()[i].name;
        }
        reply = FlatXml::reply(0, m);
        return true;
    }
    case NVR_CFG_CRUISE_MAP_INFO: {
        // This code is not in perChannel(), so the check above did not cover its channel and it is
        // made here, before at().
        const int c = intAt(input, 0);
        if (c < 0 || c >= m_channels) {
            reply = FlatXml::reply(-1, {});
            return true;
        }
        const std::string name = textAt(input, 4, 128);
        XmlMap m;
        // The loop variable hides the method map() inside this block.
        for (const CruiseMap& map : ptz.at(size_t(c)).cruiseMaps()) {
            if (map.name != name)
                continue;
            m["pointNum"] = n(int32_t(map.points.size()));
            for (size_t i = 0; i < map.points.size(); ++i)
                m["point" + n(int32_t(i))] = map.points[i];
        }
        // An unknown name leaves the map empty and answers -1. A map without points still sets
        // pointNum to 0, so it answers 0.
        reply = FlatXml::reply(m.empty() ? -1 : 0, m);
        return true;
    }
    default:
        // Sends the stored record as it stands; a code without one answers just its result.
        reply = FlatXml::reply(0, map(code, channel));
        return true;
    }
}

// Returns false, with `reply` untouched, when the code is unknown or cannot be written; otherwise
// `reply` holds a result and no values. Requests that are refused or act on something other than
// their own record return early, and the switch then handles the remaining codes.
bool RecorderConfigStore::write(int code, const std::string& input, std::string& reply,
    std::vector<PtzState>& ptz, std::vector<DeviceEvent>& events)
{
    const auto shape = wire::ConfigShapes::recorder(code);
    if (!shape || !shape->writable)
        return false;
    // NVR_CFG_PTZ_SPEED sends the speed first, which is why the channel is not simply the first
    // integer here as it is in read().
    const int channel = perChannel(code) ? channelOfWrite(code, input) : 0;
    if (!inRange(code, channel) || !fitsCamera(code, channel)
        || (code == NVR_CFG_WIFI_CHANNEL && !m_wifiChannel)) {
        reply = FlatXml::reply(-1, {});
        return true;
    }
    // Changes the NVR_CFG_DISK_CONFIG record through format(), so it returns before map() would
    // create a record under its own code.
    if (code == NVR_CFG_DISK_FORMAT) {
        reply = FlatXml::reply(format(intAt(input, 0)) ? 0 : -1, {});
        return true;
    }
    const int stream = code == NVR_CFG_STREAM_PARAM ? streamKey(channel, intAt(input, 4)) : 0;
    // A result set for writes of this stream is answered before anything is stored, so the old
    // settings stay readable.
    if (code == NVR_CFG_STREAM_PARAM && m_streamResults.count({ stream, true })) {
        reply = FlatXml::reply(m_streamResults.at({ stream, true }), {});
        return true;
    }
    // Both requests edit the NVR_CFG_CHANNEL_INFO record of the channel they name; the bind and
    // unbind methods check that channel.
    if (code == NVR_CFG_ADD_IPC || code == NVR_CFG_REMOVE_IPC) {
        reply
            = FlatXml::reply(code == NVR_CFG_ADD_IPC ? bindCamera(input) : unbindCamera(intAt(input, 0)), {});
        return true;
    }
    // From here on `m` is the stored record itself, and each assignment in the cases below is
    // visible to the next read.
    XmlMap& m = map(code, code == NVR_CFG_STREAM_PARAM ? stream : channel);
    switch (code) {
    case NVR_CFG_CRUISE_MAP_INFO:
    case NVR_CFG_CRUISE_MAP_DELETE: {
        NvrCruiseMapRequest request {};
        std::memcpy(&request, input.data(), std::min(sizeof request, input.size()));
        // Neither cruise code is in perChannel(), so the channel has to be checked here before it
        // indexes `ptz`.
        if (request.channel < 0 || request.channel >= m_channels) {
            reply = FlatXml::reply(-1, {});
            return true;
        }
        // The name may fill its field completely, so the last byte is forced to NUL before it is
        // read as a string.
        request.map.cruiseMapName[sizeof request.map.cruiseMapName - 1] = '\0';
        const std::string name = request.map.cruiseMapName;
        auto& maps = ptz.at(size_t(request.channel)).cruiseMaps();
        auto it = std::find_if(maps.begin(), maps.end(), [&](const CruiseMap& m) { return m.name == name; });
        int result = 0;
        bool changed = true;
        if (code == NVR_CFG_CRUISE_MAP_DELETE) {
            // A name the channel does not have is gone already: 0 (a save's removal of a
            // new map needs it), and nothing changed to announce.
            changed = it != maps.end();
            if (changed)
                maps.erase(it);
        } else {
            // The new map starts with linger times of 0 and builtIn false. Replacing an existing
            // map assigns these too, so its earlier linger times are lost.
            CruiseMap map { name, {} };
            // Empty slots are skipped and the points close up: "a", "", "b" is stored as two
            // points.
            for (auto& point : request.map.pointName) {
                point[sizeof point - 1] = '\0';
                if (point[0])
                    map.points.emplace_back(point);
            }
            // The limit applies to new names alone; a map that exists can still be replaced when
            // the list is full.
            if (name.empty() || (it == maps.end() && maps.size() >= PtzState::kMaxCruiseMaps))
                result = -1;
            else if (it != maps.end())
                *it = map;
            else
                maps.push_back(map);
        }
        // The event carries the names of all the channel's maps after the change, up to the limit
        // of cruiseChange(), not just the one that was touched.
        if (result == 0 && changed) {
            const CruiseMapChange c = ptz.at(size_t(request.channel)).cruiseChange();
            NvrCruiseChange change {};
            change.channel = request.channel;
            change.count = uint8_t(c.count);
            // Copies the name table as a block, which needs both structs to lay it out alike.
            std::memcpy(change.mapName, c.mapName, sizeof change.mapName);
            events.push_back(eventOf(NVR_EVENT_CRUISE, change));
        }
        reply = FlatXml::reply(result, {});
        return true;
    }
    case NVR_CFG_SMTP: {
        SMTPConfig c {};
        std::memcpy(&c, input.data(), std::min(sizeof c, input.size()));
        m["server"] = textAt(input, offsetof(SMTPConfig, server), sizeof c.server);
        m["port"] = n(c.port);
        m["isNeedAuthen"] = n(c.isNeedAuth);
        m["isEnableSSL"] = n(c.tls);
        m["isEnable"] = n(c.isEnable);
        m["username"] = textAt(input, offsetof(SMTPConfig, user), sizeof c.user);
        m["password"] = textAt(input, offsetof(SMTPConfig, password), sizeof c.password);
        m["sender"] = textAt(input, offsetof(SMTPConfig, sender), sizeof c.sender);
        // The receivers travel joined by ","; the reply lists them one by one. "#" marks
        // an empty slot.
        const std::string all = textAt(input, offsetof(SMTPConfig, reciever), sizeof c.reciever);
        // `start` is moved one past the end once the last name is taken, so later slots come out
        // empty. "a,#,b" fills reciever1 with a and reciever3 with b, and leaves 2 and 4 empty.
        // Names after the fourth are ignored.
        size_t start = 0;
        for (int i = 1; i <= 4; ++i) {
            const size_t comma = all.find(',', start);
            std::string receiver = start > all.size() ? std::string() : all.substr(start, comma - start);
            m["reciever" + n(i)] = receiver == "#" ? std::string() : receiver;
            start = comma == std::string::npos ? all.size() + 1 : comma + 1;
        }
        break;
    }
    case NVR_CFG_FTP: {
        FtpConfig c {};
        std::memcpy(&c, input.data(), std::min(sizeof c, input.size()));
        m["ftpAddr"] = textAt(input, offsetof(FtpConfig, ftpAddr), sizeof c.ftpAddr);
        m["ftpPort"] = std::to_string(c.ftpPort);
        m["ftpMode"] = n(c.mode);
        m["ftpuser"] = textAt(input, offsetof(FtpConfig, userName), sizeof c.userName);
        m["ftppwd"] = textAt(input, offsetof(FtpConfig, password), sizeof c.password);
        break;
    }
    case NVR_CFG_DDNS: {
        DDNSConfig c {};
        std::memcpy(&c, input.data(), std::min(sizeof c, input.size()));
        m["isEnable"] = n(c.isEnable);
        m["hostName"] = textAt(input, offsetof(DDNSConfig, hostName), sizeof c.hostName);
        m["server"] = n(c.ddnsServer);
        m["userName"] = textAt(input, offsetof(DDNSConfig, user), sizeof c.user);
        m["passWord"] = textAt(input, offsetof(DDNSConfig, password), sizeof c.password);
        break;
    }
    case NVR_CFG_NETWORK: {
        NvrNetworkSet c {};
        std::memcpy(&c, input.data(), std::min(sizeof c, input.size()));
        m["isDHCP"] = n(c.ipInfo.isDHCP);
        m["isUPNP"] = n(c.upnp);
        m["httpPort"] = std::to_string(c.portInfo.webPort);
        m["httpsPort"] = std::to_string(c.portInfo.httpsPort);
        // The offsets are those within IpInfo alone, so they hold as long as ipInfo is the first
        // member of NvrNetworkSet.
        m["ip"] = textAt(input, offsetof(IpInfo, ip), sizeof c.ipInfo.ip);
        m["gate"] = textAt(input, offsetof(IpInfo, gate), sizeof c.ipInfo.gate);
        m["mask"] = textAt(input, offsetof(IpInfo, mask), sizeof c.ipInfo.mask);
        m["dns1"] = textAt(input, offsetof(IpInfo, dns1), sizeof c.ipInfo.dns1);
        m["dns2"] = textAt(input, offsetof(IpInfo, dns2), sizeof c.ipInfo.dns2);
        break;
    }
    case NVR_CFG_SYSTEM_TIME: {
        NvrSystemTimeSet c {};
        std::memcpy(&c, input.data(), std::min(sizeof c, input.size()));
        const DevSystemTime& t = c.time.time;
        // A zeroed or short request has month 0 and is refused here, before the clock or the
        // record changes.
        if (t.mon < 1 || t.mon > 12 || t.day < 1 || t.day > 31) {
            reply = FlatXml::reply(-1, {});
            return true;
        }
        // Keeps the distance to the host's clock instead of the time itself: setting a time one
        // hour ahead stores 3600, and read() adds that to the current time.
        m_clockOffset = CameraSystemState::gmtSeconds(t) - int64_t(std::time(nullptr));
        // The recorder reads the source word as its reply gives it: 0 is NTP.
        m["timeSource"] = t.timeSource == 1 ? "0" : "1";
        // The offset is within DevSystemTime, so that struct has to sit at the very start of the
        // request.
        m["ntpServer"] = textAt(input, offsetof(DevSystemTime, ntpServer), sizeof t.ntpServer);
        m["dateFormat"] = n(t.dateFormat);
        m["timeFormat"] = n(t.timeFormat);
        m["timeZone"] = n(t.timeZone);
        m["isDst"] = n(t.isDst);
        m["dst"] = n(t.dst);
        // The start and end of summer time are stored under the short keys the reply uses, with
        // "which" for the week of the month.
        const _SUMMER_TIME_& r = c.time.summerTime;
        m["smon"] = n(r.startMonth);
        m["swhich"] = n(r.startWeek);
        m["sweek"] = n(r.startWeekday);
        m["shour"] = n(r.startHour);
        m["emon"] = n(r.endMonth);
        m["ewhich"] = n(r.endWeek);
        m["eweek"] = n(r.endWeekday);
        m["ehour"] = n(r.endHour);
        m["syncIPCTime"] = n(c.syncIPCTime);
        break;
    }
    case NVR_CFG_STREAM_PARAM: {
        // The resolution pairs in the record are left alone. A frame rate sent as 24 is kept as
        // 25; INT32_MAX is kept unchanged because adding one would overflow.
        NvrVideoParam p {};
        std::memcpy(&p, input.data(), std::min(sizeof p, input.size()));
        m["bitRate"] = n(p.param.bitRate);
        // The rate travels one below the rate the stream runs at.
        m["frameRate"] = n(p.param.frameRate < INT32_MAX ? p.param.frameRate + 1 : p.param.frameRate);
        m["gop"] = n(p.param.GOP);
        m["isVbr"] = n(p.param.isVBR);
        m["resWidth"] = n(p.width);
        m["resHeight"] = n(p.height);
        break;
    }
    // The request is read as four integers, four bytes apart; those missing from a short one
    // become 0.
    case NVR_CFG_AUTO_MAINTENANCE:
        m["date"] = n(intAt(input, 0));
        m["hour"] = n(intAt(input, 4));
        m["minute"] = n(intAt(input, 8));
        m["second"] = n(intAt(input, 12));
        break;
    case NVR_CFG_RECORD_SWITCH:
        m["Enable"] = n(intAt(input, 0));
        break;
    case NVR_CFG_WIFI_CHANNEL:
        m["enable"] = n(intAt(input, 0));
        m["channel"] = n(intAt(input, 4));
        break;
    // The disk slots share this record but cannot be written by a request; format() changes them.
    case NVR_CFG_DISK_CONFIG:
        m["diskRewrite"] = n(intAt(input, 0));
        m["previewTime"] = n(intAt(input, 4));
        break;
    // The name is the one field of this record that a request can change; model and versions stay
    // as the profile gave them.
    case NVR_CFG_DEVICE_INFO:
        m["devName"] = textAt(input, 0, 64);
        break;
    // The first integer was the alarm type, which selected `m`, so the buzzer setting is the
    // second.
    case NVR_CFG_OTHER_ALARM:
        m["buzzer"] = n(intAt(input, 4));
        break;
    case NVR_CFG_PTZ_SPEED:
        m["ptzSpeed"] = n(intAt(input, 0));
        break;
    // The recorder's request wraps the camera's own record and adds the alarm sound and the record
    // time outside it, hence the reads from both `c` and `r`.
    case NVR_CFG_MOTION_DETECT: {
        const auto r = recordOf<NvrMotionDetectConfig>(input);
        const MotionDetectConfig& c = r.config;
        m["isEnable"] = n(c.isEnable);
        m["linkage"] = n(c.linkage);
        m["sensitivity"] = n(c.sensitivity);
        m["triggerInterval"] = n(c.triggerInterval);
        putSchedules(m, c.schedules);
        // One integer holds a whole row of the grid.
        for (int row = 0; row < MOTION_DETECT_GRID_ROWS; ++row)
            m["area" + n(row)] = n(c.areas[row]);
        m["ipcalarmsound"] = n(r.ipcalarmsound);
        m["recordTime"] = n(r.recordTime);
        break;
    }
    // The keys differ from those of the grid record: "enable", "snapInt" and "triggerInt" here,
    // "isEnable" and "triggerInterval" there. The sensitivity is kept for each zone instead of
    // once.
    case NVR_CFG_MOTION_DETECT1: {
        const auto r = recordOf<NvrMotionDetectConfig1>(input);
        const MotionDetectConfig1& c = r.config;
        m["enable"] = n(c.isEnable);
        m["linkage"] = n(c.linkage);
        m["snapInt"] = n(c.snapInterval);
        m["triggerInt"] = n(c.triggerInterval);
        putSchedules(m, c.schedules);
        for (int i = 0; i < ANBAMOTIONCOUNT; ++i) {
            m["x" + n(i)] = n(c.x[i]);
            m["y" + n(i)] = n(c.y[i]);
            m["width" + n(i)] = n(c.width[i]);
            m["height" + n(i)] = n(c.height[i]);
            m["sensitivity" + n(i)] = n(c.sensitivity[i]);
            m["valid" + n(i)] = n(c.valid[i]);
        }
        m["ipcalarmsound"] = n(r.ipcalarmsound);
        m["recordTime"] = n(r.recordTime);
        break;
    }
    case NVR_CFG_SCHEDULE_RECORD: {
        const auto r = recordOf<NvrScheduleRecordSet>(input);
        m["isEnable"] = n(r.config.isEnable);
        putSchedules(m, r.config.schedules);
        break;
    }
    case NVR_CFG_OSD: {
        const auto r = recordOf<NvrOsdSet>(input);
        m["isEnableTimeDisplay"] = n(r.osd.isEnableTimeStamp);
        m["isEnableChName"] = n(r.osd.isEnableDevName);
        // The text comes from the raw input, so its offset is the sum of the place of `osd` in the
        // request and of the name within it.
        m["name"]
            = textAt(input, offsetof(NvrOsdSet, osd) + offsetof(OSDConfigMsg, devName), sizeof r.osd.devName);
        break;
    }
    case NVR_CFG_OSD_MASK: {
        const auto r = recordOf<NvrOsdMaskSet>(input);
        m["isEnableOsdMask"] = n(r.enable);
        // Each area is two corner points, stored under keys that end in its index.
        for (int i = 0; i < TVX_MAX_OSDMASKAREA_COUNT; ++i) {
            m["x1_" + n(i)] = n(r.area.x1[i]);
            m["y1_" + n(i)] = n(r.area.y1[i]);
            m["x2_" + n(i)] = n(r.area.x2[i]);
            m["y2_" + n(i)] = n(r.area.y2[i]);
        }
        break;
    }
    case NVR_CFG_AUTO_ADD_IPC:
        m["isEnabledAdd"] = n(intAt(input, 0));
        break;
    case NVR_CFG_EXPORT_CONFIG:
        // The export is a snapshot of this moment; later writes do not reach it until another
        // export is requested.
        m_export = makeExportFile();
        break;
    case NVR_CFG_IR: {
        // The record and the event are both filled from this struct, so they cannot disagree.
        NvrIRState s { channel, intAt(input, 4), intAt(input, 8) };
        m["mode"] = n(s.mode);
        m["isEnable"] = n(s.enable);
        events.push_back(eventOf(NVR_EVENT_IR, s));
        break;
    }
    case NVR_CFG_COLOR: {
        // {channel, item, hue, contrast, brightness, saturation, sharpness}
        m["hue"] = n(intAt(input, 8));
        m["contrast"] = n(intAt(input, 12));
        m["brightness"] = n(intAt(input, 16));
        m["saturation"] = n(intAt(input, 20));
        m["sharpness"] = n(intAt(input, 24));
        // The event holds one byte for each value while the record keeps the whole integer, so the
        // two agree for values from 0 to 255.
        NvrImageSetting s {};
        s.channel = channel;
        s.hue = uint8_t(intAt(input, 8));
        s.contrast = uint8_t(intAt(input, 12));
        s.brightness = uint8_t(intAt(input, 16));
        s.saturation = uint8_t(intAt(input, 20));
        s.sharpness = uint8_t(intAt(input, 24));
        events.push_back(eventOf(NVR_EVENT_IMAGE_SETTING, s));
        break;
    }
    // A writable code without a case of its own is acknowledged and changes no value.
    default:
        break;
    }
    // Reached by the cases that end in break; those that can refuse have returned with their own
    // reply.
    reply = FlatXml::reply(0, {});
    return true;
}

// After the header comes one block per record: code, channel and number of values, then each name
// and value with its length in front. There is no count of records, so a reader goes on to the end
// of the file. A record holding just Enable = 1 takes 27 bytes: 12 for the block head, 10 for the
// name and 5 for the value.
std::string RecorderConfigStore::makeExportFile() const
{
    std::string file = kExportHeader;
    for (const auto& [key, values] : m_maps) {
        if (!exported(key.first))
            continue;
        putU32(file, uint32_t(key.first));
        putU32(file, uint32_t(key.second));
        putU32(file, uint32_t(values.size()));
        for (const auto& [name, value] : values) {
            putText(file, name);
            putText(file, value);
        }
    }
    return file;
}

// Parses the file into maps of its own and moves them into the store at the end, so a bad file
// changes nothing. A record in the file replaces the stored one whole; records the file does not
// hold stay as they are.
bool RecorderConfigStore::restore(const std::string& file)
{
    const std::string header = kExportHeader;
    if (file.compare(0, header.size(), header) != 0)
        return false;
    std::map<std::pair<int, int>, XmlMap> maps;
    // The loop must end exactly at the end of the file; leftover bytes too few for a block make a
    // take fail and refuse the file.
    for (size_t at = header.size(); at < file.size();) {
        uint32_t code = 0;
        uint32_t channel = 0;
        uint32_t count = 0;
        // A code that an export leaves out, such as NVR_CFG_NETWORK, refuses the whole file, as
        // does a code without a known shape. The channel number is stored as it is read.
        if (!takeU32(file, at, code) || !takeU32(file, at, channel) || !takeU32(file, at, count)
            || !exported(int(code)) || !wire::ConfigShapes::recorder(int(code)))
            return false;
        // Two blocks for the same code and channel are merged, and the later value of a repeated
        // name wins.
        XmlMap& values = maps[{ int(code), int(channel) }];
        // A count larger than the data supports ends at the first failed take, since each pair
        // needs at least the eight bytes of its two lengths.
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            std::string value;
            if (!takeText(file, at, name) || !takeText(file, at, value))
                return false;
            values[name] = value;
        }
    }
    // Taken whole or not at all.
    for (auto& [key, values] : maps)
        m_maps[key] = std::move(values);
    return true;
}

} // namespace kov::devsim
