/*
 * Keeps the settings of one simulated camera and answers reads and writes of its configuration
 * codes. Binary codes have a record in m_records, sized and seeded by the constructor; codes
 * answered as text keep key and value pairs in m_xml, and the PTZ lists stay in the PtzState the
 * caller passes in. refusal and ptzRefusal judge a request without changing the store, and read or
 * write carries it out; write repeats just some of the range checks, so the refusals have to come
 * first. Exports and restores move the binary records alone.
 */
#include "devsim/model/CameraConfigStore.h"

#include "TarvexNetSDK.h"
#include "sdk/src/protocol/ConfigShapes.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace kov::devsim {

namespace {

    constexpr int kXmlReplyCodes[] = { NET_CFG_STATUS_LED, NET_CFG_VOICE_PROMPT, NET_CFG_NAA,
        NET_CFG_ONVIF_ANONYMOUS, NET_CFG_PC_ALARM_FLAGS_XML, NET_CFG_RECORD_STREAM, NET_CFG_AUTO_FOCUS,
        NET_CFG_DST, NET_CFG_ONVIF_AGENT_STATE };

    // Byte layouts of the PTZ list records.
    constexpr size_t kPresetListCountOffset = 4;
    constexpr size_t kPresetListNamesOffset = 8;
    constexpr size_t kListNameWidth = 128;
    constexpr size_t kCruiseListNamesOffset = 4;
    // The map's own name fills the first 128 bytes; point i follows at 128 + 128 * i.
    constexpr size_t kCruiseInfoPointsOffset = 128;
    constexpr size_t kLingerTimesOffset = 128;
    // The cruise settings a camera accepts.
    constexpr int kCruiseTimeItems = 6;
    constexpr uint32_t kMaxCruiseMinutes = 10080;
    constexpr int kMaxCruiseLoops = 100;
    constexpr int kStartUpModes = 4;
    constexpr int kStreamConfigs = 4;
    constexpr int kGopMin = 10;
    constexpr int kGopMax = 100;
    constexpr int kSlowestPtzSpeed = 4;
    // The alarm settings a camera accepts: snapshot interval (seconds), trigger interval
    // code (5..15 seconds), pre-record seconds; and what it starts with.
    constexpr int kSnapIntervalMin = 1;
    constexpr int kSnapIntervalMax = 5;
    constexpr int kTriggerCodeMax = 10;
    constexpr int kPreRecordMin = 1;
    constexpr int kPreRecordMax = 5;
    constexpr int32_t kDefaultSensitivity = 3;
    constexpr int32_t kDefaultAlarmRecordSeconds = 30;
    constexpr int64_t kWholeDay = (int64_t(1) << 48) - 1; // every half hour armed
    constexpr int32_t kWholeGridRow = 0x3ff;
    constexpr int32_t kWholePicture = 10000;

    // The four stored configurations of each stream a camera starts with, at resolution
    // codes and frame rates every demo model offers: resolution code, bits per second,
    // frames per second.
    struct StreamDefault {
        int resolution;
        int bitRate;
        int frameRate;
    };
    constexpr StreamDefault kMainStreamDefaults[kStreamConfigs]
        = { { 0, 2097152, 25 }, { 0, 1048576, 20 }, { 3, 1048576, 15 }, { 1, 524288, 10 } };
    constexpr StreamDefault kSubStreamDefaults[kStreamConfigs]
        = { { 3, 524288, 15 }, { 3, 262144, 15 }, { 1, 262144, 10 }, { 2, 131072, 10 } };

    bool inRange(int value, int low, int high) { return value >= low && value <= high; }
    constexpr int32_t kIrCutModes = 3;

    bool isXmlCode(int code)
    {
        return std::find(std::begin(kXmlReplyCodes), std::end(kXmlReplyCodes), code)
            != std::end(kXmlReplyCodes);
    }

    // Writes nothing when the field would run past the blob. The field is cleared first, so a
    // shorter text leaves no tail of an older one, and a field of 128 bytes takes at most 127 of
    // text to keep a closing zero.
    void putText(std::string& blob, size_t offset, size_t width, const std::string& text)
    {
        if (offset + width > blob.size())
            return;
        std::memset(blob.data() + offset, 0, width);
        std::memcpy(blob.data() + offset, text.data(), std::min(width - 1, text.size()));
    }

    // A field cut off by the end of the blob gives the bytes that are there, and one that starts
    // past it gives an empty string, so a short slot reads as a missing name rather than failing.
    std::string getText(const std::string& blob, size_t offset, size_t width)
    {
        if (offset >= blob.size())
            return {};
        const size_t n = std::min(width, blob.size() - offset);
        return std::string(blob.data() + offset, strnlen(blob.data() + offset, n));
    }

    // Gives 0 when the four bytes do not fit in the blob, so callers cannot tell a short slot from
    // a written 0. The bytes are taken in host order, as the records are plain structs copied in
    // memory.
    int32_t readInt(const std::string& blob, size_t offset = 0)
    {
        int32_t v = 0;
        if (blob.size() >= offset + sizeof v)
            std::memcpy(&v, blob.data() + offset, sizeof v);
        return v;
    }

    void putInt(std::string& blob, size_t offset, int32_t v)
    {
        if (blob.size() >= offset + sizeof v)
            std::memcpy(blob.data() + offset, &v, sizeof v);
    }

    // A text reply into a buffer slot, cut to leave room for the terminator.
    std::string textInto(const std::string& text, size_t width)
    {
        std::string blob(width, '\0');
        if (width > 0)
            std::memcpy(blob.data(), text.data(), std::min(width - 1, text.size()));
        return blob;
    }

} // namespace

// The zero fill comes first and sizes the records; the rest of the constructor lays the profile's
// values and fixed defaults over it. Values put straight into a record's bytes, such as the ports,
// count on that size, while storeAs grows the record when it has to.
CameraConfigStore::CameraConfigStore(const DeviceProfile& profile)
    : m_model(profile.capabilities.model)
    , m_wifi(profile.capabilities.wifiType != 0)
    , m_accessPoints(defaultWifiAccessPoints())
{
    // Every binary code starts zero-filled at its documented size.
    for (int code : wire::ConfigShapes::cameraCodes()) {
        const auto shape = wire::ConfigShapes::camera(code);
        // A code that can be read takes its size from the read shape, a write-only one from the
        // write shape; codes without a fixed first slot get no record here.
        const auto& slots = shape->readable ? shape->readSlots : shape->writeSlots;
        if (!slots.empty() && slots[0].kind == wire::SlotKind::Fixed)
            m_records[code].assign(slots[0].size, 0);
    }
    const Capabilities& c = profile.capabilities;
    ProductAllInfo product {};
    product.model = c.model;
    // The struct starts zeroed and the copy stops one byte short of the field, so a long model
    // name is cut but still ends in a zero. The other strncpy calls below work the same way.
    std::strncpy(product.modelName, profile.modelName.c_str(), sizeof product.modelName - 1);
    product.sensorType = c.sensorType;
    product.wifiType = c.wifiType;
    product.features[3] = PRODUCT_FEATURE_TIMING_REBOOT;
    product.sdFlag = c.sd;
    product.outdoorFlag = c.outdoor;
    product.ptFlag = c.panTilt;
    product.zoomFlag = c.zoom;
    product.rs485Flag = c.rs485;
    product.ioAlarmFlag = c.ioAlarm;
    product.onvifFlag = c.onvif;
    product.p2pFlag = c.p2p;
    product.wpsFlag = c.wps;
    product.audioFlag = c.audio;
    product.talkFlag = c.talk;
    product.lensFlags[1] = c.focus ? PRODUCT_LENS_FOCUS : 0;
    std::strncpy(product.firmwareVersion, profile.firmware.c_str(), sizeof product.firmwareVersion - 1);
    product.extFlags[PRODUCT_EXT_STATUS_LED_INDEX] = c.statusLed;
    storeAs(NET_CFG_PRODUCT_ALL_INFO, product);
    // The encoder's record: the sensor, and the encoder's own model number.
    m_records[NET_CFG_STREAM_INFO].assign(sizeof(StreamInfo), 0);
    storeAs(NET_CFG_STREAM_INFO,
        StreamInfo { c.sensorType, c.streamInfoModel >= 0 ? c.streamInfoModel : c.model });

    std::string name(128, '\0');
    putText(name, 0, 128, profile.name);
    m_records[NET_CFG_DEVICE_NAME].assign(name.begin(), name.end());
    storeAs(NET_CFG_IMAGE_PARAM, ImageParam { 50, 50, 50, 50, 50 });
    storeAs(NET_CFG_IRCUT_STATE, IRCutState { 0, 0 });
    storeAs(NET_CFG_POWER_FREQUENCY, PowerFrequency { 0 });
    storeAs(NET_CFG_PTZ_SPEED, int32_t(2));
    storeAs(NET_CFG_CRUISE_LOOP_COUNT, int32_t(1));
    storeAs(NET_CFG_P2P_PORT, int32_t(32100));
    storeAs(NET_CFG_UPNP, int32_t(1));
    // The port record: web, https, media, ONVIF and RTSP ports.
    const uint32_t ports[5] = { profile.port, 443, profile.mediaPort, 8080, 554 };
    // Five 32-bit words make 20 bytes; the record has to be at least that long already, since this
    // copy does not resize it.
    std::memcpy(m_records[NET_CFG_PORT_INFO].data(), ports, sizeof ports);
    std::string p2p(32, '\0');
    putText(p2p, 0, 32, profile.serial);
    m_records[NET_CFG_P2P_INFO].assign(p2p.begin(), p2p.end());
    DevInfo devInfo {};
    std::strncpy(devInfo.productName, profile.modelName.c_str(), sizeof devInfo.productName - 1);
    std::strncpy(devInfo.serialNo, profile.serial.c_str(), sizeof devInfo.serialNo - 1);
    std::strncpy(devInfo.devName, profile.name.c_str(), sizeof devInfo.devName - 1);
    std::strncpy(devInfo.mac, profile.mac.c_str(), sizeof devInfo.mac - 1);
    std::strncpy(devInfo.firmwareVer, profile.firmware.c_str(), sizeof devInfo.firmwareVer - 1);
    std::strncpy(devInfo.hardwareVer, "V1.0", sizeof devInfo.hardwareVer - 1);
    storeAs(NET_CFG_DEV_INFO, devInfo);
    IpInfo ip {};
    std::strncpy(ip.ip, profile.address.c_str(), sizeof ip.ip - 1);
    std::strncpy(ip.gate, "127.0.0.1", sizeof ip.gate - 1);
    std::strncpy(ip.mask, "255.0.0.0", sizeof ip.mask - 1);
    std::strncpy(ip.dns1, "127.0.0.1", sizeof ip.dns1 - 1);
    std::strncpy(ip.dns2, "127.0.0.1", sizeof ip.dns2 - 1);
    storeAs(NET_CFG_IP_INFO, ip);
    DDNSConfig ddns {};
    std::strncpy(ddns.factoryDDNS, profile.factoryDdnsDomain().c_str(), sizeof ddns.factoryDDNS - 1);
    storeAs(NET_CFG_DDNS, ddns);
    DevSystemTime time {};
    time.timeFormat = 1;
    time.year = -1; // the clock is read when the record is
    storeAs(NET_CFG_SYSTEM_TIME, time);
    std::string exportName(NET_CFG_XML_LEN, '\0');
    putText(exportName, 0, NET_CFG_XML_LEN, "config.bin");
    m_records[NET_CFG_EXPORT_CONFIG].assign(exportName.begin(), exportName.end());
    // A camera with a card records to it; one without records nowhere.
    RecordPath path {};
    path.path = profile.capabilities.sd ? RECORD_PATH_SD : RECORD_PATH_NONE;
    storeAs(NET_CFG_RECORD_PATH, path);

    // The alarms: motion (grid and rectangle record), sound and alarm recording armed all
    // week over the whole picture, detection off; the time stamp and the name shown.
    MotionDetectConfig grid {};
    grid.snapInterval = kSnapIntervalMin;
    grid.sensitivity = kDefaultSensitivity;
    std::fill(std::begin(grid.schedules), std::end(grid.schedules), kWholeDay);
    std::fill(std::begin(grid.areas), std::end(grid.areas), kWholeGridRow);
    storeAs(NET_CFG_MOTION_DETECT, grid);
    MotionDetectConfig1 zones {};
    zones.snapInterval = kSnapIntervalMin;
    std::fill(std::begin(zones.schedules), std::end(zones.schedules), kWholeDay);
    zones.width[0] = kWholePicture;
    zones.height[0] = kWholePicture;
    zones.valid[0] = 1;
    std::fill(std::begin(zones.sensitivity), std::end(zones.sensitivity), kDefaultSensitivity);
    storeAs(NET_CFG_MOTION_DETECT1, zones);
    tagAudioAlarmSetting sound {};
    sound.audioAlarmSensitivity = kDefaultSensitivity;
    sound.snapInterval = kSnapIntervalMin;
    std::fill(std::begin(sound.schedule), std::end(sound.schedule), kWholeDay);
    storeAs(NET_CFG_AUDIO_ALARM, sound);
    storeAs(NET_CFG_ALARM_RECORD, AlarmRecordConfig { 0, kPreRecordMin, kDefaultAlarmRecordSeconds });
    const int32_t osd[NET_CFG_OSD_VALUE_COUNT] = { 1, 1, 0, 0, 0 };
    std::memcpy(m_records[NET_CFG_OSD].data(), osd, std::min(sizeof osd, m_records[NET_CFG_OSD].size()));

    m_xml[NET_CFG_STATUS_LED] = { { "isEnable", "1" } };
    m_xml[NET_CFG_VOICE_PROMPT] = { { "isEnable", "1" } };
    m_xml[NET_CFG_NAA] = { { "enable", "0" } };
    m_xml[NET_CFG_ONVIF_ANONYMOUS] = { { "isEnable", "0" } };
    m_xml[NET_CFG_PC_ALARM_FLAGS_XML] = { { "isEnablePCAudioAlarm", "0" } };
    m_xml[NET_CFG_RECORD_STREAM] = { { "chn", "0" } };
    m_xml[NET_CFG_AUTO_FOCUS] = { { "switch", "0" } };
    m_xml[NET_CFG_DST] = { { "isDst", "0" } };
    m_xml[NET_CFG_ONVIF_AGENT_STATE] = { { "OnvifAgentStat", "disable" } };
    // The index of a configuration is part of its key: the fourth of the sub stream is stored as
    // resolution3 = 2, bitRate3 = 131072 and frameRate3 = 10. write builds the same keys, so both
    // places must change together.
    for (int code : { NET_CFG_MAIN_STREAM_PARAM, NET_CFG_SUB_STREAM_PARAM }) {
        const bool main = code == NET_CFG_MAIN_STREAM_PARAM;
        XmlMap& m = m_xml[code];
        for (int i = 0; i < kStreamConfigs; ++i) {
            const std::string n = std::to_string(i);
            const StreamDefault& d = main ? kMainStreamDefaults[i] : kSubStreamDefaults[i];
            m["resolution" + n] = std::to_string(d.resolution);
            m["bitRate" + n] = std::to_string(d.bitRate);
            m["frameRate" + n] = std::to_string(d.frameRate);
            m["GOP" + n] = "50";
            m["isVBR" + n] = "1";
            m["lbrRatio" + n] = "0";
        }
    }
}

// Starts from a zeroed T and copies as many bytes as both sides have, so a missing or short record
// gives zeros for the rest. T must be a plain struct, as its bytes are copied over.
template <typename T> T CameraConfigStore::recordAs(int code) const
{
    T value {};
    const auto it = m_records.find(code);
    if (it != m_records.end())
        std::memcpy(&value, it->second.data(), std::min(sizeof value, it->second.size()));
    return value;
}

// Grows a record that is too short for the struct but does not shrink a longer one: with a record
// of 40 bytes and a struct of 32, the last 8 keep what they held.
template <typename T> void CameraConfigStore::storeAs(int code, const T& value)
{
    auto& r = m_records[code];
    r.resize(std::max(r.size(), sizeof value));
    std::memcpy(r.data(), &value, sizeof value);
}

// Both records are read, changed in one field and stored again, so the gateway, mask, DNS and the
// other ports keep their values.
void CameraConfigStore::setNetworkPlace(const std::string& address, uint16_t webPort)
{
    IpInfo ip = recordAs<IpInfo>(NET_CFG_IP_INFO);
    std::memset(ip.ip, 0, sizeof ip.ip);
    std::strncpy(ip.ip, address.c_str(), sizeof ip.ip - 1);
    storeAs(NET_CFG_IP_INFO, ip);
    PortInfo ports = recordAs<PortInfo>(NET_CFG_PORT_INFO);
    ports.webPort = webPort;
    storeAs(NET_CFG_PORT_INFO, ports);
}

// The PC alarm word is kept as decimal text in m_xml and not as a record, which keeps its binary
// and XML codes in step. Other codes take the bytes as they are, whatever their length; the
// general copy in read later pads or cuts them to the slot.
void CameraConfigStore::setRecord(int code, const std::vector<uint8_t>& bytes)
{
    if (code == NET_CFG_PC_ALARM_FLAGS) {
        int32_t word = 0;
        std::memcpy(&word, bytes.data(), std::min(sizeof word, bytes.size()));
        setXmlValue(NET_CFG_PC_ALARM_FLAGS_XML, "isEnablePCAudioAlarm", std::to_string(word));
        return;
    }
    m_records[code] = bytes;
}

// Gives the stored bytes without what read adds: a system time that has not been set still has
// year -1 here. An unknown code gives an empty vector.
std::vector<uint8_t> CameraConfigStore::record(int code) const
{
    if (code == NET_CFG_PC_ALARM_FLAGS) {
        const int32_t word = pcAlarmFlags();
        const auto* p = reinterpret_cast<const uint8_t*>(&word);
        return std::vector<uint8_t>(p, p + sizeof word);
    }
    const auto it = m_records.find(code);
    return it == m_records.end() ? std::vector<uint8_t> {} : it->second;
}

void CameraConfigStore::setXmlValue(int code, const std::string& key, const std::string& value)
{
    m_xml[code][key] = value;
}

// Starts with an echo of the request and then overwrites what the code answers. Special replies
// leave early; codes without one reach the copy at the end. Some reads also change the store: a
// Wi-Fi scan takes a new snapshot, a server test keeps the record it was given, and the export
// name makes the file. False means that the code is unknown or not readable, or that the special
// reply could not be made.
bool CameraConfigStore::read(
    int code, const std::vector<std::string>& slots, std::vector<std::string>& answer, PtzState& ptz)
{
    const auto shape = wire::ConfigShapes::camera(code);
    if (!shape || !shape->readable)
        return false;
    // By default every slot comes back as it went, the first one with the record.
    answer = slots;
    if (code == NET_CFG_WIFI || code == NET_CFG_WIFI_SCAN || code == NET_CFG_WIFI_LIST)
        return readWifi(code, answer);
    if (answer.empty())
        return true;
    std::string& first = answer[0];
    if (code == NET_CFG_PC_ALARM_FLAGS) {
        // One flag word behind codes 81 and 108.
        first.assign(first.size(), '\0');
        putInt(first, 0, pcAlarmFlags());
        return true;
    }
    if (isXmlCode(code)) {
        first = textInto(FlatXml::reply(0, m_xml[code]), first.size());
        return true;
    }
    switch (code) {
    case NET_CFG_MAIN_STREAM_PARAM:
    case NET_CFG_SUB_STREAM_PARAM:
        first = textInto(FlatXml::reply(0, m_xml[code]), first.size());
        return true;
    case NET_CFG_SMTP_TEST:
    case NET_CFG_FTP_TEST:
        runServerTest(code, answer);
        return true;
    case NET_CFG_PRESET_POINT_LIST: {
        first.assign(first.size(), '\0');
        putInt(first, kPresetListCountOffset, int32_t(ptz.presets().size()));
        for (size_t i = 0; i < ptz.presets().size(); ++i)
            putText(first, kPresetListNamesOffset + i * kListNameWidth, kListNameWidth, ptz.presets()[i]);
        return true;
    }
    case NET_CFG_CRUISE_MAP_LIST: {
        first.assign(first.size(), '\0');
        putInt(first, 0, int32_t(ptz.cruiseMaps().size()));
        for (size_t i = 0; i < ptz.cruiseMaps().size(); ++i)
            putText(
                first, kCruiseListNamesOffset + i * kListNameWidth, kListNameWidth, ptz.cruiseMaps()[i].name);
        return true;
    }
    case NET_CFG_CRUISE_MAP_INFO: {
        // The request names the map in the first 128 bytes. The slot is not cleared, so that name
        // goes back in front of the points.
        const CruiseMap* map = ptz.cruiseMap(getText(first, 0, kListNameWidth));
        if (!map)
            return false;
        for (size_t i = 0; i < map->points.size() && i < TVX_CRUISE_MAP_MAX; ++i)
            putText(first, kCruiseInfoPointsOffset + i * kListNameWidth, kListNameWidth, map->points[i]);
        return true;
    }
    case NET_CFG_CRUISE_LINGER_TIME: {
        // The times of the map the record names.
        const CruiseMap* map = ptz.cruiseMap(getText(first, 0, kListNameWidth));
        if (!map)
            return false;
        // Time i goes to 128 + 4 * i, behind the map's name: the third is at byte 136.
        for (size_t i = 0; i < map->lingerTimes.size(); ++i)
            putInt(first, kLingerTimesOffset + i * sizeof(int32_t), map->lingerTimes[i]);
        return true;
    }
    case NET_CFG_PTZ_SELFTEST_PRESET:
        first.assign(first.size(), '\0');
        putText(first, 0, first.size(), ptz.startupPreset());
        return true;
    case NET_CFG_STREAM_INFO: {
        // Slot 0 is the encoder's scratch buffer, which comes back as it went.
        if (answer.size() > 1) {
            // The record goes into slot 1, cut or zero-padded to its size; a request with one slot
            // is echoed as it came.
            const std::vector<uint8_t> info = record(code);
            answer[1].assign(answer[1].size(), '\0');
            std::memcpy(answer[1].data(), info.data(), std::min(answer[1].size(), info.size()));
        }
        return true;
    }
    case NET_CFG_SYSTEM_LOG:
        return true; // queries echoed, pages empty
    case NET_CFG_DEV_INFO:
        if (answer.size() > 1)
            answer[1].assign(answer[1].size(), '\0'); // no error
        // Leaves the switch rather than the method, so the copy at the end still fills slot 0 with
        // the device record.
        break;
    case NET_CFG_SYSTEM_TIME: {
        DevSystemTime t = recordAs<DevSystemTime>(code);
        // Year -1 from the constructor stands for a clock nobody has set, which follows local
        // time. A time written with a real year is returned unchanged on later reads; it does not
        // run on. The C library counts years from 1900 and months from 0, so 124 becomes 2024 and
        // January's 0 becomes 1.
        if (t.year < 0) {
            const std::time_t now = std::time(nullptr);
            std::tm local {};
            localtime_r(&now, &local);
            t.year = local.tm_year + 1900;
            t.mon = local.tm_mon + 1;
            t.day = local.tm_mday;
            t.hour = local.tm_hour;
            t.minute = local.tm_min;
            t.sec = local.tm_sec;
        }
        first.assign(first.size(), '\0');
        std::memcpy(first.data(), &t, std::min(first.size(), sizeof t));
        return true;
    }
    default:
        break;
    }
    if (first.empty())
        return true;
    // The general case: a record longer than the slot is cut, a shorter or missing one leaves
    // zeros behind it, and the slot keeps the size the request gave.
    const auto it = m_records.find(code);
    const std::vector<uint8_t> record = it == m_records.end() ? std::vector<uint8_t> {} : it->second;
    first.assign(first.size(), '\0');
    std::memcpy(first.data(), record.data(), std::min(first.size(), record.size()));
    // Reading the export name also makes the file, from the records as they are at this moment; a
    // later write shows in an export after the next such read.
    if (code == NET_CFG_EXPORT_CONFIG) {
        m_exportName = getText(first, 0, first.size());
        m_export = makeExportFile();
    }
    return true;
}

namespace {
    // Records an export leaves out: where the camera is, what it is, what it reports.
    bool exported(int code)
    {
        // Checked in both directions: makeExportFile skips these codes, and restore refuses a file
        // that holds one.
        return code != NET_CFG_IP_INFO && code != NET_CFG_PORT_INFO && code != NET_CFG_DEV_INFO
            && code != NET_CFG_DEV_STATE && code != NET_CFG_EXPORT_CONFIG && code != NET_CFG_P2P_INFO;
    }
    void putU32(std::string& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xffu);
    }
    // Moves the position forward when four bytes are left and leaves it alone otherwise. It must
    // not be past the end on entry, or the unsigned subtraction would wrap.
    bool takeU32(const std::string& in, size_t& at, uint32_t& v)
    {
        if (in.size() - at < 4)
            return false;
        v = 0;
        // Through uint8_t first, because a char of 0x80 or more may be negative and would set the
        // upper bits of v.
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(in[at + size_t(i)])) << (8 * i);
        at += 4;
        return true;
    }
} // namespace

// A record of 4 bytes takes 12 in the file. The values in m_xml are not written, so the stream
// parameters and switches kept there do not travel with an export.
std::string CameraConfigStore::makeExportFile() const
{
    // The header, then per record: code, length (little-endian 32 bits) and its bytes.
    std::string file = kExportHeader;
    for (const auto& [code, bytes] : m_records) {
        if (!exported(code))
            continue;
        putU32(file, uint32_t(code));
        putU32(file, uint32_t(bytes.size()));
        file.append(bytes.begin(), bytes.end());
    }
    return file;
}

std::optional<std::string> CameraConfigStore::exportFile(const std::string& name) const
{
    // No file is given out before read has made one, and then only under the name that read
    // returned.
    if (m_exportName.empty() || name != m_exportName)
        return std::nullopt;
    return m_export;
}

// Parses the whole file into a map of its own and touches m_records after the last entry has
// passed. A wrong header, a cut-off entry, an unknown code or one that exports leave out refuses
// the file. A code that appears twice takes its last bytes, records not in the file stay as they
// are, and a file of just the header succeeds without a change.
bool CameraConfigStore::restore(const std::string& file)
{
    const std::string header = kExportHeader;
    if (file.compare(0, header.size(), header) != 0)
        return false;
    std::map<int, std::vector<uint8_t>> records;
    for (size_t at = header.size(); at < file.size();) {
        uint32_t code = 0;
        uint32_t length = 0;
        if (!takeU32(file, at, code) || !takeU32(file, at, length) || file.size() - at < length)
            return false;
        const auto shape = wire::ConfigShapes::camera(int(code));
        if (!shape || !exported(int(code)))
            return false;
        records[int(code)].assign(file.begin() + long(at), file.begin() + long(at + length));
        at += length;
    }
    // Taken whole or not at all.
    for (auto& [code, bytes] : records)
        m_records[code] = std::move(bytes);
    return true;
}

// Returns the error code for a request the camera turns down, or nothing when it may go on. The
// model checks come first and hold for reads too; the checks of values below them are for writes.
std::optional<int> CameraConfigStore::refusal(
    int code, bool write, const std::vector<std::string>& slots) const
{
    const bool oneStream = inRange(m_model, 6200, 6203);
    const bool noNightVision = inRange(m_model, 5001, 5999) || inRange(m_model, 7000, 7999);
    // Both ends are inside: model 6000 has the rectangle record and refuses the grid one, model
    // 6001 the other way round.
    const bool rectangleMotion = inRange(m_model, 4001, 6000);
    if ((oneStream && (code == NET_CFG_SUB_STREAM_PARAM || code == NET_CFG_SUB_STREAM_TYPE))
        || (noNightVision && code == NET_CFG_NIGHT_VISION)
        || (code == NET_CFG_MOTION_DETECT && rectangleMotion)
        || (code == NET_CFG_MOTION_DETECT1 && !rectangleMotion))
        return NET_RET_UNSUPPORTED;
    if (!write || slots.empty())
        return std::nullopt;
    // A slot of less than four bytes is judged as 0, which passes as a PTZ speed but not as a
    // cruise loop count, whose range starts at 1.
    const int32_t value = readInt(slots[0]);
    // Snapshot interval and trigger interval code at their offsets in the record.
    const auto alarmIntervals = [&](size_t snapOffset, size_t triggerOffset) -> std::optional<int> {
        if (!inRange(readInt(slots[0], snapOffset), kSnapIntervalMin, kSnapIntervalMax)
            || !inRange(readInt(slots[0], triggerOffset), 0, kTriggerCodeMax))
            return NET_RET_PARAMETER_ERROR;
        return std::nullopt;
    };
    switch (code) {
    case NET_CFG_MOTION_DETECT:
        return alarmIntervals(
            offsetof(MotionDetectConfig, snapInterval), offsetof(MotionDetectConfig, triggerInterval));
    case NET_CFG_MOTION_DETECT1:
        return alarmIntervals(
            offsetof(MotionDetectConfig1, snapInterval), offsetof(MotionDetectConfig1, triggerInterval));
    case NET_CFG_AUDIO_ALARM:
        return alarmIntervals(
            offsetof(tagAudioAlarmSetting, snapInterval), offsetof(tagAudioAlarmSetting, triggerInterval));
    case NET_CFG_ALARM_RECORD:
        return inRange(readInt(slots[0], offsetof(AlarmRecordConfig, preRecordTime)), kPreRecordMin,
                   kPreRecordMax)
            ? std::nullopt
            : std::optional<int>(NET_RET_PARAMETER_ERROR);
    case NET_CFG_MAIN_STREAM_TYPE:
    case NET_CFG_SUB_STREAM_TYPE:
        return inRange(value, 0, kStreamConfigs - 1) ? std::nullopt
                                                     : std::optional<int>(NET_RET_PARAMETER_ERROR);
    case NET_CFG_MAIN_STREAM_PARAM:
    case NET_CFG_SUB_STREAM_PARAM: {
        VideoStreamParam p {};
        std::memcpy(&p, slots[0].data(), std::min(sizeof p, slots[0].size()));
        // streamType picks one of the four stored configurations, so 0 to 3 pass. The GOP limits
        // 10 and 100 are themselves allowed. Resolution, bit rate and frame rate are not judged
        // here.
        if (!inRange(p.streamType, 0, kStreamConfigs - 1) || !inRange(p.GOP, kGopMin, kGopMax))
            return NET_RET_PARAMETER_ERROR;
        return std::nullopt;
    }
    case NET_CFG_PTZ_SPEED:
        return inRange(value, 0, kSlowestPtzSpeed) ? std::nullopt
                                                   : std::optional<int>(NET_RET_PARAMETER_ERROR);
    case NET_CFG_CRUISE_CTRL_MODE:
        return inRange(value, 0, 1) ? std::nullopt : std::optional<int>(NET_RET_PARAMETER_ERROR);
    case NET_CFG_CRUISE_TIME:
        return inRange(value, 0, kCruiseTimeItems - 1) ? std::nullopt
                                                       : std::optional<int>(NET_RET_PARAMETER_ERROR);
    case NET_CFG_CRUISE_TIME_CUSTOMED:
        // The cast turns a negative number into a large one, so a single comparison refuses both
        // ends: -1 becomes 4294967295, far above 10080.
        return uint32_t(value) <= kMaxCruiseMinutes ? std::nullopt
                                                    : std::optional<int>(NET_RET_PARAMETER_ERROR);
    case NET_CFG_PTZ_SELFTEST_MODE:
        return inRange(value, 0, kStartUpModes - 1) ? std::nullopt
                                                    : std::optional<int>(NET_RET_PARAMETER_ERROR);
    case NET_CFG_CRUISE_LOOP_COUNT:
        return inRange(value, 1, kMaxCruiseLoops) ? std::nullopt
                                                  : std::optional<int>(NET_RET_PARAMETER_ERROR);
    case NET_CFG_RECORD_PATH: {
        // Recording to the card needs one.
        const int32_t path = readInt(slots[0], offsetof(RecordPath, path));
        // The card state is read from the stored device state, where 0, or no record at all,
        // stands for no card.
        if (path == RECORD_PATH_SD && recordAs<DevState>(NET_CFG_DEV_STATE).sdState == 0)
            return NET_RET_PARAMETER_ERROR;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Judges requests that name a cruise map or a preset, as those names are in the PTZ state and not
// in the store. A map has to exist for reads and writes alike; deleting refuses the built-in ones
// as well; a preset name is checked on writes, since a read asks for it.
std::optional<int> CameraConfigStore::ptzRefusal(
    int code, bool write, const std::vector<std::string>& slots, const PtzState& ptz)
{
    if (slots.empty())
        return std::nullopt;
    const std::string name = getText(slots[0], 0, kListNameWidth);
    bool refused = false;
    switch (code) {
    case NET_CFG_CRUISE_MAP_INFO:
    case NET_CFG_CRUISE_LINGER_TIME:
        refused = !ptz.cruiseMap(name);
        break;
    case NET_CFG_CRUISE_MAP_DELETE: {
        const CruiseMap* map = ptz.cruiseMap(name);
        refused = !map || map->builtIn;
        break;
    }
    case NET_CFG_PTZ_SELFTEST_PRESET:
        refused = write && !ptz.hasPreset(name);
        break;
    default:
        break;
    }
    return refused ? std::optional<int>(NET_RET_PARAMETER_ERROR) : std::nullopt;
}

// Puts the reply in answer, changes the store or the PTZ state, and appends an event for some of
// the changes. Codes with a meaning of their own return from the switch; the rest are stored as
// they came. False means that the code is unknown or not writable, or that the request cannot be
// carried out.
bool CameraConfigStore::write(int code, const std::vector<std::string>& slots,
    std::vector<std::string>& answer, PtzState& ptz, std::vector<DeviceEvent>& events)
{
    const auto shape = wire::ConfigShapes::camera(code);
    if (!shape || !shape->writable)
        return false;
    answer.assign(slots.size(), std::string());
    // Text slots are output and start empty; the others are echoed. The request must not have more
    // slots than the shape lists, since both are walked with one index.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (shape->writeSlots[i].kind != wire::SlotKind::Text)
            answer[i] = slots[i];
    }
    if (code == NET_CFG_WIFI)
        return writeWifi(slots);
    const int32_t value = slots.empty() ? 0 : readInt(slots[0]);
    // One number from the request changes one field of the shared image record, and the event
    // carries the whole record, so a listener sees the other values too.
    const auto imageChanged = [&](auto change) {
        ImageParam p = recordAs<ImageParam>(NET_CFG_IMAGE_PARAM);
        change(p);
        storeAs(NET_CFG_IMAGE_PARAM, p);
        events.push_back(eventOf(NET_EVENT_IMAGE_PARAM, p));
    };
    const auto mirrorChanged = [&](bool mirror) {
        MirrorFlipConfig m = recordAs<MirrorFlipConfig>(NET_CFG_MIRROR_FLIP);
        (mirror ? m.isMirror : m.isFlip) = value;
        storeAs(NET_CFG_MIRROR_FLIP, m);
        events.push_back(eventOf(NET_EVENT_MIRROR_FLIP, m));
    };
    switch (code) {
    case NET_CFG_HUE:
        imageChanged([&](ImageParam& p) { p.hue = value; });
        return true;
    case NET_CFG_SATURATION:
        imageChanged([&](ImageParam& p) { p.saturation = value; });
        return true;
    case NET_CFG_CONTRAST:
        imageChanged([&](ImageParam& p) { p.contrast = value; });
        return true;
    case NET_CFG_SHARPNESS:
        imageChanged([&](ImageParam& p) { p.sharpness = value; });
        return true;
    case NET_CFG_BRIGHTNESS:
        imageChanged([&](ImageParam& p) { p.brightness = value; });
        return true;
    case NET_CFG_IMAGE_DEFAULT:
        imageChanged([](ImageParam& p) { p = ImageParam { 50, 50, 50, 50, 50 }; });
        return true;
    case NET_CFG_MIRROR:
        mirrorChanged(true);
        return true;
    case NET_CFG_FLIP:
        mirrorChanged(false);
        return true;
    case NET_CFG_IRCUT_MODE: {
        // The camera's modes: automatic, manual and scheduled.
        if (value < 0 || value >= kIrCutModes)
            return false;
        IRCutState s = recordAs<IRCutState>(NET_CFG_IRCUT_STATE);
        s.mode = value;
        storeAs(NET_CFG_IRCUT_STATE, s);
        events.push_back(eventOf(NET_EVENT_IRCUT_STATE, s));
        return true;
    }
    case NET_CFG_IR_LED_ON:
    case NET_CFG_IR_LED_OFF: {
        IRCutState s = recordAs<IRCutState>(NET_CFG_IRCUT_STATE);
        // The manual choice as the IR-cut state reports it: 0 lights on, 1 lights off.
        s.state = code == NET_CFG_IR_LED_ON ? 0 : 1;
        storeAs(NET_CFG_IRCUT_STATE, s);
        events.push_back(eventOf(NET_EVENT_IRCUT_STATE, s));
        return true;
    }
    case NET_CFG_MAIN_STREAM_PARAM:
    case NET_CFG_SUB_STREAM_PARAM: {
        VideoStreamParam p {};
        std::memcpy(&p, slots[0].data(), std::min(sizeof p, slots[0].size()));
        if (p.streamType < 0 || p.streamType >= kStreamConfigs)
            return false;
        // The configuration written shows in the next read of its index.
        const std::string i = std::to_string(p.streamType);
        // The same keys the constructor made, so the values replace those of one configuration and
        // the other three stay.
        XmlMap& m = m_xml[code];
        m["resolution" + i] = std::to_string(p.resolution);
        m["bitRate" + i] = std::to_string(p.bitRate);
        m["frameRate" + i] = std::to_string(p.frameRate);
        m["GOP" + i] = std::to_string(p.GOP);
        m["isVBR" + i] = std::to_string(p.isVBR);
        if (slots.size() > 1)
            m["lbrRatio" + i] = std::to_string(readInt(slots[1]));
        if (answer.size() > 2)
            answer[2] = textInto(FlatXml::reply(0, {}), answer[2].size());
        return true;
    }
    case NET_CFG_CRUISE_MAP_SET: {
        CruiseMap map;
        map.name = getText(slots[0], 0, kListNameWidth);
        for (size_t i = 0; i < TVX_CRUISE_MAP_MAX; ++i) {
            const std::string point
                = getText(slots[0], kCruiseInfoPointsOffset + i * kListNameWidth, kListNameWidth);
            // Empty names are passed over, so the points close up: A, empty, B is stored as A, B.
            if (!point.empty())
                map.points.push_back(point);
        }
        if (map.name.empty())
            return false;
        // The limit on maps counts for new names; a known map can be saved again when the list is
        // full.
        auto& maps = ptz.cruiseMaps();
        // A map saved again keeps its linger times (and stays a default map); a new one starts at 0.
        if (CruiseMap* existing = ptz.cruiseMap(map.name))
            existing->points = map.points;
        else if (maps.size() < PtzState::kMaxCruiseMaps)
            maps.push_back(map);
        else
            return false;
        events.push_back(eventOf(NET_EVENT_CRUISE_MAP, ptz.cruiseChange()));
        return true;
    }
    case NET_CFG_CRUISE_MAP_DELETE: {
        // Its linger times go with it.
        const std::string name = getText(slots[0], 0, kListNameWidth);
        auto& maps = ptz.cruiseMaps();
        const auto it
            = std::find_if(maps.begin(), maps.end(), [&](const CruiseMap& m) { return m.name == name; });
        if (it == maps.end() || it->builtIn)
            return false;
        maps.erase(it);
        events.push_back(eventOf(NET_EVENT_CRUISE_MAP, ptz.cruiseChange()));
        return true;
    }
    case NET_CFG_CRUISE_LINGER_TIME: {
        CruiseMap* map = ptz.cruiseMap(getText(slots[0], 0, kListNameWidth));
        if (!map)
            return false;
        // Every time is replaced: a slot too short for all of them sets the missing ones to 0,
        // through readInt.
        for (size_t i = 0; i < map->lingerTimes.size(); ++i)
            map->lingerTimes[i] = readInt(slots[0], kLingerTimesOffset + i * sizeof(int32_t));
        return true;
    }
    case NET_CFG_PTZ_SELFTEST_PRESET: {
        const std::string name = getText(slots[0], 0, kListNameWidth);
        if (!ptz.hasPreset(name))
            return false;
        ptz.setStartupPreset(name);
        return true;
    }
    case NET_CFG_STATUS_LED:
        m_xml[code]["isEnable"] = std::to_string(value);
        return true;
    case NET_CFG_VOICE_PROMPT:
    case NET_CFG_ONVIF_ANONYMOUS:
        m_xml[code]["isEnable"] = std::to_string(value);
        return true;
    case NET_CFG_NAA:
        m_xml[code]["enable"] = std::to_string(value);
        return true;
    // Both codes end in one value, so a write through either is seen by a read of the other.
    case NET_CFG_PC_ALARM_FLAGS:
    case NET_CFG_PC_ALARM_FLAGS_XML:
        m_xml[NET_CFG_PC_ALARM_FLAGS_XML]["isEnablePCAudioAlarm"] = std::to_string(value);
        return true;
    case NET_CFG_RECORD_STREAM:
        m_xml[code]["chn"] = std::to_string(value);
        return true;
    case NET_CFG_AUTO_FOCUS:
        // The switch is a single byte here, not a 32-bit number; going through uint8_t keeps 200
        // from turning into a negative number.
        m_xml[code]["switch"] = slots[0].empty() ? "0" : std::to_string(uint8_t(slots[0][0]));
        if (answer.size() > 1)
            answer[1] = textInto(FlatXml::reply(0, {}), answer[1].size());
        return true;
    case NET_CFG_RECORD_PATH: {
        if (slots.empty())
            return false;
        RecordPath path {};
        std::memcpy(&path, slots[0].data(), std::min(sizeof path, slots[0].size()));
        // The result travels in the record itself: -5 while m_cardRecording is set, else 0. write
        // returns true in both cases, so the caller has to look at setResult in the answer.
        path.setResult = m_cardRecording ? -5 : 0;
        storeAs(code, path);
        answer[0].assign(reinterpret_cast<const char*>(&path), std::min(sizeof path, slots[0].size()));
        return true;
    }
    case NET_CFG_SD_FORMAT: {
        // An empty card: as much free as there is room.
        DevState state = recordAs<DevState>(NET_CFG_DEV_STATE);
        std::memcpy(state.sdFreeSpace, state.sdTotalSpace, sizeof state.sdFreeSpace);
        storeAs(NET_CFG_DEV_STATE, state);
        return true;
    }
    // Answered as done without a change to the store; the answer prepared above is the reply.
    case NET_CFG_DST:
    case NET_CFG_UPGRADE:
    case NET_CFG_IMPORT_CONFIG:
    case NET_CFG_REBOOT:
    case NET_CFG_RESTORE_FACTORY:
    case NET_CFG_PATCH_UNINSTALL:
        return true;
    case NET_CFG_ONVIF_AGENT_ENABLE:
    case NET_CFG_ONVIF_AGENT_DISABLE:
        m_xml[NET_CFG_ONVIF_AGENT_STATE]["OnvifAgentStat"]
            = code == NET_CFG_ONVIF_AGENT_ENABLE ? "enable" : "disable";
        if (!answer.empty())
            answer[0] = textInto(FlatXml::reply(0, {}), answer[0].size());
        return true;
    default:
        break;
    }
    if (slots.empty() || slots[0].empty())
        return true;
    // A plain record: the next read returns it.
    m_records[code].assign(slots[0].begin(), slots[0].end());
    // These two records also raise an event. It is built from the stored record through recordAs,
    // so fields a short slot left out are 0 in it.
    if (code == NET_CFG_POWER_FREQUENCY)
        events.push_back(eventOf(NET_EVENT_POWER_FREQUENCY, recordAs<PowerFrequency>(code)));
    else if (code == NET_CFG_WDR)
        events.push_back(eventOf(NET_EVENT_WDR, recordAs<tagWdrValue>(code)));
    return true;
}

// The stored text is decimal; a missing value or one without digits gives 0.
int32_t CameraConfigStore::pcAlarmFlags() const
{
    return int32_t(
        std::strtol(xmlValue(NET_CFG_PC_ALARM_FLAGS_XML, "isEnablePCAudioAlarm").c_str(), nullptr, 10));
}

std::string CameraConfigStore::xmlValue(int code, const std::string& key) const
{
    const auto values = m_xml.find(code);
    if (values == m_xml.end())
        return {};
    const auto value = values->second.find(key);
    return value == values->second.end() ? std::string() : value->second;
}

// Shows in the network list after the next scan, since pages are served from the copy that scan
// takes.
void CameraConfigStore::setWifiAccessPoints(std::vector<std::string> accessPoints)
{
    m_accessPoints = std::move(accessPoints);
}

// Seven entries are written out, with zero and negative numbers and a name that itself holds the
// separator; 18 more are generated to make 25. For i = 7 the name is AP-08, the third field 47 and
// the last 2. The second field ends in hexadecimal, so AP-10 has 0A there.
std::vector<std::string> CameraConfigStore::defaultWifiAccessPoints()
{
    std::vector<std::string> aps = {
        "Lobby-AP+00:12:CC:10:00:01+100+0+3",
        "Office+00:12:CC:10:00:02+99+0+2",
        "Yard+00:12:CC:10:00:03+80+0+4",
        "Guest+Net+00:12:CC:10:00:04+60+0+0", // six fields
        "Storage+00:12:CC:10:00:05+19+0+1",
        "Garage+00:12:CC:10:00:06+0+0+0",
        "Attic+00:12:CC:10:00:07+-20+0+3",
    };
    char text[WIFI_AP_TEXT_LEN];
    for (int i = int(aps.size()); i < 25; ++i) {
        std::snprintf(text, sizeof text, "AP-%02d+00:12:CC:10:00:%02X+%d+0+%d", i + 1, i + 1, 40 + i, i % 5);
        aps.emplace_back(text);
    }
    return aps;
}

// Three codes share this path. A scan copies the access points into m_scanned, the list serves
// pages of that copy, and the settings code returns the stored record. Because of the copy, the
// pages of one list stay consistent when the access points are replaced in between.
bool CameraConfigStore::readWifi(int code, std::vector<std::string>& answer)
{
    if (!m_wifi)
        return false;
    if (code == NET_CFG_WIFI_SCAN) {
        m_scanned = m_accessPoints;
        return true;
    }
    if (code == NET_CFG_WIFI_LIST) {
        if (answer.size() < 2)
            return false;
        WifiList list {};
        // Slot 0 holds the index to start from, and a negative one counts as 0. totalCnt is the
        // size of the scan and not of the page: a start of 30 with 25 scanned gives no entries and
        // a total of 25.
        const int32_t start = std::max(0, readInt(answer[0]));
        list.totalCnt = int32_t(m_scanned.size());
        for (size_t i = size_t(start); i < m_scanned.size() && list.curCnt < WIFI_LIST_PAGE_MAX; ++i) {
            std::strncpy(list.ap[list.curCnt], m_scanned[i].c_str(), WIFI_AP_TEXT_LEN - 1);
            ++list.curCnt;
        }
        answer[1].assign(answer[1].size(), '\0');
        std::memcpy(answer[1].data(), &list, std::min(answer[1].size(), sizeof list));
        return true;
    }
    if (answer.empty())
        return true;
    const std::vector<uint8_t>& record = m_records[NET_CFG_WIFI];
    answer[0].assign(answer[0].size(), '\0');
    std::memcpy(answer[0].data(), record.data(), std::min(answer[0].size(), record.size()));
    return true;
}

// The request and the stored record are different structs, so the settings are carried over field
// by field. Writing them also sets isEnable, whatever it was before.
bool CameraConfigStore::writeWifi(const std::vector<std::string>& slots)
{
    if (!m_wifi || slots.empty())
        return false;
    WifiSetting s {};
    std::memcpy(&s, slots[0].data(), std::min(sizeof s, slots[0].size()));
    // The settings written are what the next read shows; the state fields stay.
    WifiConfig c = recordAs<WifiConfig>(NET_CFG_WIFI);
    // Both arguments are arrays taken by reference, so sizeof is their full length and not that of
    // a pointer. From 32 bytes into 64, 31 are copied, and the zeroed rest ends the text.
    const auto copy = [](auto& to, const auto& from) {
        std::memset(to, 0, sizeof to);
        std::memcpy(to, from, std::min(sizeof to, sizeof from) - 1);
    };
    copy(c.ssid, s.ssid);
    c.encryptType = s.encryptType;
    copy(c.psk, s.psk);
    c.authMode = s.authMode;
    c.keyFormat = s.keyFormat;
    c.defaultKey = s.defaultKey;
    copy(c.key1, s.key1);
    copy(c.key2, s.key2);
    copy(c.key3, s.key3);
    copy(c.key4, s.key4);
    c.key1Len = s.key1Len;
    c.key2Len = s.key2Len;
    c.key3Len = s.key3Len;
    c.key4Len = s.key4Len;
    c.isEnable = 1;
    storeAs(NET_CFG_WIFI, c);
    return true;
}

// No server is contacted: the reply depends on whether the record names one. With a name the
// result is 0; without, mail answers 1 and an error text with its space written as %20, and FTP
// answers -1.
void CameraConfigStore::runServerTest(int code, std::vector<std::string>& answer)
{
    if (answer.empty())
        return;
    // The record tested, as it came: what the tests of the panes look at.
    m_records[code].assign(answer[0].begin(), answer[0].end());
    // A test without a server fails; the edits of the steering give every other reply.
    const bool mail = code == NET_CFG_SMTP_TEST;
    const std::string server = mail
        ? getText(answer[0], offsetof(SMTPConfig, server), sizeof SMTPConfig::server)
        : getText(answer[0], offsetof(FtpConfig, ftpAddr), sizeof FtpConfig::ftpAddr);
    XmlMap reply { { "testResult", "0" } };
    if (server.empty())
        reply = mail ? XmlMap { { "testResult", "1" }, { "errorMsg", "no%20server" } }
                     : XmlMap { { "testResult", "-1" } };
    if (answer.size() > 1)
        answer[1] = textInto(FlatXml::reply(0, reply), answer[1].size());
}

} // namespace kov::devsim
