/*
 * TarvexNetConfig.h: camera configuration codes (TARVEX_NET_GetConfig /
 * TARVEX_NET_SetConfig) and the records they carry. Included by
 * TarvexNetSDK.h; include that header rather than this one.
 *
 * Every code takes a NetConfigParam; slot[0] points to the record named at the
 * code unless said otherwise. G = read, S = write or command.
 */
#ifndef TARVEX_NET_CONFIG_H
#define TARVEX_NET_CONFIG_H

#ifndef TARVEX_NET_SDK_H
#error "include TarvexNetSDK.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------- */
/* Camera configuration codes                                                */
/* ------------------------------------------------------------------------- */

typedef enum NET_CFG_TYPE {
    NET_CFG_NIGHT_VISION = 0, /* G S int level */
    NET_CFG_TIMING_REBOOT = 1, /* G S TimingRebootConfig */
    NET_CFG_PRODUCT_ALL_INFO = 2, /* G ProductAllInfo */
    NET_CFG_DEVICE_NAME = 3, /* G S char[128] device name, GB18030 */
    NET_CFG_DEV_INFO = 4, /* G DevInfo; slot[1]: int error (4 = no permission) */
    NET_CFG_DEV_STATE = 5, /* G DevState */
    NET_CFG_RECORD_PATH = 6, /* G S RecordPath */
    NET_CFG_SESSION_LIST = 7, /* G SessionList */
    NET_CFG_SYSTEM_LOG = 8, /* G slot[0]: a second block {&LogSearchParam, &LogResult} */
    NET_CFG_IP_INFO = 9, /* G S IpInfo */
    NET_CFG_UPNP = 11, /* G S UPnPConfig */
    NET_CFG_PORT_INFO = 12, /* G S PortInfo */
    NET_CFG_P2P_INFO = 13, /* G P2PInfo */
    NET_CFG_P2P_ENABLE = 14, /* G S P2PEnable */
    NET_CFG_P2P_PORT = 15, /* G S P2PPort */
    NET_CFG_REBOOT = 16, /* S none */
    NET_CFG_RESTORE_FACTORY = 17, /* S none */
    NET_CFG_UPGRADE = 18, /* S path of a local firmware or patch file: the library sends the file */
    NET_CFG_EXPORT_CONFIG = 19, /* G char[1024] receiving the exported file name */
    NET_CFG_IMPORT_CONFIG = 20, /* S path of a configuration file */
    NET_CFG_OSD = 21, /* G S int[5] */
    NET_CFG_IRCUT_MODE = 23, /* S int mode */
    NET_CFG_IRCUT_STATE = 24, /* G IRCutState */
    NET_CFG_IR_LED_ON = 25, /* S int 0 */
    NET_CFG_IR_LED_OFF = 26, /* S int 1 */
    NET_CFG_IMAGE_PARAM = 27, /* G ImageParam */
    NET_CFG_HUE = 28, /* S int */
    NET_CFG_SATURATION = 29, /* S int */
    NET_CFG_CONTRAST = 30, /* S int */
    NET_CFG_SHARPNESS = 31, /* S int */
    NET_CFG_BRIGHTNESS = 32, /* S int */
    NET_CFG_IMAGE_DEFAULT = 33, /* S int 1 */
    NET_CFG_SCHEDULE_INFRA_LED = 34, /* G S ScheduleInfraLedConfig */
    NET_CFG_MAIN_STREAM_PARAM
    = 36, /* G char[1024] XML, slot[1] int length;
             S VideoStreamParam, slot[1] int lbrRatio, slot[2] char[1024] reply, slot[3] int length */
    NET_CFG_SUB_STREAM_PARAM = 37, /* as NET_CFG_MAIN_STREAM_PARAM */
    NET_CFG_MAIN_STREAM_TYPE = 38, /* G S int index 0 to 3 */
    NET_CFG_SUB_STREAM_TYPE = 39, /* G S int index 0 to 3 */
    NET_CFG_STREAM_INFO = 40, /* G slot[0] char[1520], slot[1] StreamInfo */
    NET_CFG_MIRROR_FLIP = 42, /* G MirrorFlipConfig */
    NET_CFG_MIRROR = 43, /* S int on/off */
    NET_CFG_FLIP = 44, /* S int on/off */
    NET_CFG_PRIVACY_MASK_AREA = 45, /* G S OsdMaskArea */
    NET_CFG_POWER_FREQUENCY = 46, /* G S PowerFrequency */
    NET_CFG_PTZ_SPEED = 48, /* G S int index 0 to 4 */
    NET_CFG_CRUISE_MAP_DELETE = 51, /* S char[128] map name */
    NET_CFG_CRUISE_MAP_SET = 53, /* S TvxCruiseMapInfo */
    NET_CFG_CRUISE_CTRL_MODE = 56, /* G S int 0 by time, 1 by loops */
    NET_CFG_CRUISE_TIME = 57, /* G S int */
    NET_CFG_CRUISE_TIME_CUSTOMED = 58, /* G S CruiseTimeCustomed */
    NET_CFG_PTZ_SELFTEST_PRESET = 59, /* G S char[128] preset name */
    NET_CFG_PTZ_SELFTEST_MODE = 60, /* G S int 0 to 3 */
    NET_CFG_CRUISE_LOOP_COUNT = 61, /* G S int 1 to 100 */
    NET_CFG_CRUISE_MAP_LIST = 62, /* G CruiseMapList */
    NET_CFG_CRUISE_MAP_INFO = 63, /* G TvxCruiseMapInfo (map name filled in) */
    NET_CFG_CRUISE_LINGER_TIME = 64, /* G S TvxCruisePrePointLingerTime */
    NET_CFG_PRESET_POINT_LIST = 65, /* G PresetPointList */
    NET_CFG_PRIVACY_MASK_ENABLE = 71, /* G S int */
    NET_CFG_WIFI = 72, /* G WifiConfig; S WifiSetting */
    NET_CFG_DDNS = 73, /* G S DDNSConfig */
    NET_CFG_FTP = 75, /* G S FtpConfig */
    NET_CFG_SMTP = 76, /* G S SMTPConfig */
    NET_CFG_SYSTEM_TIME = 78, /* G S DevSystemTime */
    NET_CFG_MOTION_DETECT = 79, /* G S MotionDetectConfig (grid) */
    NET_CFG_MOTION_DETECT1 = 80, /* G S MotionDetectConfig1 */
    NET_CFG_PC_ALARM_FLAGS = 81, /* G S int flags */
    NET_CFG_WIFI_SCAN = 83, /* G none */
    NET_CFG_WIFI_LIST = 84, /* G int start index; slot[1]: WifiList */
    NET_CFG_SMTP_TEST = 85, /* G SMTPConfig; slot[1] char[1024] XML; slot[2] int length 1024 */
    NET_CFG_FTP_TEST = 86, /* G FtpConfig; slot[1] char[1024] XML; slot[2] int length 1024 */
    NET_CFG_SCHEDULE_SNAP = 89, /* G S ScheduleSnapConfig */
    NET_CFG_SNAP = 90, /* G S SnapConfig */
    NET_CFG_SD_RECORD_SEARCH
    = 91, /* {&SdRecordSearchParam, &SdRecordList}; SD-card playback, on a login of its own */
    NET_CFG_SD_PLAY = 92, /* {file name} */
    NET_CFG_SD_STOP = 93, /* none */
    NET_CFG_SD_PAUSE = 94, /* none */
    NET_CFG_SD_RESUME = 95, /* none */
    NET_CFG_SD_SEEK = 96, /* {&uint32_t ms} */
    NET_CFG_SD_MESSAGE = 97, /* {&SdPlayMessage} */
    NET_CFG_SD_VIDEO_FRAME = 98, /* {&(SdPlayFrame *), &int32_t} */
    NET_CFG_SD_AUDIO_FRAME = 99, /* {&(SdPlayFrame *), &int32_t} */
    NET_CFG_STATUS_LED = 100, /* G char[1024] XML; S int */
    NET_CFG_VOICE_PROMPT = 101, /* G char[1024] XML; S int64_t */
    NET_CFG_WDR = 102, /* G S tagWdrValue */
    NET_CFG_NAA = 103, /* G char[1024] XML; S int */
    NET_CFG_ONVIF_ANONYMOUS = 104, /* G char[1024] XML; S int64_t flag */
    NET_CFG_SD_FORMAT = 105, /* S none */
    NET_CFG_PATCH_UNINSTALL = 106, /* S none */
    NET_CFG_AUDIO_ALARM = 107, /* G S tagAudioAlarmSetting */
    NET_CFG_PC_ALARM_FLAGS_XML = 108, /* G char[1024] XML; S int */
    NET_CFG_ALARM_RECORD = 109, /* G S AlarmRecordConfig (int[3]) */
    NET_CFG_SCHEDULE_RECORD = 110, /* G S ScheduleRecordConfig */
    NET_CFG_RECORD_STREAM = 111, /* G char[256] XML; S int */
    NET_CFG_AUTO_FOCUS = 112, /* G char[1024] XML; S uint8_t flag, slot[1] char[1024] */
    NET_CFG_DST = 113, /* G char[1024] XML; S ScheduleDstConfig */
    NET_CFG_ONVIF_AGENT_STATE = 114, /* G char[1024] XML */
    NET_CFG_ONVIF_AGENT_ENABLE = 115, /* S char[1024]; slot[1] int length 1024 */
    NET_CFG_ONVIF_AGENT_DISABLE = 116 /* S char[1024]; slot[1] int length 1024 */
} NET_CFG_TYPE;

/*
 * Buffer sizes of the codes whose answer is text. The block holds only the
 * buffer's address, so the library never writes more than these sizes
 * (terminator included).
 */
#define NET_CFG_XML_LEN 1024 /* every XML answer unless said otherwise */
#define NET_CFG_RECORD_STREAM_XML_LEN 256 /* answer of NET_CFG_RECORD_STREAM */
#define NET_CFG_EXPORT_NAME_LEN 1024 /* answer of NET_CFG_EXPORT_CONFIG */
#define NET_CFG_DEVICE_NAME_LEN 128 /* NET_CFG_DEVICE_NAME, GB18030 */
#define NET_CFG_PRESET_NAME_LEN 128 /* NET_CFG_PTZ_SELFTEST_PRESET, NET_CFG_CRUISE_MAP_DELETE */
#define NET_CFG_STREAM_INFO_BUFFER_LEN 1520 /* slot[0] of NET_CFG_STREAM_INFO */
#define NET_CFG_OSD_VALUE_COUNT 5 /* NET_CFG_OSD: {isEnableTimeStamp, isEnableDevName, 0, 0, 0} */
#define NET_CFG_ALARM_RECORD_VALUE_COUNT 3

/*
 * Parameter blocks of the codes whose slots go beyond slot[0]:
 *   NET_CFG_DEV_INFO          {&DevInfo, &int error (4 = no permission)}
 *   NET_CFG_SYSTEM_LOG        {&NetConfigParam {&LogSearchParam, &LogResult}}
 *   NET_CFG_MAIN/SUB_STREAM_PARAM  get {char[1024] XML, &int length};
 *                             set {&VideoStreamParam, &int lbrRatio, char[1024] reply, &int length}
 *   NET_CFG_STREAM_INFO       {char[1520] (not read by the caller), &StreamInfo}
 *   NET_CFG_WIFI_LIST         {&int start index, &WifiList}
 *   NET_CFG_SMTP_TEST         {&SMTPConfig, char[1024] XML, &int length 1024}
 *   NET_CFG_FTP_TEST          {&FtpConfig, char[1024] XML, &int length 1024}
 *   NET_CFG_AUTO_FOCUS        get {char[1024] XML}; set {&uint8_t flag (1 on, 0 off), char[1024]}
 *   NET_CFG_ONVIF_AGENT_ENABLE/DISABLE {char[1024] reply, &int length 1024}
 *   NET_CFG_VOICE_PROMPT, NET_CFG_ONVIF_ANONYMOUS  set {&int64_t value}
 *   NET_CFG_SD_RECORD_SEARCH  {&SdRecordSearchParam, &SdRecordList}
 *   NET_CFG_SD_PLAY           {file name as returned by the search}
 *   NET_CFG_SD_SEEK           {&uint32_t position in ms from the file start}
 *   NET_CFG_SD_MESSAGE        {&SdPlayMessage}
 *   NET_CFG_SD_VIDEO_FRAME/AUDIO_FRAME {&(SdPlayFrame *) receiving the frame, &int32_t (unused)}
 */

/* ------------------------------------------------------------------------- */
/* Configuration records: network                                            */
/* ------------------------------------------------------------------------- */

/* NET_CFG_IP_INFO: the camera's IP settings (texts ASCII). */
typedef struct IpInfo {
    int32_t isDHCP; /* 0 static address, 1 from DHCP */
    char ip[32];
    char gate[16];
    char mask[16];
    char dns1[16];
    char dns2[16];
} IpInfo;
TVX_ASSERT_OFFSET(IpInfo, ip, 4);
TVX_ASSERT_OFFSET(IpInfo, gate, 36);
TVX_ASSERT_OFFSET(IpInfo, mask, 52);
TVX_ASSERT_OFFSET(IpInfo, dns1, 68);
TVX_ASSERT_OFFSET(IpInfo, dns2, 84);
TVX_ASSERT_SIZE(IpInfo, 100);

/* NET_CFG_PORT_INFO: the camera's service ports. */
typedef struct PortInfo {
    uint32_t webPort; /* the port logins use */
    uint32_t httpsPort;
    uint32_t mediaPort;
    uint32_t onvifPort;
    uint32_t rtspPort;
} PortInfo;
TVX_ASSERT_OFFSET(PortInfo, httpsPort, 4);
TVX_ASSERT_OFFSET(PortInfo, mediaPort, 8);
TVX_ASSERT_OFFSET(PortInfo, onvifPort, 12);
TVX_ASSERT_OFFSET(PortInfo, rtspPort, 16);
TVX_ASSERT_SIZE(PortInfo, 20);

/* NET_CFG_UPNP */
typedef struct UPnPConfig {
    int32_t isEnable; /* 0 off, 1 on */
} UPnPConfig;
TVX_ASSERT_SIZE(UPnPConfig, 4);

/* NET_CFG_P2P_INFO */
typedef struct P2PInfo {
    char uid[32]; /* P2P identifier, ASCII */
} P2PInfo;
TVX_ASSERT_SIZE(P2PInfo, 32);

/* NET_CFG_P2P_ENABLE */
typedef struct P2PEnable {
    int32_t enable; /* 0 off, 1 on */
} P2PEnable;
TVX_ASSERT_SIZE(P2PEnable, 4);

/* NET_CFG_P2P_PORT */
typedef struct P2PPort {
    int32_t port;
} P2PPort;
TVX_ASSERT_SIZE(P2PPort, 4);

/* NET_CFG_DDNS (also the recorder's NVR_CFG_DDNS input). Texts ASCII. */
typedef struct DDNSConfig {
    int32_t isEnable; /* 0 off, 1 on */
    char hostName[32];
    int32_t ddnsServer; /* provider index; 0 = none (factory DDNS) */
    char user[32];
    char password[64];
    char factoryDDNS[64];
} DDNSConfig;
TVX_ASSERT_OFFSET(DDNSConfig, hostName, 4);
TVX_ASSERT_OFFSET(DDNSConfig, ddnsServer, 36);
TVX_ASSERT_OFFSET(DDNSConfig, user, 40);
TVX_ASSERT_OFFSET(DDNSConfig, password, 72);
TVX_ASSERT_OFFSET(DDNSConfig, factoryDDNS, 136);
TVX_ASSERT_SIZE(DDNSConfig, 200);

/* NET_CFG_WIFI, read: the camera's Wi-Fi state and settings. */
typedef struct WifiConfig {
    int32_t isEnable;
    int32_t isUseWifi;
    int32_t isConnected;
    char connectedAP[20];
    char ssid[128];
    int32_t encryptType; /* WifiEncryptType */
    char psk[128];
    int32_t authMode;
    int32_t keyFormat;
    int32_t defaultKey;
    char key1[63];
    char key2[63];
    char key3[63];
    char key4[63];
    int32_t key1Len;
    int32_t key2Len;
    int32_t key3Len;
    int32_t key4Len;
} WifiConfig;
TVX_ASSERT_OFFSET(WifiConfig, connectedAP, 12);
TVX_ASSERT_OFFSET(WifiConfig, ssid, 32);
TVX_ASSERT_OFFSET(WifiConfig, encryptType, 160);
TVX_ASSERT_OFFSET(WifiConfig, psk, 164);
TVX_ASSERT_OFFSET(WifiConfig, authMode, 292);
TVX_ASSERT_OFFSET(WifiConfig, keyFormat, 296);
TVX_ASSERT_OFFSET(WifiConfig, defaultKey, 300);
TVX_ASSERT_OFFSET(WifiConfig, key1, 304);
TVX_ASSERT_OFFSET(WifiConfig, key2, 367);
TVX_ASSERT_OFFSET(WifiConfig, key3, 430);
TVX_ASSERT_OFFSET(WifiConfig, key4, 493);
TVX_ASSERT_OFFSET(WifiConfig, key1Len, 556);
TVX_ASSERT_OFFSET(WifiConfig, key4Len, 568);
TVX_ASSERT_SIZE(WifiConfig, 572);

/* NET_CFG_WIFI, write. */
typedef struct WifiSetting {
    int32_t reserved0; /* 0 */
    int32_t reserved1; /* 0 */
    char ssid[128];
    int32_t reserved2; /* 0 */
    int32_t encryptType;
    char psk[128];
    int32_t authMode;
    int32_t keyFormat;
    int32_t defaultKey;
    char key1[63];
    char key2[63];
    char key3[63];
    char key4[63];
    int32_t key1Len;
    int32_t key2Len;
    int32_t key3Len;
    int32_t key4Len;
} WifiSetting;
TVX_ASSERT_OFFSET(WifiSetting, ssid, 8);
TVX_ASSERT_OFFSET(WifiSetting, reserved2, 136);
TVX_ASSERT_OFFSET(WifiSetting, encryptType, 140);
TVX_ASSERT_OFFSET(WifiSetting, psk, 144);
TVX_ASSERT_OFFSET(WifiSetting, authMode, 272);
TVX_ASSERT_OFFSET(WifiSetting, defaultKey, 280);
TVX_ASSERT_OFFSET(WifiSetting, key1, 284);
TVX_ASSERT_OFFSET(WifiSetting, key2, 347);
TVX_ASSERT_OFFSET(WifiSetting, key3, 410);
TVX_ASSERT_OFFSET(WifiSetting, key4, 473);
TVX_ASSERT_OFFSET(WifiSetting, key1Len, 536);
TVX_ASSERT_OFFSET(WifiSetting, key4Len, 548);
TVX_ASSERT_SIZE(WifiSetting, 552);

typedef enum WifiEncryptType {
    WIFI_ENCRYPT_NONE = 0,
    WIFI_ENCRYPT_WEP = 1,
    WIFI_ENCRYPT_WPA = 2,
    WIFI_ENCRYPT_WPA2 = 3,
    WIFI_ENCRYPT_WPA_WPA2 = 4
} WifiEncryptType;

#define WIFI_LIST_PAGE_MAX 10
#define WIFI_AP_TEXT_LEN 128

/*
 * NET_CFG_WIFI_LIST: one page of the last scan. Each entry is
 * "ssid+mac+signal+field+encryptType" (ASCII).
 */
typedef struct WifiList {
    int32_t totalCnt; /* access points found in all */
    int32_t curCnt; /* entries in this page, at most 10 */
    char ap[WIFI_LIST_PAGE_MAX][WIFI_AP_TEXT_LEN];
} WifiList;
TVX_ASSERT_OFFSET(WifiList, ap, 8);
TVX_ASSERT_SIZE(WifiList, 1288);

/* NET_CFG_SMTP and NET_CFG_SMTP_TEST (also the recorder's NVR_CFG_SMTP input). */
typedef struct SMTPConfig {
    int32_t isEnable;
    char server[128];
    int32_t port;
    int32_t isNeedAuth; /* 0 no login, 1 user and password */
    int32_t tls; /* index of the security choice */
    char user[64];
    char password[64];
    char sender[128];
    char reciever[256]; /* up to four addresses joined by "," */
} SMTPConfig;
TVX_ASSERT_OFFSET(SMTPConfig, server, 4);
TVX_ASSERT_OFFSET(SMTPConfig, port, 132);
TVX_ASSERT_OFFSET(SMTPConfig, isNeedAuth, 136);
TVX_ASSERT_OFFSET(SMTPConfig, tls, 140);
TVX_ASSERT_OFFSET(SMTPConfig, user, 144);
TVX_ASSERT_OFFSET(SMTPConfig, password, 208);
TVX_ASSERT_OFFSET(SMTPConfig, sender, 272);
TVX_ASSERT_OFFSET(SMTPConfig, reciever, 400);
TVX_ASSERT_SIZE(SMTPConfig, 656);

/* NET_CFG_FTP and NET_CFG_FTP_TEST (also the recorder's NVR_CFG_FTP input). */
typedef struct FtpConfig {
    char ftpAddr[32];
    uint32_t ftpPort;
    int32_t mode; /* 0 PASV, 1 PORT */
    char userName[32];
    char password[64];
} FtpConfig;
TVX_ASSERT_OFFSET(FtpConfig, ftpPort, 32);
TVX_ASSERT_OFFSET(FtpConfig, mode, 36);
TVX_ASSERT_OFFSET(FtpConfig, userName, 40);
TVX_ASSERT_OFFSET(FtpConfig, password, 72);
TVX_ASSERT_SIZE(FtpConfig, 136);

/* ------------------------------------------------------------------------- */
/* Configuration records: system                                             */
/* ------------------------------------------------------------------------- */

/* NET_CFG_SYSTEM_TIME: the camera's clock and time settings. */
typedef struct DevSystemTime {
    int32_t timeSource; /* 1 NTP, 0 manual */
    char ntpServer[64];
    int32_t dateFormat; /* 0 y-m-d, 1 d/m/y, 2 m/d/y */
    int32_t timeFormat; /* 0 12-hour, 1 24-hour */
    int32_t timeZone; /* seconds west of GMT */
    int32_t isDst;
    int32_t dst; /* summer-time offset, minutes */
    int32_t year; /* -1: not valid */
    int32_t mon;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t sec;
} DevSystemTime;
TVX_ASSERT_OFFSET(DevSystemTime, ntpServer, 4);
TVX_ASSERT_OFFSET(DevSystemTime, dateFormat, 68);
TVX_ASSERT_OFFSET(DevSystemTime, timeFormat, 72);
TVX_ASSERT_OFFSET(DevSystemTime, timeZone, 76);
TVX_ASSERT_OFFSET(DevSystemTime, isDst, 80);
TVX_ASSERT_OFFSET(DevSystemTime, dst, 84);
TVX_ASSERT_OFFSET(DevSystemTime, year, 88);
TVX_ASSERT_OFFSET(DevSystemTime, sec, 108);
TVX_ASSERT_SIZE(DevSystemTime, 112);

/* NET_CFG_DST, write: the summer-time rule. */
typedef struct ScheduleDstConfig {
    int32_t dstEndHour;
    int32_t dstEndMonth;
    int32_t dstEndWhichOne; /* 1..4 first to fourth, 5 last */
    int32_t dstEndWhichWeek; /* 1 Monday .. 7 Sunday */
    int32_t dstStartHour;
    int32_t dstStartMonth;
    int32_t dstStartWhichOne;
    int32_t dstStartWhichWeek;
    int32_t hasStartDst; /* sent as 0 */
} ScheduleDstConfig;
TVX_ASSERT_OFFSET(ScheduleDstConfig, dstStartHour, 16);
TVX_ASSERT_OFFSET(ScheduleDstConfig, hasStartDst, 32);
TVX_ASSERT_SIZE(ScheduleDstConfig, 36);

/* NET_CFG_DEV_STATE: the camera's state. */
typedef struct DevState {
    int32_t IOAlarm;
    int32_t motionDetectAlarm; /* 0 disabled, 1 armed, 2 alarm */
    int32_t soundAlarm; /* as motionDetectAlarm */
    int32_t record; /* 0 not recording */
    int32_t sdState; /* 0 none, 1 present, 2 read only */
    char sdFreeSpace[64]; /* KB, decimal ASCII */
    char sdTotalSpace[64]; /* KB, decimal ASCII */
    int32_t ntpState; /* 0 disabled, 1 ok, 2 failed */
    int32_t ddnsState; /* 0 disabled, 1 ok, 2 failed */
    char url[258];
    uint8_t reserved[2];
    int32_t upnpState; /* 0 disabled, 1 ok, 2 failed */
    int32_t isWiiConnected; /* 1 connected to an access point */
    char wifiConnectedAP[64];
    int32_t infraLedState; /* 0 off */
} DevState;
TVX_ASSERT_OFFSET(DevState, sdState, 16);
TVX_ASSERT_OFFSET(DevState, sdFreeSpace, 20);
TVX_ASSERT_OFFSET(DevState, sdTotalSpace, 84);
TVX_ASSERT_OFFSET(DevState, ntpState, 148);
TVX_ASSERT_OFFSET(DevState, ddnsState, 152);
TVX_ASSERT_OFFSET(DevState, url, 156);
TVX_ASSERT_OFFSET(DevState, upnpState, 416);
TVX_ASSERT_OFFSET(DevState, isWiiConnected, 420);
TVX_ASSERT_OFFSET(DevState, wifiConnectedAP, 424);
TVX_ASSERT_OFFSET(DevState, infraLedState, 488);
TVX_ASSERT_SIZE(DevState, 492);

/* NET_CFG_SYSTEM_LOG request: one page of the camera's log. */
typedef struct LogSearchParam {
    int32_t offset; /* index of the first entry */
    int32_t count; /* entries wanted: 10 */
} LogSearchParam;
TVX_ASSERT_SIZE(LogSearchParam, 8);

#define LOG_RESULT_MAX 1000
#define LOG_ENTRY_LEN 128

/* NET_CFG_SYSTEM_LOG answer. Entries: "time%2Buser%2Bip%2Btype", UTF-8. */
typedef struct LogResult {
    int32_t totalCnt;
    int32_t curCnt;
    char log[LOG_RESULT_MAX][LOG_ENTRY_LEN];
} LogResult;
TVX_ASSERT_OFFSET(LogResult, log, 8);
TVX_ASSERT_SIZE(LogResult, 128008);

/* NET_CFG_TIMING_REBOOT */
typedef struct TimingRebootConfig {
    int32_t isEnable;
    int32_t intervalDay; /* 7 or 30 */
} TimingRebootConfig;
TVX_ASSERT_SIZE(TimingRebootConfig, 8);

/* NET_CFG_DEV_INFO: device information (texts GB18030). */
typedef struct DevInfo {
    char productName[32];
    char serialNo[64];
    char devName[64];
    char mac[64];
    int32_t year;
    int32_t mon;
    int32_t day;
    int32_t hour;
    int32_t min;
    int32_t sec;
    int32_t timeZone;
    char firmwareVer[64];
    char hardwareVer[64];
} DevInfo;
TVX_ASSERT_OFFSET(DevInfo, serialNo, 32);
TVX_ASSERT_OFFSET(DevInfo, devName, 96);
TVX_ASSERT_OFFSET(DevInfo, mac, 160);
TVX_ASSERT_OFFSET(DevInfo, year, 224);
TVX_ASSERT_OFFSET(DevInfo, sec, 244);
TVX_ASSERT_OFFSET(DevInfo, timeZone, 248);
TVX_ASSERT_OFFSET(DevInfo, firmwareVer, 252);
TVX_ASSERT_OFFSET(DevInfo, hardwareVer, 316);
TVX_ASSERT_SIZE(DevInfo, 380);
#define NET_DEV_INFO_ERROR_NO_PERMISSION 4

#define SESSION_LIST_MAX 8

/* NET_CFG_SESSION_LIST: users logged in to the camera (UTF-8). */
typedef struct SessionList {
    uint32_t usrCnt; /* 0..8 */
    char usrName[SESSION_LIST_MAX][32];
    char sessionIp[SESSION_LIST_MAX][32];
} SessionList;
TVX_ASSERT_OFFSET(SessionList, usrName, 4);
TVX_ASSERT_OFFSET(SessionList, sessionIp, 260);
TVX_ASSERT_SIZE(SessionList, 516);

/* ------------------------------------------------------------------------- */
/* Configuration records: video and image                                    */
/* ------------------------------------------------------------------------- */

/* NET_CFG_STREAM_INFO, slot[1]. */
typedef struct StreamInfo {
    int32_t sensorType;
    int32_t model; /* model number as the encoder reports it */
} StreamInfo;
TVX_ASSERT_SIZE(StreamInfo, 8);

/* NET_CFG_MAIN/SUB_STREAM_PARAM, write: one stored encoding configuration. */
typedef struct VideoStreamParam {
    int32_t streamType; /* index 0..3 of the configuration written */
    int32_t resolution; /* resolution code */
    int32_t bitRate; /* bits per second */
    int32_t frameRate;
    int32_t GOP; /* 10..100 */
    int32_t isVBR; /* 0 CBR, 1 VBR, 2 LBR */
} VideoStreamParam;
TVX_ASSERT_OFFSET(VideoStreamParam, resolution, 4);
TVX_ASSERT_OFFSET(VideoStreamParam, isVBR, 20);
TVX_ASSERT_SIZE(VideoStreamParam, 24);

#define VIDEO_STREAM_CONFIG_COUNT 4

/* The four stored configurations of one stream (filled from the XML answer). */
typedef struct VideoStreamListParam {
    int32_t streamType[VIDEO_STREAM_CONFIG_COUNT];
    int32_t resolution[VIDEO_STREAM_CONFIG_COUNT];
    int32_t bitRate[VIDEO_STREAM_CONFIG_COUNT];
    int32_t frameRate[VIDEO_STREAM_CONFIG_COUNT];
    int32_t GOP[VIDEO_STREAM_CONFIG_COUNT];
    int32_t isVBR[VIDEO_STREAM_CONFIG_COUNT];
} VideoStreamListParam;
TVX_ASSERT_OFFSET(VideoStreamListParam, resolution, 16);
TVX_ASSERT_OFFSET(VideoStreamListParam, bitRate, 32);
TVX_ASSERT_OFFSET(VideoStreamListParam, frameRate, 48);
TVX_ASSERT_OFFSET(VideoStreamListParam, GOP, 64);
TVX_ASSERT_OFFSET(VideoStreamListParam, isVBR, 80);
TVX_ASSERT_SIZE(VideoStreamListParam, 96);

typedef struct VideoStreamListExt {
    int32_t lbrRatio[VIDEO_STREAM_CONFIG_COUNT];
} VideoStreamListExt;
TVX_ASSERT_SIZE(VideoStreamListExt, 16);

typedef struct VideoStreamListParamExt {
    VideoStreamListParam param;
    VideoStreamListExt ext;
} VideoStreamListParamExt;
TVX_ASSERT_OFFSET(VideoStreamListParamExt, ext, 96);
TVX_ASSERT_SIZE(VideoStreamListParamExt, 112);

/* ImageParam, MirrorFlipConfig, PowerFrequency, IRCutState and tagWdrValue
 * are declared with the events in TarvexNetSDK.h. */

/* NET_CFG_SCHEDULE_INFRA_LED: three infrared-light periods. */
typedef struct ScheduleInfraLedConfig {
    int32_t startHour[3];
    int32_t startMin[3];
    int32_t endHour[3];
    int32_t endMin[3];
} ScheduleInfraLedConfig;
TVX_ASSERT_OFFSET(ScheduleInfraLedConfig, startMin, 12);
TVX_ASSERT_OFFSET(ScheduleInfraLedConfig, endHour, 24);
TVX_ASSERT_OFFSET(ScheduleInfraLedConfig, endMin, 36);
TVX_ASSERT_SIZE(ScheduleInfraLedConfig, 48);

#define TVX_MAX_OSDMASKAREA_COUNT 4

/*
 * NET_CFG_PRIVACY_MASK_AREA (also inside the recorder's NVR_CFG_OSD_MASK
 * input): four mask rectangles. Units: x 0..10025 left to right, y -40..10000
 * top to bottom; a slot without width or height is free.
 */
typedef struct OsdMaskArea {
    int32_t x1[TVX_MAX_OSDMASKAREA_COUNT];
    int32_t y1[TVX_MAX_OSDMASKAREA_COUNT];
    int32_t x2[TVX_MAX_OSDMASKAREA_COUNT];
    int32_t y2[TVX_MAX_OSDMASKAREA_COUNT];
} OsdMaskArea;
TVX_ASSERT_OFFSET(OsdMaskArea, y1, 16);
TVX_ASSERT_OFFSET(OsdMaskArea, x2, 32);
TVX_ASSERT_OFFSET(OsdMaskArea, y2, 48);
TVX_ASSERT_SIZE(OsdMaskArea, 64);

/* OSD settings (the recorder's NVR_CFG_OSD input; cameras use int[5] with NET_CFG_OSD). */
typedef struct OSDConfigMsg {
    int32_t isEnableTimeStamp;
    int32_t isEnableDevName;
    int32_t dispPos; /* 0 */
    char devName[64]; /* ASCII */
} OSDConfigMsg;
TVX_ASSERT_OFFSET(OSDConfigMsg, dispPos, 8);
TVX_ASSERT_OFFSET(OSDConfigMsg, devName, 12);
TVX_ASSERT_SIZE(OSDConfigMsg, 76);

/* ------------------------------------------------------------------------- */
/* Configuration records: alarms                                             */
/* ------------------------------------------------------------------------- */

#define TVX_SCHEDULE_DAYS 7 /* one half-hour mask per day, bit j = half hour j (0..47) */

/* Camera alarm actions (linkage bits). */
#define NET_LINKAGE_CAMERA_SOUND 0x01
#define NET_LINKAGE_SEND_MAIL 0x02
#define NET_LINKAGE_SNAPSHOT 0x04
#define NET_LINKAGE_RECORD 0x08
#define NET_LINKAGE_PUSH_MESSAGE 0x80

/* PC-alarm flag word (NET_CFG_PC_ALARM_FLAGS, NET_CFG_PC_ALARM_FLAGS_XML). */
#define NET_PC_ALARM_MOTION_SOUND 0x1
#define NET_PC_ALARM_AUDIO_SOUND 0x2

#define MOTION_DETECT_GRID_ROWS 10

/* NET_CFG_MOTION_DETECT: grid motion detection. */
typedef struct MotionDetectConfig {
    int32_t isEnable;
    int32_t isMovAlarmEnable;
    int32_t isPirAlarmEnable;
    int32_t linkage;
    int32_t snapInterval; /* 1..5 s */
    int32_t sensitivity;
    int32_t triggerInterval; /* 0..10 for 5..15 s */
    int32_t reserved; /* 0 */
    int64_t schedules[TVX_SCHEDULE_DAYS];
    int32_t areas[MOTION_DETECT_GRID_ROWS]; /* row masks, bit c = column c (0..9) */
} MotionDetectConfig;
TVX_ASSERT_OFFSET(MotionDetectConfig, linkage, 12);
TVX_ASSERT_OFFSET(MotionDetectConfig, triggerInterval, 24);
TVX_ASSERT_OFFSET(MotionDetectConfig, schedules, 32);
TVX_ASSERT_OFFSET(MotionDetectConfig, areas, 88);
TVX_ASSERT_SIZE(MotionDetectConfig, 128);

#define ANBAMOTIONCOUNT 3

/* NET_CFG_MOTION_DETECT1: up to three rectangles; units of 1/10000 of the picture. */
typedef struct MotionDetectConfig1 {
    int32_t isEnable;
    int32_t linkage;
    int32_t snapInterval;
    int32_t triggerInterval;
    int32_t isMovAlarmEnable;
    int32_t isPirAlarmEnable;
    int64_t schedules[TVX_SCHEDULE_DAYS];
    int32_t x[ANBAMOTIONCOUNT];
    int32_t y[ANBAMOTIONCOUNT];
    int32_t width[ANBAMOTIONCOUNT];
    int32_t height[ANBAMOTIONCOUNT];
    int32_t sensitivity[ANBAMOTIONCOUNT];
    int32_t valid[ANBAMOTIONCOUNT];
} MotionDetectConfig1;
TVX_ASSERT_OFFSET(MotionDetectConfig1, isMovAlarmEnable, 16);
TVX_ASSERT_OFFSET(MotionDetectConfig1, schedules, 24);
TVX_ASSERT_OFFSET(MotionDetectConfig1, x, 80);
TVX_ASSERT_OFFSET(MotionDetectConfig1, y, 92);
TVX_ASSERT_OFFSET(MotionDetectConfig1, width, 104);
TVX_ASSERT_OFFSET(MotionDetectConfig1, height, 116);
TVX_ASSERT_OFFSET(MotionDetectConfig1, sensitivity, 128);
TVX_ASSERT_OFFSET(MotionDetectConfig1, valid, 140);
TVX_ASSERT_SIZE(MotionDetectConfig1, 152);

/* NET_CFG_AUDIO_ALARM: sound detection. */
typedef struct tagAudioAlarmSetting {
    int32_t isEnableAudioAlarm;
    int32_t audioAlarmSensitivity;
    int64_t schedule[TVX_SCHEDULE_DAYS];
    int32_t linkage;
    int32_t triggerInterval; /* 0..10 for 5..15 s */
    int32_t snapInterval; /* 1..5 s */
    int32_t reserved; /* 0 */
} tagAudioAlarmSetting;
TVX_ASSERT_OFFSET(tagAudioAlarmSetting, schedule, 8);
TVX_ASSERT_OFFSET(tagAudioAlarmSetting, linkage, 64);
TVX_ASSERT_OFFSET(tagAudioAlarmSetting, triggerInterval, 68);
TVX_ASSERT_OFFSET(tagAudioAlarmSetting, snapInterval, 72);
TVX_ASSERT_SIZE(tagAudioAlarmSetting, 80);

/* NET_CFG_ALARM_RECORD */
typedef struct AlarmRecordConfig {
    int32_t isEnablePreRecord;
    int32_t preRecordTime; /* 1..5 s */
    int32_t alarmRecordTime;
} AlarmRecordConfig;
TVX_ASSERT_SIZE(AlarmRecordConfig, 12);

/* ------------------------------------------------------------------------- */
/* Configuration records: recording and snapshots                            */
/* ------------------------------------------------------------------------- */

#define RECORD_PATH_SD 0
#define RECORD_PATH_FTP 2
#define RECORD_PATH_NONE 0xFFFF

/* NET_CFG_RECORD_PATH */
typedef struct RecordPath {
    int32_t setResult; /* written by the camera on a set; -5 is reported */
    int32_t path; /* RECORD_PATH_SD, RECORD_PATH_FTP or RECORD_PATH_NONE */
    int32_t freeCapacity;
    int32_t totalCapacity;
} RecordPath;
TVX_ASSERT_SIZE(RecordPath, 16);

/* NET_CFG_SCHEDULE_RECORD (also inside the recorder's NVR_CFG_SCHEDULE_RECORD input). */
typedef struct ScheduleRecordConfig {
    int32_t isEnable;
    int32_t recordLevel;
    int32_t spaceFullMode;
    int32_t isEnableAudio;
    int64_t schedules[TVX_SCHEDULE_DAYS];
} ScheduleRecordConfig;
TVX_ASSERT_OFFSET(ScheduleRecordConfig, schedules, 16);
TVX_ASSERT_SIZE(ScheduleRecordConfig, 72);

/* NET_CFG_SNAP */
typedef struct SnapConfig {
    int32_t snapPicQuality;
    int32_t saveLocation; /* 0 SD card, 1 none (with SD), 2 FTP, 0xFFFF none (without SD) */
} SnapConfig;
TVX_ASSERT_SIZE(SnapConfig, 8);

/* NET_CFG_SCHEDULE_SNAP */
typedef struct ScheduleSnapConfig {
    int32_t isEnable;
    int32_t snapInterval; /* seconds */
    int64_t schedule[TVX_SCHEDULE_DAYS];
} ScheduleSnapConfig;
TVX_ASSERT_OFFSET(ScheduleSnapConfig, schedule, 8);
TVX_ASSERT_SIZE(ScheduleSnapConfig, 64);

/* ------------------------------------------------------------------------- */
/* Configuration records: PTZ presets and cruises                            */
/* ------------------------------------------------------------------------- */

#define PTZ_PRESET_MAX 16
#define PTZ_CRUISE_MAP_MAX 8
#define PTZ_CRUISE_POINT_MAX 8
#define PTZ_LIST_NAME_LEN 128

/* NET_CFG_PRESET_POINT_LIST (and the recorder's preset list). */
typedef struct PresetPointList {
    int32_t result;
    int32_t pointCnt;
    char pointName[PTZ_PRESET_MAX][PTZ_LIST_NAME_LEN];
} PresetPointList;
TVX_ASSERT_OFFSET(PresetPointList, pointCnt, 4);
TVX_ASSERT_OFFSET(PresetPointList, pointName, 8);
TVX_ASSERT_SIZE(PresetPointList, 2056);

/* NET_CFG_CRUISE_MAP_LIST (and the recorder's cruise-map list). */
typedef struct CruiseMapList {
    int32_t cruiseMapCnt;
    char cruiseMapName[PTZ_CRUISE_MAP_MAX][PTZ_LIST_NAME_LEN];
} CruiseMapList;
TVX_ASSERT_OFFSET(CruiseMapList, cruiseMapName, 4);
TVX_ASSERT_SIZE(CruiseMapList, 1028);

/* NET_CFG_CRUISE_MAP_INFO, NET_CFG_CRUISE_MAP_SET: one cruise map. */
typedef struct TvxCruiseMapInfo {
    char cruiseMapName[PTZ_LIST_NAME_LEN];
    char pointName[PTZ_CRUISE_POINT_MAX][PTZ_LIST_NAME_LEN]; /* preset names in cruise order */
    int32_t getResutl;
} TvxCruiseMapInfo;
TVX_ASSERT_OFFSET(TvxCruiseMapInfo, pointName, 128);
TVX_ASSERT_OFFSET(TvxCruiseMapInfo, getResutl, 1152);
TVX_ASSERT_SIZE(TvxCruiseMapInfo, 1156);

/* NET_CFG_CRUISE_LINGER_TIME */
typedef struct TvxCruisePrePointLingerTime {
    char cruiseMapName[PTZ_LIST_NAME_LEN];
    int32_t time[PTZ_CRUISE_POINT_MAX];
} TvxCruisePrePointLingerTime;
TVX_ASSERT_OFFSET(TvxCruisePrePointLingerTime, time, 128);
TVX_ASSERT_SIZE(TvxCruisePrePointLingerTime, 160);

/* NET_CFG_CRUISE_TIME_CUSTOMED */
typedef struct CruiseTimeCustomed {
    uint32_t time; /* minutes */
    int32_t customed; /* 1: the custom time applies (low byte read) */
} CruiseTimeCustomed;
TVX_ASSERT_SIZE(CruiseTimeCustomed, 8);

/* ------------------------------------------------------------------------- */
/* SD-card playback (NET_CFG_SD_*, on a login of its own)                    */
/* ------------------------------------------------------------------------- */

#define SD_RECORD_PAGE_MAX 10
#define SD_RECORD_NAME_LEN 256

/* NET_CFG_SD_RECORD_SEARCH request. */
typedef struct SdRecordSearchParam {
    char reserved[260]; /* empty */
    uint32_t startTime; /* seconds */
    uint32_t endTime; /* seconds */
    int32_t type; /* file type asked for */
    int32_t startIndex; /* first file wanted, 0-based */
} SdRecordSearchParam;
TVX_ASSERT_OFFSET(SdRecordSearchParam, startTime, 260);
TVX_ASSERT_OFFSET(SdRecordSearchParam, endTime, 264);
TVX_ASSERT_OFFSET(SdRecordSearchParam, type, 268);
TVX_ASSERT_OFFSET(SdRecordSearchParam, startIndex, 272);
TVX_ASSERT_SIZE(SdRecordSearchParam, 276);

/* NET_CFG_SD_RECORD_SEARCH answer: one page of file names. */
typedef struct SdRecordList {
    int32_t total; /* files matching the search */
    int32_t count; /* names in this page, at most 10 */
    char names[SD_RECORD_PAGE_MAX][SD_RECORD_NAME_LEN];
} SdRecordList;
TVX_ASSERT_OFFSET(SdRecordList, names, 8);
TVX_ASSERT_SIZE(SdRecordList, 2568);

#define SD_PLAY_MSG_START_RESULT 782

/* NET_CFG_SD_MESSAGE: the next pending playback message. */
typedef struct SdPlayMessage {
    int32_t code; /* SD_PLAY_MSG_START_RESULT carries a StartPlayResultMsg */
    int32_t reserved;
    char payload[1024];
} SdPlayMessage;
TVX_ASSERT_OFFSET(SdPlayMessage, payload, 8);
TVX_ASSERT_SIZE(SdPlayMessage, 1032);

typedef struct StartPlayResultMsg {
    int32_t result; /* 0: the camera plays the file */
    int32_t width;
    int32_t height;
    int32_t totalFrames;
    int32_t totalMs;
    char reserved[32];
} StartPlayResultMsg;
TVX_ASSERT_OFFSET(StartPlayResultMsg, reserved, 20);
TVX_ASSERT_SIZE(StartPlayResultMsg, 52);

/*
 * NET_CFG_SD_VIDEO_FRAME / NET_CFG_SD_AUDIO_FRAME: a frame owned by the
 * library, valid until the next frame call of the same kind on the login.
 * length bytes of data follow the header at SD_PLAY_FRAME_DATA_OFFSET: a
 * planar YUV 4:2:0 picture without row padding, or PCM audio.
 */
typedef struct SdPlayFrame {
    uint8_t reserved[56];
    int32_t length;
} SdPlayFrame;
TVX_ASSERT_OFFSET(SdPlayFrame, length, 56);
TVX_ASSERT_SIZE(SdPlayFrame, 60);
#define SD_PLAY_FRAME_DATA_OFFSET 60
#define SD_PLAY_FRAME_DATA(frame) ((const uint8_t*)(frame) + SD_PLAY_FRAME_DATA_OFFSET)

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TARVEX_NET_CONFIG_H */
