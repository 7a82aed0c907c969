/*
 * Keeps two lookup tables, keyed by configuration code, that say which directions a code allows
 * and how many bytes travel in each. The small builders near the top turn sizes into slot and code
 * shapes; the two table functions use them to fill a map on the first call and return that same
 * map afterwards. The four public methods go through those table functions, so lookups and code
 * listings cannot disagree. Nothing changes a table once it is built, and callers receive copies.
 * Changing a size or the order of slots changes what both ends expect of each other.
 */
#include "sdk/src/protocol/ConfigShapes.h"

#include "TarvexNetSDK.h"

#include <map>

namespace kov::wire {

namespace {

    // Record sizes the configuration codes carry (the documented device records).
    constexpr uint32_t kInt = 4;
    // Size of the whole XML buffer. Several codes answer a read with it while their write takes
    // only a small value or record.
    constexpr uint32_t kXml = NET_CFG_XML_LEN;
    // A ceiling for text, not an exact size. Camera and recorder codes that take a path share it.
    constexpr uint32_t kPath = 1024;
    constexpr uint32_t kTimingReboot = sizeof(TimingRebootConfig);
    constexpr uint32_t kDevInfo = sizeof(DevInfo);
    constexpr uint32_t kDevState = sizeof(DevState);
    constexpr uint32_t kRecordPath = sizeof(RecordPath);
    constexpr uint32_t kSessionList = sizeof(SessionList);
    constexpr uint32_t kLogSearchParam = sizeof(LogSearchParam);
    constexpr uint32_t kLogResult = sizeof(LogResult);
    constexpr uint32_t kIpInfo = sizeof(IpInfo);
    constexpr uint32_t kPortInfo = sizeof(PortInfo);
    constexpr uint32_t kP2PInfo = sizeof(P2PInfo);
    // Shared by the device name, cruise map delete and self-test preset codes, so a change here
    // alters three codes at once.
    constexpr uint32_t kName = 128;
    constexpr uint32_t kOsd = 20;
    constexpr uint32_t kScheduleInfraLed = sizeof(ScheduleInfraLedConfig);
    constexpr uint32_t kVideoStreamParam = sizeof(VideoStreamParam);
    // Describes slot 0 of NET_CFG_STREAM_INFO as a plain byte count; slot 1 of the same code takes
    // its size from a struct.
    constexpr uint32_t kStreamInfoBuffer = 1520;
    constexpr uint32_t kStreamInfo = sizeof(StreamInfo);
    constexpr uint32_t kOsdMaskArea = sizeof(OsdMaskArea);
    constexpr uint32_t kCruiseMapInfo = sizeof(TvxCruiseMapInfo);
    constexpr uint32_t kCruiseTimeCustomed = sizeof(CruiseTimeCustomed);
    constexpr uint32_t kCruiseMapList = sizeof(CruiseMapList);
    constexpr uint32_t kLingerTime = sizeof(TvxCruisePrePointLingerTime);
    constexpr uint32_t kPresetPointList = sizeof(PresetPointList);
    constexpr uint32_t kWifiConfig = sizeof(WifiConfig);
    constexpr uint32_t kWifiSetting = sizeof(WifiSetting);
    // The DDNS, FTP and SMTP sizes also feed the recorder table, so a change to one of these three
    // structs moves camera and recorder codes together.
    constexpr uint32_t kDdns = sizeof(DDNSConfig);
    constexpr uint32_t kFtp = sizeof(FtpConfig);
    constexpr uint32_t kSmtp = sizeof(SMTPConfig);
    constexpr uint32_t kSystemTime = sizeof(DevSystemTime);
    constexpr uint32_t kMotionDetect = sizeof(MotionDetectConfig);
    constexpr uint32_t kMotionDetect1 = sizeof(MotionDetectConfig1);
    constexpr uint32_t kWifiList = sizeof(WifiList);
    constexpr uint32_t kScheduleSnap = sizeof(ScheduleSnapConfig);
    constexpr uint32_t kSnap = sizeof(SnapConfig);
    constexpr uint32_t kAudioAlarm = sizeof(tagAudioAlarmSetting);
    constexpr uint32_t kAlarmRecord = sizeof(AlarmRecordConfig);
    constexpr uint32_t kScheduleRecord = sizeof(ScheduleRecordConfig);
    constexpr uint32_t kRecordStreamReply = 256;
    constexpr uint32_t kSummerTimeRule = sizeof(ScheduleDstConfig);

    // The table below takes the size of these six records straight from the structs. A changed
    // field or padding in the public header would silently change the wire size, so the build
    // stops here instead.
    static_assert(sizeof(ProductAllInfo) == 264 && sizeof(ImageParam) == 20 && sizeof(IRCutState) == 8
        && sizeof(MirrorFlipConfig) == 8 && sizeof(tagWdrValue) == 4 && sizeof(PowerFrequency) == 4);

    // Slots are positional: the place in the list is the index in the pointer block, counted from
    // 0. Inserting a slot shifts the ones after it and breaks any sizedBy() index that points past
    // it.
    SlotShape fixed(uint32_t size) { return SlotShape { SlotKind::Fixed, size, 0, 0 }; }
    // A record holding a password: sealed on the wire both ways.
    SlotShape secret(uint32_t size) { return SlotShape { SlotKind::Fixed, size, 0, 0, true }; }
    // The size stays 0 because it is known only per call. `slot` is the index of the int that
    // holds it: in { sizedBy(1), fixed(kInt) }, slot 0 is a buffer as long as the int in slot 1
    // says.
    SlotShape sizedBy(uint8_t slot) { return SlotShape { SlotKind::SizedBy, 0, slot, 0 }; }
    // No size is given here because the frame length varies; kMaxSdFrame is the bound.
    SlotShape frame() { return SlotShape { SlotKind::Frame, 0, 0, 0 }; }
    // `max` goes into the same field that fixed() uses for an exact size, so a reader of the shape
    // must look at the kind before using the size.
    SlotShape text(uint32_t max) { return SlotShape { SlotKind::Text, max, 0, 0 }; }
    SlotShape nested(uint32_t query, uint32_t answer)
    {
        // The query size lands in `size` and the answer size in `nestedSize`; the 0 between them
        // is the unused size slot. For the system log that gives kLogSearchParam and kLogResult.
        return SlotShape { SlotKind::Nested, query, 0, answer };
    }

    CameraCodeShape both(std::vector<SlotShape> slots)
    {
        // The one list is copied into both directions, so a code built this way reads and writes
        // identical slots. Use split() when the two differ.
        return CameraCodeShape { true, true, slots, slots };
    }
    CameraCodeShape readOnly(std::vector<SlotShape> slots)
    {
        // The flag, not the empty list, marks writing as refused: an empty list on an allowed
        // direction is valid and means that no data is carried.
        return CameraCodeShape { true, false, slots, {} };
    }
    CameraCodeShape writeOnly(std::vector<SlotShape> slots)
    {
        return CameraCodeShape { false, true, {}, slots };
    }
    CameraCodeShape split(std::vector<SlotShape> read, std::vector<SlotShape> write)
    {
        // The read list comes first. Swapping the arguments would still compile, as both have the
        // same type.
        return CameraCodeShape { true, true, read, write };
    }

    // Returns a reference to a static map, which stays valid until the program's statics are
    // destroyed.
    const std::map<int, CameraCodeShape>& cameraTable()
    {
        // The lambda runs once, on the first call, and the language makes concurrent first callers
        // wait for it. Entries are set by assignment, so a code listed twice would keep its later
        // shape without any error.
        static const std::map<int, CameraCodeShape> table = [] {
            std::map<int, CameraCodeShape> t;
            t[NET_CFG_NIGHT_VISION] = both({ fixed(kInt) });
            t[NET_CFG_TIMING_REBOOT] = both({ fixed(kTimingReboot) });
            t[NET_CFG_PRODUCT_ALL_INFO] = readOnly({ fixed(sizeof(ProductAllInfo)) });
            t[NET_CFG_DEVICE_NAME] = both({ fixed(kName) });
            // A two-slot read: the record itself in slot 0 and an int in slot 1. Callers must
            // supply both pointers in this order.
            t[NET_CFG_DEV_INFO] = readOnly({ fixed(kDevInfo), fixed(kInt) });
            t[NET_CFG_DEV_STATE] = readOnly({ fixed(kDevState) });
            t[NET_CFG_RECORD_PATH] = both({ fixed(kRecordPath) });
            t[NET_CFG_SESSION_LIST] = readOnly({ fixed(kSessionList) });
            // The only nested entry: its single slot points to a second pointer block, which holds
            // the search query and the buffer for the result.
            t[NET_CFG_SYSTEM_LOG] = readOnly({ nested(kLogSearchParam, kLogResult) });
            t[NET_CFG_IP_INFO] = both({ fixed(kIpInfo) });
            t[NET_CFG_UPNP] = both({ fixed(kInt) });
            t[NET_CFG_PORT_INFO] = both({ fixed(kPortInfo) });
            t[NET_CFG_P2P_INFO] = readOnly({ fixed(kP2PInfo) });
            t[NET_CFG_P2P_ENABLE] = both({ fixed(kInt) });
            t[NET_CFG_P2P_PORT] = both({ fixed(kInt) });
            // Writable with no slots: the code alone is the command, and no parameter data goes
            // with it.
            t[NET_CFG_REBOOT] = writeOnly({});
            t[NET_CFG_RESTORE_FACTORY] = writeOnly({});
            t[NET_CFG_UPGRADE] = writeOnly({ text(kPath) });
            t[NET_CFG_EXPORT_CONFIG] = readOnly({ fixed(kXml) });
            t[NET_CFG_IMPORT_CONFIG] = writeOnly({ text(kPath) });
            t[NET_CFG_OSD] = both({ fixed(kOsd) });
            t[NET_CFG_IRCUT_MODE] = writeOnly({ fixed(kInt) });
            t[NET_CFG_IRCUT_STATE] = readOnly({ fixed(sizeof(IRCutState)) });
            t[NET_CFG_IR_LED_ON] = writeOnly({ fixed(kInt) });
            t[NET_CFG_IR_LED_OFF] = writeOnly({ fixed(kInt) });
            t[NET_CFG_IMAGE_PARAM] = readOnly({ fixed(sizeof(ImageParam)) });
            // Covers the whole range of codes, both ends included, and so relies on their numeric
            // order in the public header. A new code numbered inside the range becomes a
            // write-only int unless a later line assigns it again.
            for (int code = NET_CFG_HUE; code <= NET_CFG_IMAGE_DEFAULT; ++code)
                t[code] = writeOnly({ fixed(kInt) });
            t[NET_CFG_SCHEDULE_INFRA_LED] = both({ fixed(kScheduleInfraLed) });
            // Reading fills a buffer in slot 0 whose length is the int in slot 1. Writing sends
            // the fixed record and an int first, so its variable buffer moves to slot 2 and its
            // length to slot 3, hence sizedBy(3).
            for (int code : { NET_CFG_MAIN_STREAM_PARAM, NET_CFG_SUB_STREAM_PARAM })
                t[code] = split({ sizedBy(1), fixed(kInt) },
                    { fixed(kVideoStreamParam), fixed(kInt), sizedBy(3), fixed(kInt) });
            t[NET_CFG_MAIN_STREAM_TYPE] = both({ fixed(kInt) });
            t[NET_CFG_SUB_STREAM_TYPE] = both({ fixed(kInt) });
            t[NET_CFG_STREAM_INFO] = readOnly({ fixed(kStreamInfoBuffer), fixed(kStreamInfo) });
            t[NET_CFG_MIRROR_FLIP] = readOnly({ fixed(sizeof(MirrorFlipConfig)) });
            t[NET_CFG_MIRROR] = writeOnly({ fixed(kInt) });
            t[NET_CFG_FLIP] = writeOnly({ fixed(kInt) });
            t[NET_CFG_PRIVACY_MASK_AREA] = both({ fixed(kOsdMaskArea) });
            t[NET_CFG_POWER_FREQUENCY] = both({ fixed(sizeof(PowerFrequency)) });
            t[NET_CFG_PTZ_SPEED] = both({ fixed(kInt) });
            t[NET_CFG_CRUISE_MAP_DELETE] = writeOnly({ fixed(kName) });
            t[NET_CFG_CRUISE_MAP_SET] = writeOnly({ fixed(kCruiseMapInfo) });
            t[NET_CFG_CRUISE_CTRL_MODE] = both({ fixed(kInt) });
            t[NET_CFG_CRUISE_TIME] = both({ fixed(kInt) });
            t[NET_CFG_CRUISE_TIME_CUSTOMED] = both({ fixed(kCruiseTimeCustomed) });
            t[NET_CFG_PTZ_SELFTEST_PRESET] = both({ fixed(kName) });
            t[NET_CFG_PTZ_SELFTEST_MODE] = both({ fixed(kInt) });
            t[NET_CFG_CRUISE_LOOP_COUNT] = both({ fixed(kInt) });
            t[NET_CFG_CRUISE_MAP_LIST] = readOnly({ fixed(kCruiseMapList) });
            t[NET_CFG_CRUISE_MAP_INFO] = readOnly({ fixed(kCruiseMapInfo) });
            t[NET_CFG_CRUISE_LINGER_TIME] = both({ fixed(kLingerTime) });
            t[NET_CFG_PRESET_POINT_LIST] = readOnly({ fixed(kPresetPointList) });
            t[NET_CFG_PRIVACY_MASK_ENABLE] = both({ fixed(kInt) });
            // The two directions carry different structs, so a record that was read cannot be
            // passed back unchanged as a write. Both are sealed.
            t[NET_CFG_WIFI] = split({ secret(kWifiConfig) }, { secret(kWifiSetting) });
            t[NET_CFG_DDNS] = both({ secret(kDdns) });
            t[NET_CFG_FTP] = both({ secret(kFtp) });
            t[NET_CFG_SMTP] = both({ secret(kSmtp) });
            t[NET_CFG_SYSTEM_TIME] = both({ fixed(kSystemTime) });
            t[NET_CFG_MOTION_DETECT] = both({ fixed(kMotionDetect) });
            t[NET_CFG_MOTION_DETECT1] = both({ fixed(kMotionDetect1) });
            t[NET_CFG_PC_ALARM_FLAGS] = both({ fixed(kInt) });
            // Readable with an empty list, so the request has no slots to fill; the networks come
            // through NET_CFG_WIFI_LIST, which has slots of its own.
            t[NET_CFG_WIFI_SCAN] = readOnly({});
            t[NET_CFG_WIFI_LIST] = readOnly({ fixed(kInt), fixed(kWifiList) });
            // A read that also takes input: slot 0 carries the sealed settings to try, slot 1 is a
            // buffer, and slot 2 holds that buffer's length. The FTP test below has the same
            // layout.
            t[NET_CFG_SMTP_TEST] = readOnly({ secret(kSmtp), sizedBy(2), fixed(kInt) });
            t[NET_CFG_FTP_TEST] = readOnly({ secret(kFtp), sizedBy(2), fixed(kInt) });
            t[NET_CFG_SCHEDULE_SNAP] = both({ fixed(kScheduleSnap) });
            t[NET_CFG_SNAP] = both({ fixed(kSnap) });
            // For these four codes a read returns the XML buffer but a write takes a bare int, so
            // the answer cannot be sent back as it is.
            for (int code :
                { NET_CFG_STATUS_LED, NET_CFG_VOICE_PROMPT, NET_CFG_NAA, NET_CFG_PC_ALARM_FLAGS_XML })
                t[code] = split({ fixed(kXml) }, { fixed(kInt) });
            t[NET_CFG_WDR] = both({ fixed(sizeof(tagWdrValue)) });
            // The write is as wide as the platform's long, which is 8 bytes on 64-bit Linux, and
            // not kInt.
            t[NET_CFG_ONVIF_ANONYMOUS] = split({ fixed(kXml) }, { fixed(sizeof(long)) });
            t[NET_CFG_SD_FORMAT] = writeOnly({});
            // SD-card playback: every code is a read on a login of its own.
            t[NET_CFG_SD_RECORD_SEARCH]
                = readOnly({ fixed(sizeof(SdRecordSearchParam)), fixed(sizeof(SdRecordList)) });
            t[NET_CFG_SD_PLAY] = readOnly({ text(SD_RECORD_NAME_LEN) });
            t[NET_CFG_SD_STOP] = readOnly({});
            t[NET_CFG_SD_PAUSE] = readOnly({});
            t[NET_CFG_SD_RESUME] = readOnly({});
            t[NET_CFG_SD_SEEK] = readOnly({ fixed(kInt) });
            t[NET_CFG_SD_MESSAGE] = readOnly({ fixed(sizeof(SdPlayMessage)) });
            // Slot 0 receives a pointer rather than bytes, since the library keeps the frame; slot
            // 1 is an int. Audio frames use the same pair.
            t[NET_CFG_SD_VIDEO_FRAME] = readOnly({ frame(), fixed(kInt) });
            t[NET_CFG_SD_AUDIO_FRAME] = readOnly({ frame(), fixed(kInt) });
            t[NET_CFG_PATCH_UNINSTALL] = writeOnly({});
            t[NET_CFG_AUDIO_ALARM] = both({ fixed(kAudioAlarm) });
            t[NET_CFG_ALARM_RECORD] = both({ fixed(kAlarmRecord) });
            t[NET_CFG_SCHEDULE_RECORD] = both({ fixed(kScheduleRecord) });
            t[NET_CFG_RECORD_STREAM] = split({ fixed(kRecordStreamReply) }, { fixed(kInt) });
            // The switch is one byte wide: callers pass a one-byte flag.
            t[NET_CFG_AUTO_FOCUS] = split({ fixed(kXml) }, { fixed(1), fixed(kXml) });
            t[NET_CFG_DST] = split({ fixed(kXml) }, { fixed(kSummerTimeRule) });
            t[NET_CFG_ONVIF_AGENT_STATE] = readOnly({ fixed(kXml) });
            // Here sizedBy(1) describes data going out: the int in slot 1 must be set before the
            // call, because it decides how much of slot 0 is sent.
            t[NET_CFG_ONVIF_AGENT_ENABLE] = writeOnly({ sizedBy(1), fixed(kInt) });
            t[NET_CFG_ONVIF_AGENT_DISABLE] = writeOnly({ sizedBy(1), fixed(kInt) });
            return t;
        }();
        return table;
    }

    // Takes the input sizes only; the length of a reply is not part of the shape. A 0 means the
    // direction is allowed but needs no input record, so rw(0, n) reads with the code alone.
    RecorderCodeShape rw(size_t readIn, size_t writeIn)
    {
        return RecorderCodeShape { true, true, int32_t(readIn), int32_t(writeIn), false };
    }
    RecorderCodeShape ro(size_t readIn)
    {
        return RecorderCodeShape { true, false, int32_t(readIn), 0, false };
    }
    RecorderCodeShape wo(size_t writeIn)
    {
        return RecorderCodeShape { false, true, 0, int32_t(writeIn), false };
    }
    // `max` bounds the text including its terminator, and the last flag marks it as a limit
    // instead of the exact size that wo() gives.
    RecorderCodeShape woText(int32_t max) { return RecorderCodeShape { false, true, 0, max, true }; }
    // A code whose record and reply hold a password: sealed on the wire both ways.
    RecorderCodeShape sealed(RecorderCodeShape shape)
    {
        // The shape arrives by value, so this can wrap the result of any builder, as in
        // sealed(rw(0, n)), and leave the rest as it was.
        shape.sealed = true;
        return shape;
    }

    // Built once and kept like the camera table, but each code has a single input record per
    // direction in place of a list of slots.
    const std::map<int, RecorderCodeShape>& recorderTable()
    {
        static const std::map<int, RecorderCodeShape> table = [] {
            std::map<int, RecorderCodeShape> t;
            t[NVR_CFG_AUTO_MAINTENANCE] = rw(0, sizeof(NvrAutoMaintenance));
            t[NVR_CFG_RECORD_SWITCH] = rw(0, sizeof(NvrRecordSwitch));
            t[NVR_CFG_WIFI_CHANNEL] = rw(0, sizeof(NvrWifiChannel));
            t[NVR_CFG_LOG_QUERY] = ro(sizeof(NvrLogQuery));
            t[NVR_CFG_CHANNEL_INFO] = ro(4);
            t[NVR_CFG_ADD_IPC] = sealed(wo(sizeof(NvrChannelEntry)));
            t[NVR_CFG_REMOVE_IPC] = wo(4);
            t[NVR_CFG_DISK_CONFIG] = rw(0, sizeof(NvrDiskConfig));
            t[NVR_CFG_DISK_FORMAT] = wo(sizeof(NvrDiskFormat));
            t[NVR_CFG_DEVICE_INFO] = rw(0, 64);
            t[NVR_CFG_P2P_INFO] = ro(0);
            t[NVR_CFG_SYSTEM_TIME] = rw(0, sizeof(NvrSystemTimeSet));
            t[NVR_CFG_NETWORK] = rw(0, sizeof(NvrNetworkSet));
            t[NVR_CFG_SMTP] = sealed(rw(0, int32_t(kSmtp)));
            // Takes no settings with the request, unlike the camera test code, whose slot 0
            // carries them.
            t[NVR_CFG_SMTP_TEST] = ro(0);
            t[NVR_CFG_FTP] = sealed(rw(0, int32_t(kFtp)));
            t[NVR_CFG_FTP_TEST] = ro(0);
            t[NVR_CFG_DDNS] = sealed(rw(0, int32_t(kDdns)));
            // The input differs by direction: a read sends only the selecting record, a write
            // sends the full parameters.
            t[NVR_CFG_STREAM_PARAM] = rw(sizeof(NvrChannelStream), sizeof(NvrVideoParam));
            t[NVR_CFG_STREAM_ABILITY] = ro(sizeof(NvrChannelStream));
            t[NVR_CFG_MOTION_DETECT] = rw(4, sizeof(NvrMotionDetectConfig));
            t[NVR_CFG_MOTION_DETECT1] = rw(4, sizeof(NvrMotionDetectConfig1));
            t[NVR_CFG_SCHEDULE_RECORD] = rw(4, sizeof(NvrScheduleRecordSet));
            t[NVR_CFG_OTHER_ALARM] = rw(4, sizeof(NvrOtherAlarmConfig));
            t[NVR_CFG_OSD] = rw(4, sizeof(NvrOsdSet));
            t[NVR_CFG_OSD_MASK] = rw(4, sizeof(NvrOsdMaskSet));
            t[NVR_CFG_PTZ_SPEED] = rw(4, sizeof(NvrPtzSpeedSet));
            t[NVR_CFG_CRUISE_MAP_LIST] = ro(4);
            // Both directions take the same request struct, so its size alone does not tell a read
            // from a write.
            t[NVR_CFG_CRUISE_MAP_INFO] = rw(sizeof(NvrCruiseMapRequest), sizeof(NvrCruiseMapRequest));
            t[NVR_CFG_CRUISE_MAP_DELETE] = wo(sizeof(NvrCruiseMapRequest));
            t[NVR_CFG_PRESET_POINT_LIST] = ro(4);
            // Exporting is a write without input for a recorder, whereas the camera table has it
            // as a read that fills an XML buffer.
            t[NVR_CFG_EXPORT_CONFIG] = wo(0);
            t[NVR_CFG_UPGRADE] = woText(int32_t(kPath));
            t[NVR_CFG_PATCH_INSTALL] = woText(int32_t(kPath));
            t[NVR_CFG_RESTORE_FACTORY] = wo(0);
            t[NVR_CFG_REBOOT] = wo(0);
            t[NVR_CFG_AUTO_ADD_IPC] = rw(0, 4);
            t[NVR_CFG_PATCH_UNINSTALL] = wo(0);
            t[NVR_CFG_IR] = rw(4, sizeof(NvrIRState));
            t[NVR_CFG_COLOR] = rw(4, sizeof(NvrColorSetting));
            return t;
        }();
        return table;
    }

} // namespace

// An unknown code gives an empty result, which differs from a known code without slots. A found
// shape still has to be checked for the wanted direction.
std::optional<CameraCodeShape> ConfigShapes::camera(int code)
{
    const auto& t = cameraTable();
    const auto it = t.find(code);
    if (it == t.end())
        return std::nullopt;
    // Copies the shape with its slot lists, so callers may change their copy without touching the
    // shared table.
    return it->second;
}

// Searches the recorder table only. Camera and recorder codes are separate key spaces here, so the
// caller must know which kind of device it is talking to.
std::optional<RecorderCodeShape> ConfigShapes::recorder(int code)
{
    const auto& t = recorderTable();
    const auto it = t.find(code);
    if (it == t.end())
        return std::nullopt;
    return it->second;
}

// The map is ordered and its keys are unique, so the codes come out ascending and without
// duplicates.
std::vector<int> ConfigShapes::cameraCodes()
{
    std::vector<int> codes;
    for (const auto& [code, shape] : cameraTable())
        codes.push_back(code);
    return codes;
}

// Ascending and free of duplicates, like cameraCodes(), and likewise including codes that allow
// just one direction.
std::vector<int> ConfigShapes::recorderCodes()
{
    std::vector<int> codes;
    for (const auto& [code, shape] : recorderTable())
        codes.push_back(code);
    return codes;
}

} // namespace kov::wire
