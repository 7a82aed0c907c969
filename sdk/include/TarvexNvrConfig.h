/*
 * TarvexNvrConfig.h: recorder configuration codes (TARVEX_NVR_GetConfig /
 * TARVEX_NVR_SetConfig) and their input records. Included by TarvexNetSDK.h;
 * include that header rather than this one.
 *
 * Every code takes an NvrConfigParam {in, out, outLen}; the recorder answers
 * with flat XML in out whose entry "result" is "0" on success, unless said
 * otherwise. G = read, S = write or command.
 */
#ifndef TARVEX_NVR_CONFIG_H
#define TARVEX_NVR_CONFIG_H

#ifndef TARVEX_NET_SDK_H
#error "include TarvexNetSDK.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------- */
/* Recorder configuration codes                                              */
/* ------------------------------------------------------------------------- */

typedef enum NVR_CFG_TYPE {
    NVR_CFG_AUTO_MAINTENANCE = 0, /* G S; S in: NvrAutoMaintenance */
    NVR_CFG_RECORD_SWITCH = 1, /* G S; S in: NvrRecordSwitch */
    NVR_CFG_WIFI_CHANNEL = 2, /* G S; S in: NvrWifiChannel */
    NVR_CFG_LOG_QUERY = 3, /* G in: NvrLogQuery */
    NVR_CFG_CHANNEL_INFO = 5, /* G in: int channel; reply keys "chnnl", "isEnable", "status", ... */
    NVR_CFG_ADD_IPC = 6, /* S in: NvrChannelEntry */
    NVR_CFG_REMOVE_IPC = 7, /* S in: int channel */
    NVR_CFG_DISK_CONFIG = 8, /* G S; S in: NvrDiskConfig */
    NVR_CFG_DISK_FORMAT = 9, /* S in: NvrDiskFormat */
    NVR_CFG_DEVICE_INFO = 11, /* G S; S in: char[64] device name */
    NVR_CFG_P2P_INFO = 12, /* G none */
    NVR_CFG_SYSTEM_TIME = 13, /* G S; S in: NvrSystemTimeSet */
    NVR_CFG_NETWORK = 14, /* G S; S in: NvrNetworkSet */
    NVR_CFG_SMTP = 15, /* G S; S in: SMTPConfig */
    NVR_CFG_SMTP_TEST = 16, /* G none */
    NVR_CFG_FTP = 17, /* G S; S in: FtpConfig */
    NVR_CFG_FTP_TEST = 18, /* G none */
    NVR_CFG_DDNS = 19, /* G S; S in: DDNSConfig */
    NVR_CFG_STREAM_PARAM = 21, /* G in: NvrChannelStream, 2048-byte reply; S in: NvrVideoParam */
    NVR_CFG_STREAM_ABILITY = 22, /* G in: NvrChannelStream; JSON array in a 4096-byte reply */
    NVR_CFG_MOTION_DETECT = 23, /* G in: int channel; S in: NvrMotionDetectConfig */
    NVR_CFG_MOTION_DETECT1 = 24, /* G in: int channel; S in: NvrMotionDetectConfig1 */
    NVR_CFG_SCHEDULE_RECORD = 25, /* G in: int channel; S in: NvrScheduleRecordSet */
    NVR_CFG_OTHER_ALARM = 27, /* G in: int alarm type; S in: NvrOtherAlarmConfig */
    NVR_CFG_OSD = 28, /* G in: int channel; S in: NvrOsdSet */
    NVR_CFG_OSD_MASK = 29, /* G in: int channel; S in: NvrOsdMaskSet */
    NVR_CFG_PTZ_SPEED = 30, /* G in: int channel; S in: NvrPtzSpeedSet */
    NVR_CFG_CRUISE_MAP_LIST = 31, /* G in: int channel; reply "pointNum", "point%d" */
    NVR_CFG_CRUISE_MAP_INFO = 32, /* G S in: NvrCruiseMapRequest */
    NVR_CFG_CRUISE_MAP_DELETE = 33, /* S in: NvrCruiseMapRequest */
    NVR_CFG_PRESET_POINT_LIST = 34, /* G in: int channel; reply "pointNum", "point%d" */
    NVR_CFG_EXPORT_CONFIG = 35, /* S none; 2048-byte reply */
    NVR_CFG_UPGRADE = 37, /* S in: char[1024] firmware file path; no reply buffer */
    NVR_CFG_PATCH_INSTALL = 38, /* S in: patch file path; no reply buffer */
    NVR_CFG_RESTORE_FACTORY = 39, /* S none */
    NVR_CFG_REBOOT = 40, /* S none */
    NVR_CFG_AUTO_ADD_IPC = 41, /* G S; S in: int */
    NVR_CFG_PATCH_UNINSTALL = 42, /* S none; no reply buffer */
    NVR_CFG_IR = 43, /* G in: int channel; S in: NvrIRSet */
    NVR_CFG_COLOR = 45 /* G in: int channel; S in: NvrColorSetting */
} NVR_CFG_TYPE;

/*
 * Reply buffer sizes the callers use. The library writes at most outLen
 * bytes (terminator included); a request without a reply buffer passes
 * out = null and outLen = 0.
 */
#define NVR_CFG_REPLY_LEN 1024
#define NVR_CFG_LONG_REPLY_LEN                                                                               \
    2048 /* auto maintenance, record switch and disk reads, log query, channel info */
#define NVR_CFG_STREAM_PARAM_REPLY_LEN 2048
#define NVR_CFG_STREAM_ABILITY_REPLY_LEN 4096
#define NVR_CFG_EXPORT_REPLY_LEN 2048
#define NVR_CFG_PATH_LEN 1024 /* in of NVR_CFG_UPGRADE: a path buffer */
#define NVR_CFG_DEVICE_NAME_LEN 64 /* in of the NVR_CFG_DEVICE_INFO set */

/* ------------------------------------------------------------------------- */
/* Recorder input records: system                                            */
/* ------------------------------------------------------------------------- */

/* NVR_CFG_AUTO_MAINTENANCE, set. */
typedef struct NvrAutoMaintenance {
    int32_t date; /* 0 never, 1 every day, 2 Sunday .. 8 Saturday */
    int32_t hour;
    int32_t minute;
    int32_t second;
} NvrAutoMaintenance;
TVX_ASSERT_SIZE(NvrAutoMaintenance, 16);

/* NVR_CFG_RECORD_SWITCH, set. */
typedef struct NvrRecordSwitch {
    int32_t isEnable;
} NvrRecordSwitch;
TVX_ASSERT_SIZE(NvrRecordSwitch, 4);

/* NVR_CFG_WIFI_CHANNEL, set. */
typedef struct NvrWifiChannel {
    int32_t isEnable; /* 1: the recorder picks the channel */
    int32_t channelNub; /* 1..13, 14 other */
} NvrWifiChannel;
TVX_ASSERT_SIZE(NvrWifiChannel, 8);

/* Log type masks of NVR_CFG_LOG_QUERY. */
#define NVR_LOG_TYPE_ALARM 0x3F
#define NVR_LOG_TYPE_OPERATION 0x1981
#define NVR_LOG_TYPE_ALL (-1)
#define NVR_LOG_PAGE_SIZE 10

/* NVR_CFG_LOG_QUERY, get. Reply keys "result", "totalCnt", "curCnt", "log%d". */
typedef struct NvrLogQuery {
    int32_t page; /* 0-based */
    int32_t perPage; /* 10 */
    int32_t channelMask; /* bit i-1 = channel i */
    int32_t typeMask;
    int64_t start; /* seconds since 1970, GMT */
    int64_t end;
} NvrLogQuery;
TVX_ASSERT_OFFSET(NvrLogQuery, typeMask, 12);
TVX_ASSERT_OFFSET(NvrLogQuery, start, 16);
TVX_ASSERT_OFFSET(NvrLogQuery, end, 24);
TVX_ASSERT_SIZE(NvrLogQuery, 32);

/* NVR_CFG_DISK_CONFIG, set. */
typedef struct NvrDiskConfig {
    int32_t diskRewrite; /* 0 stop recording, 1 overwrite */
    int32_t previewTime; /* 0 off, 1..5 s */
} NvrDiskConfig;
TVX_ASSERT_SIZE(NvrDiskConfig, 8);

/* NVR_CFG_DISK_FORMAT, set. */
typedef struct NvrDiskFormat {
    int32_t disk; /* 0-based row of the disk list */
    int32_t reserved; /* 0 */
} NvrDiskFormat;
TVX_ASSERT_SIZE(NvrDiskFormat, 8);

/* Summer-time rule of the recorder's clock. */
typedef struct _SUMMER_TIME_ {
    int32_t startMonth; /* 1..12 (0 with summer time off) */
    int32_t startWeek; /* 1..4 first to fourth, 5 last */
    int32_t startWeekday; /* 1 Monday .. 7 Sunday */
    int32_t startHour;
    int32_t endMonth; /* 1 with summer time off */
    int32_t endWeek;
    int32_t endWeekday;
    int32_t endHour;
} _SUMMER_TIME_;
TVX_ASSERT_OFFSET(_SUMMER_TIME_, endMonth, 16);
TVX_ASSERT_SIZE(_SUMMER_TIME_, 32);

/* The recorder's clock: bytes 0..111 have the layout of DevSystemTime (GMT). */
typedef struct NVRSystemTime {
    DevSystemTime time;
    int32_t reserved; /* 0 */
    _SUMMER_TIME_ summerTime;
} NVRSystemTime;
TVX_ASSERT_OFFSET(NVRSystemTime, reserved, 112);
TVX_ASSERT_OFFSET(NVRSystemTime, summerTime, 116);
TVX_ASSERT_SIZE(NVRSystemTime, 148);

/* NVR_CFG_SYSTEM_TIME, set. */
typedef struct NvrSystemTimeSet {
    NVRSystemTime time;
    int32_t syncIPCTime; /* 1: set the cameras' clocks too */
} NvrSystemTimeSet;
TVX_ASSERT_OFFSET(NvrSystemTimeSet, syncIPCTime, 148);
TVX_ASSERT_SIZE(NvrSystemTimeSet, 152);

/* NVR_CFG_NETWORK, set (mediaPort, onvifPort and rtspPort are 0). */
typedef struct NvrNetworkSet {
    IpInfo ipInfo;
    PortInfo portInfo;
    int32_t upnp;
} NvrNetworkSet;
TVX_ASSERT_OFFSET(NvrNetworkSet, portInfo, 100);
TVX_ASSERT_OFFSET(NvrNetworkSet, upnp, 120);
TVX_ASSERT_SIZE(NvrNetworkSet, 124);

/* NVR_CFG_SMTP, NVR_CFG_FTP and NVR_CFG_DDNS take SMTPConfig, FtpConfig and DDNSConfig. */

/* The recorder's P2P settings, as the settings keep them from the NVR_CFG_P2P_INFO reply. */
typedef struct _TVX_NVR_P2PINFO_ {
    int32_t enable;
    char uid[32];
    int32_t port;
    int32_t type;
} _TVX_NVR_P2PINFO_;
TVX_ASSERT_OFFSET(_TVX_NVR_P2PINFO_, uid, 4);
TVX_ASSERT_OFFSET(_TVX_NVR_P2PINFO_, port, 36);
TVX_ASSERT_OFFSET(_TVX_NVR_P2PINFO_, type, 40);
TVX_ASSERT_SIZE(_TVX_NVR_P2PINFO_, 44);

/* ------------------------------------------------------------------------- */
/* Recorder input records: video, image and OSD                              */
/* ------------------------------------------------------------------------- */

/* NVR_CFG_STREAM_PARAM get and NVR_CFG_STREAM_ABILITY: which stream. */
typedef struct NvrChannelStream {
    int32_t channel;
    int32_t stream; /* 0 main, 1 sub */
} NvrChannelStream;
TVX_ASSERT_SIZE(NvrChannelStream, 8);

/* NVR_CFG_STREAM_PARAM, set. The resolution travels as width and height. */
typedef struct NvrVideoParam {
    int32_t channel;
    VideoStreamParam param; /* streamType = stream (0 main, 1 sub), resolution 0 */
    int32_t width;
    int32_t height;
} NvrVideoParam;
TVX_ASSERT_OFFSET(NvrVideoParam, param, 4);
TVX_ASSERT_OFFSET(NvrVideoParam, width, 28);
TVX_ASSERT_OFFSET(NvrVideoParam, height, 32);
TVX_ASSERT_SIZE(NvrVideoParam, 36);

/* NVR_CFG_OSD, set. */
typedef struct NvrOsdSet {
    int32_t channel;
    OSDConfigMsg osd;
} NvrOsdSet;
TVX_ASSERT_OFFSET(NvrOsdSet, osd, 4);
TVX_ASSERT_SIZE(NvrOsdSet, 80);

/* NVR_CFG_OSD_MASK, set. */
typedef struct NvrOsdMaskSet {
    int32_t channel;
    int32_t enable;
    OsdMaskArea area;
} NvrOsdMaskSet;
TVX_ASSERT_OFFSET(NvrOsdMaskSet, area, 8);
TVX_ASSERT_SIZE(NvrOsdMaskSet, 72);

/* NVR_CFG_IR, set: the infrared write record (same layout as NvrIRState). */
typedef NvrIRState NvrIRSet;

/* Changed item of NVR_CFG_COLOR. */
enum NvrColorItem {
    NVR_COLOR_BRIGHTNESS = 0,
    NVR_COLOR_CONTRAST = 1,
    NVR_COLOR_HUE = 2,
    NVR_COLOR_SATURATION = 3,
    NVR_COLOR_SHARPNESS = 4,
    NVR_COLOR_DEFAULT = 6 /* all values reset */
};

/* NVR_CFG_COLOR, set: the colour write record. */
typedef struct NvrColorSetting {
    int32_t channel;
    int32_t item; /* NvrColorItem */
    int32_t hue;
    int32_t contrast;
    int32_t brightness;
    int32_t saturation;
    int32_t sharpness;
} NvrColorSetting;
TVX_ASSERT_OFFSET(NvrColorSetting, item, 4);
TVX_ASSERT_OFFSET(NvrColorSetting, sharpness, 24);
TVX_ASSERT_SIZE(NvrColorSetting, 28);

/* Picture values of a recorder channel, as the settings keep them from the NVR_CFG_COLOR reply. */
typedef struct _COLOR_INFO_ {
    int32_t hue;
    int32_t contrast;
    int32_t brightness;
    int32_t saturation;
    int32_t sharpness;
} _COLOR_INFO_;
TVX_ASSERT_SIZE(_COLOR_INFO_, 20);

/* Infrared values of a recorder channel, as the settings keep them from the NVR_CFG_IR reply. */
typedef struct _IR_INFO_ {
    int32_t enable; /* manual light on */
    int32_t mode; /* 0 automatic, 1 manual */
} _IR_INFO_;
TVX_ASSERT_SIZE(_IR_INFO_, 8);

/* ------------------------------------------------------------------------- */
/* Recorder input records: alarms and recording                              */
/* ------------------------------------------------------------------------- */

/* Recorder alarm actions (linkage bits). */
#define NVR_LINKAGE_UNTITLED 0x01 /* offered without a title */
#define NVR_LINKAGE_SEND_MAIL 0x02
#define NVR_LINKAGE_FTP 0x04
#define NVR_LINKAGE_RECORD 0x08
#define NVR_LINKAGE_BUZZER 0x10

/* NVR_CFG_MOTION_DETECT, set. */
typedef struct NvrMotionDetectConfig {
    int32_t channel;
    int32_t reserved; /* 0 */
    MotionDetectConfig config;
    int32_t ipcalarmsound; /* camera buzzer: 1 on */
    int32_t recordTime; /* 30..90 s */
} NvrMotionDetectConfig;
TVX_ASSERT_OFFSET(NvrMotionDetectConfig, config, 8);
TVX_ASSERT_OFFSET(NvrMotionDetectConfig, ipcalarmsound, 136);
TVX_ASSERT_OFFSET(NvrMotionDetectConfig, recordTime, 140);
TVX_ASSERT_SIZE(NvrMotionDetectConfig, 144);

/* NVR_CFG_MOTION_DETECT1, set. */
typedef struct NvrMotionDetectConfig1 {
    int32_t channel;
    int32_t reserved; /* 0 */
    MotionDetectConfig1 config;
    int32_t ipcalarmsound;
    int32_t recordTime;
} NvrMotionDetectConfig1;
TVX_ASSERT_OFFSET(NvrMotionDetectConfig1, config, 8);
TVX_ASSERT_OFFSET(NvrMotionDetectConfig1, ipcalarmsound, 160);
TVX_ASSERT_OFFSET(NvrMotionDetectConfig1, recordTime, 164);
TVX_ASSERT_SIZE(NvrMotionDetectConfig1, 168);

/* NVR_CFG_SCHEDULE_RECORD, set. */
typedef struct NvrScheduleRecordSet {
    int32_t channel;
    int32_t reserved; /* 0 */
    ScheduleRecordConfig config;
} NvrScheduleRecordSet;
TVX_ASSERT_OFFSET(NvrScheduleRecordSet, config, 8);
TVX_ASSERT_SIZE(NvrScheduleRecordSet, 80);

/* Alarm types of NVR_CFG_OTHER_ALARM. */
enum NvrOtherAlarmType {
    NVR_ALARM_HDD_LOSS = 0,
    NVR_ALARM_HDD_FULL = 1,
    NVR_ALARM_HDD_ERROR = 2,
    NVR_ALARM_VIDEO_LOSS = 3,
    NVR_ALARM_NETWORK_EXCEPTION = 4
};

/* NVR_CFG_OTHER_ALARM, set. */
typedef struct NvrOtherAlarmConfig {
    int32_t alarmType; /* NvrOtherAlarmType */
    int32_t buzzer; /* 1 on */
} NvrOtherAlarmConfig;
TVX_ASSERT_SIZE(NvrOtherAlarmConfig, 8);

#define NVR_DISK_MAX 3

/* Disk state and settings, as the settings keep them from the NVR_CFG_DISK_CONFIG reply. */
typedef struct DiskInfo {
    int32_t diskCnt; /* 0..3 */
    NvrDiskConfig diskConfig;
    int32_t status[NVR_DISK_MAX]; /* 0 unformatted, 1 video disk, 2 backup disk */
    int32_t type[NVR_DISK_MAX]; /* 0 SATA, 1 eSATA, 2 USB */
    int32_t totolSpace[NVR_DISK_MAX]; /* KB */
    int32_t freeSpace[NVR_DISK_MAX]; /* KB */
    int32_t canFormat[NVR_DISK_MAX];
    int32_t isBusy[NVR_DISK_MAX];
} DiskInfo;
TVX_ASSERT_OFFSET(DiskInfo, status, 12);
TVX_ASSERT_OFFSET(DiskInfo, isBusy, 72);
TVX_ASSERT_SIZE(DiskInfo, 84);

/* ------------------------------------------------------------------------- */
/* Recorder input records: PTZ                                               */
/* ------------------------------------------------------------------------- */

/* NVR_CFG_PTZ_SPEED, set (speed first). */
typedef struct NvrPtzSpeedSet {
    int32_t speed; /* 0 fastest .. 4 slowest */
    int32_t channel;
} NvrPtzSpeedSet;
TVX_ASSERT_SIZE(NvrPtzSpeedSet, 8);

/* NVR_CFG_CRUISE_MAP_INFO (get and set) and NVR_CFG_CRUISE_MAP_DELETE. */
typedef struct NvrCruiseMapRequest {
    int32_t channel;
    TvxCruiseMapInfo map;
} NvrCruiseMapRequest;
TVX_ASSERT_OFFSET(NvrCruiseMapRequest, map, 4);
TVX_ASSERT_SIZE(NvrCruiseMapRequest, 1160);

/* ------------------------------------------------------------------------- */
/* Recorder input records: cameras on the channels                           */
/* ------------------------------------------------------------------------- */

/* NVR_CFG_ADD_IPC: one recorder channel and its camera (texts ASCII). */
typedef struct NvrChannelEntry {
    int32_t ch; /* channel number as the recorder reports it */
    int32_t isEnable; /* a camera is bound */
    int32_t status;
    int32_t protocol; /* protocol bit set; -1 for an empty channel */
    int32_t productType;
    char chnName[128];
    char devName[64];
    char url[128]; /* camera IP address */
    char xAddr[128]; /* service address */
    char devMac[16];
    uint32_t webPort;
    uint32_t mediaPort;
    char username[128];
    char password[128]; /* camera login password */
} NvrChannelEntry;
TVX_ASSERT_OFFSET(NvrChannelEntry, productType, 16);
TVX_ASSERT_OFFSET(NvrChannelEntry, chnName, 20);
TVX_ASSERT_OFFSET(NvrChannelEntry, devName, 148);
TVX_ASSERT_OFFSET(NvrChannelEntry, url, 212);
TVX_ASSERT_OFFSET(NvrChannelEntry, xAddr, 340);
TVX_ASSERT_OFFSET(NvrChannelEntry, devMac, 468);
TVX_ASSERT_OFFSET(NvrChannelEntry, webPort, 484);
TVX_ASSERT_OFFSET(NvrChannelEntry, mediaPort, 488);
TVX_ASSERT_OFFSET(NvrChannelEntry, username, 492);
TVX_ASSERT_OFFSET(NvrChannelEntry, password, 620);
TVX_ASSERT_SIZE(NvrChannelEntry, 748);

#define NVR_CHANNEL_LIST_MAX 12

/* The channel list the camera-management settings keep (not sent as a whole). */
typedef struct NvrChannelList {
    NvrChannelEntry chnInfo[NVR_CHANNEL_LIST_MAX];
    int32_t cnt;
} NvrChannelList;
TVX_ASSERT_OFFSET(NvrChannelList, cnt, 8976);
TVX_ASSERT_SIZE(NvrChannelList, 8980);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TARVEX_NVR_CONFIG_H */
