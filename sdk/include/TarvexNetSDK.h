/*
 * TarvexNetSDK.h: the device library's C interface.
 *
 * Cameras are reached through the TARVEX_NET_ functions, recorders through the
 * TARVEX_NVR_ functions. Login, stream and playback handles are signed 64-bit;
 * a handle below 0 means failure. A TVX_BOOL result succeeds when its low byte
 * is non-zero. Callbacks run on the library's own threads with the user
 * pointer given when they were registered; records handed to a callback are
 * valid only during the call.
 *
 * Every record here is a wire format shared with the library and the devices:
 * field order, widths and offsets are fixed and checked at compile time.
 * Records keep the platform's natural alignment (LP64); reserved bytes are
 * spelled out where the layout has gaps.
 *
 * The camera and recorder configuration codes and their records live in
 * TarvexNetConfig.h and TarvexNvrConfig.h, included at the end.
 */
#ifndef TARVEX_NET_SDK_H
#define TARVEX_NET_SDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------- */
/* Basics                                                                    */
/* ------------------------------------------------------------------------- */

#if defined(__GNUC__)
#define TVX_API __attribute__((visibility("default")))
#else
#define TVX_API
#endif

/* Compile-time layout checks that work from C11 and C++. */
#ifdef __cplusplus
#define TVX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TVX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
#define TVX_ASSERT_SIZE(type, size) TVX_STATIC_ASSERT(sizeof(type) == (size), #type " has the wrong size")
#define TVX_ASSERT_OFFSET(type, field, off)                                                                  \
    TVX_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " is at the wrong offset")

TVX_STATIC_ASSERT(sizeof(void*) == 8, "the device library is built for 64-bit platforms only");

/* Library boolean: success when the low byte is non-zero. */
typedef int32_t TVX_BOOL;
#define TVX_TRUE 1
#define TVX_FALSE 0
#define TVX_SUCCEEDED(b) ((((uint32_t)(b)) & 0xffu) != 0u)

/* Login, stream, talk and playback handles. Below 0 means failure. */
typedef int64_t TVX_HANDLE;
#define TVX_INVALID_HANDLE ((TVX_HANDLE)-1)

/* ------------------------------------------------------------------------- */
/* Result codes (written into LoginParam.result and returned by PTZ calls)   */
/* ------------------------------------------------------------------------- */

enum TvxResultCode {
    NET_RET_SUCCESS = 0,
    NET_RET_FAILED = 1,
    NET_RET_USER_OR_PASSWORD_INCORRECT = 2,
    NET_RET_USERS_EXCEEDED = 3,
    NET_RET_NO_PERMISSION = 4,
    NET_RET_UNSUPPORTED = 5,
    NET_RET_NOT_IMPLEMENTED = 6, /* shown as "unsupported" */
    NET_RET_PARAMETER_ERROR = 7,
    NET_RET_UNDEFINED = 8, /* never given a text of its own: shown as an unknown error */
    NET_RET_NOT_LOGGED_IN = 9,
    NET_RET_DEVICE_OFFLINE = 10,
    NET_RET_ACCESS_DENIED = 11,
    NET_RET_DATA_ERROR = 12,
    NET_RET_USER_NOT_EXIST = 13,
    NET_RET_SYSTEM_BUSY = 14,
    NET_RET_PASSWORD_INCORRECT = 15, /* shown as "user or password incorrect" */
    NET_RET_NEED_SET_PASSWORD = 16,
    NET_RET_LOCKED = 17,
    NET_RET_HANDLE_ERROR = 0xf000000, /* unknown or closed handle */
    NET_RET_API_TIMEOUT = 0xfd00000, /* a request got no answer in time */
    NET_RET_USER_CANCEL = 0xfe00000, /* the caller cancelled */
    NET_RET_TIMEOUT = 0xff00000 /* the device could not be reached in time */
};

/* ------------------------------------------------------------------------- */
/* Login                                                                     */
/* ------------------------------------------------------------------------- */

#define TVX_LOGIN_IP_LEN 128
#define TVX_LOGIN_UID_LEN 32
#define TVX_LOGIN_USER_LEN 128
#define TVX_LOGIN_PASSWORD_LEN 128
#define TVX_LOGIN_MAC_LEN 20

/*
 * Login request of TARVEX_NET_Login / TARVEX_NVR_Login. The caller zero-fills
 * it and sets the texts (each NUL-terminated within its width); the library
 * writes the result code. With eventThread 0 no events are delivered for the
 * login even when a callback is registered.
 */
typedef struct LoginParam {
    char ip[TVX_LOGIN_IP_LEN]; /* IP address or host name */
    char uid[TVX_LOGIN_UID_LEN]; /* serial number (P2P UID) */
    uint16_t port; /* device port */
    char userName[TVX_LOGIN_USER_LEN];
    char password[TVX_LOGIN_PASSWORD_LEN];
    uint8_t reserved0[2];
    int32_t uidEmpty; /* 1 when uid is the empty string, else 0 */
    char mac[TVX_LOGIN_MAC_LEN]; /* MAC address */
    int32_t result; /* result code (TvxResultCode), written by the library */
    uint8_t eventThread; /* 1: deliver events for this login */
    uint8_t reserved1[3];
} LoginParam;
TVX_ASSERT_OFFSET(LoginParam, ip, 0);
TVX_ASSERT_OFFSET(LoginParam, uid, 128);
TVX_ASSERT_OFFSET(LoginParam, port, 160);
TVX_ASSERT_OFFSET(LoginParam, userName, 162);
TVX_ASSERT_OFFSET(LoginParam, password, 290);
TVX_ASSERT_OFFSET(LoginParam, uidEmpty, 420);
TVX_ASSERT_OFFSET(LoginParam, mac, 424);
TVX_ASSERT_OFFSET(LoginParam, result, 444);
TVX_ASSERT_OFFSET(LoginParam, eventThread, 448);
TVX_ASSERT_SIZE(LoginParam, 452);

/* ------------------------------------------------------------------------- */
/* Live streams and talk-back                                                */
/* ------------------------------------------------------------------------- */

enum NET_STREAM_TYPE { NET_STREAM_MAIN = 0, NET_STREAM_SUB = 1 };

/* Frame type of every delivered frame. */
typedef enum StreamFrameType {
    NET_FRAME_VIDEO = 1, /* H.264 Annex B, 4-byte start codes, one access unit */
    NET_FRAME_AUDIO = 2 /* PCM audio, 8 kHz 16-bit mono */
} StreamFrameType;

/* Live-stream request of TARVEX_NET_RealPlay / TARVEX_NVR_RealPlay. */
typedef struct RealPlayParam {
    uint8_t reserved[208]; /* zero */
    uint64_t streamType; /* NET_STREAM_MAIN or NET_STREAM_SUB */
    int64_t channel; /* channel index (0 for a camera) */
} RealPlayParam;
TVX_ASSERT_OFFSET(RealPlayParam, streamType, 208);
TVX_ASSERT_OFFSET(RealPlayParam, channel, 216);
TVX_ASSERT_SIZE(RealPlayParam, 224);

/*
 * Live frame callback: stream handle, frame type (StreamFrameType), frame
 * bytes, their length, the user pointer and the time stamp in seconds. The
 * bytes are valid only during the call.
 */
typedef void (*TVX_REALDATA_CALLBACK)(
    TVX_HANDLE hReal, int frameType, void* data, int length, void* user, double timeStamp);

/* ------------------------------------------------------------------------- */
/* Events                                                                    */
/* ------------------------------------------------------------------------- */

#define NET_EVENT_PAYLOAD_LEN 1024
#define NVR_EVENT_PAYLOAD_LEN 61440

/* Camera event types (NetEvent.type). */
typedef enum NET_EVENT {
    NET_EVENT_IRCUT_STATE = 3, /* IRCutState */
    NET_EVENT_PRESET_POINT = 5, /* PresetPointChange */
    NET_EVENT_CRUISE_MAP = 6, /* CruiseMapChange */
    NET_EVENT_MIRROR_FLIP = 7, /* MirrorFlipConfig */
    NET_EVENT_IMAGE_PARAM = 9, /* ImageParam */
    NET_EVENT_ALARM = 10, /* NetAlarmEvent */
    NET_EVENT_POWER_FREQUENCY = 11, /* PowerFrequency */
    NETSTATE_CONNECTERROR_EVENT_CHG = 15, /* connection to the camera lost; no payload */
    NETSTATE_RECONNECTRESULT = 16, /* connection to the camera back; no payload */
    NET_EVENT_PC_AUDIO_ALARM = 17, /* PCAudioAlarmParam */
    NET_EVENT_WDR = 1281 /* tagWdrValue */
} NET_EVENT;

/* Recorder event types (NvrEvent.type). */
typedef enum NVR_EVENT {
    NVR_EVENT_IR = 3, /* NvrIRState */
    NVR_EVENT_PRESET = 4, /* NvrPresetChange */
    NVR_EVENT_CRUISE = 5, /* NvrCruiseChange */
    NVR_EVENT_IMAGE_SETTING = 8, /* NvrImageSetting */
    NVR_EVENT_CHANNEL_ALARM = 9, /* NvrChannelAlarm */
    NVR_EVENT_CHANNEL_STATE = 13, /* ConnectConfigList */
    NVR_EVENT_CHANNEL_ABILITY = 15, /* NvrChannelAbility */
    NVR_EVENT_DOWNLOAD_PROGRESS = 100 /* NvrDownloadProgress */
} NVR_EVENT;

/* Camera event record; the payload record starts at payload[0]. */
typedef struct NetEvent {
    uint32_t type; /* NET_EVENT */
    int32_t reserved;
    char payload[NET_EVENT_PAYLOAD_LEN];
} NetEvent;
TVX_ASSERT_OFFSET(NetEvent, payload, 8);
TVX_ASSERT_SIZE(NetEvent, 1032);

/* Recorder event record; the payload record starts at payload[0]. */
typedef struct NvrEvent {
    uint32_t type; /* NVR_EVENT */
    int32_t reserved;
    char payload[NVR_EVENT_PAYLOAD_LEN];
} NvrEvent;
TVX_ASSERT_OFFSET(NvrEvent, payload, 8);
TVX_ASSERT_SIZE(NvrEvent, 61448);

/* Event callbacks: login handle, event record, user pointer. */
typedef void (*TVX_NET_EVENT_CALLBACK)(TVX_HANDLE hLogin, NetEvent* event, void* user);
typedef void (*TVX_NVR_EVENT_CALLBACK)(TVX_HANDLE hLogin, NvrEvent* event, void* user);

/* --- camera event payloads (also answers of camera configuration codes) --- */

/* IR-cut state: manual choice and IR-cut mode (mode 1 is manual). */
typedef struct IRCutState {
    int32_t state;
    int32_t mode;
} IRCutState;
TVX_ASSERT_SIZE(IRCutState, 8);

typedef struct MirrorFlipConfig {
    int32_t isMirror; /* non-zero = on */
    int32_t isFlip; /* non-zero = on */
} MirrorFlipConfig;
TVX_ASSERT_SIZE(MirrorFlipConfig, 8);

typedef struct PowerFrequency {
    int32_t freq; /* the device's frequency code */
} PowerFrequency;
TVX_ASSERT_SIZE(PowerFrequency, 4);

typedef struct ImageParam {
    int32_t hue;
    int32_t saturation;
    int32_t contrast;
    int32_t sharpness;
    int32_t brightness;
} ImageParam;
TVX_ASSERT_OFFSET(ImageParam, hue, 0);
TVX_ASSERT_OFFSET(ImageParam, saturation, 4);
TVX_ASSERT_OFFSET(ImageParam, contrast, 8);
TVX_ASSERT_OFFSET(ImageParam, sharpness, 12);
TVX_ASSERT_OFFSET(ImageParam, brightness, 16);
TVX_ASSERT_SIZE(ImageParam, 20);

typedef struct tagWdrValue {
    int32_t wdr; /* WDR mode: 0 off, any other value on */
} tagWdrValue;
TVX_ASSERT_SIZE(tagWdrValue, 4);

#define TVX_CRUISE_MAP_MAX 8
#define TVX_PRESET_POINT_MAX 16
#define TVX_PTZ_NAME_LEN 32

/* The camera's cruise maps changed. */
typedef struct CruiseMapChange {
    int32_t count; /* 0 to 8 */
    char mapName[TVX_CRUISE_MAP_MAX][TVX_PTZ_NAME_LEN]; /* NUL-terminated ASCII */
    char reserved[32];
} CruiseMapChange;
TVX_ASSERT_OFFSET(CruiseMapChange, mapName, 4);
TVX_ASSERT_OFFSET(CruiseMapChange, reserved, 260);
TVX_ASSERT_SIZE(CruiseMapChange, 292);

/* The camera's preset points changed. */
typedef struct PresetPointChange {
    int32_t count; /* 0 to 16 */
    char presetName[TVX_PRESET_POINT_MAX][TVX_PTZ_NAME_LEN]; /* NUL-terminated ASCII */
    char reserved[32];
} PresetPointChange;
TVX_ASSERT_OFFSET(PresetPointChange, presetName, 4);
TVX_ASSERT_OFFSET(PresetPointChange, reserved, 516);
TVX_ASSERT_SIZE(PresetPointChange, 548);

/* PC-audio alarm: byte 2 is the alarm mask (bit n = channel n + 1), byte 4
 * the channel counted from 1 (0 = any). */
typedef struct PCAudioAlarmParam {
    uint8_t type;
    uint8_t state;
    uint8_t alarmMask;
    uint8_t reserved;
    uint8_t channel;
} PCAudioAlarmParam;
TVX_ASSERT_OFFSET(PCAudioAlarmParam, alarmMask, 2);
TVX_ASSERT_OFFSET(PCAudioAlarmParam, channel, 4);
TVX_ASSERT_SIZE(PCAudioAlarmParam, 5);

/* Camera alarm: the alarm counts when alarmType is 0, 1 or 2. */
typedef struct NetAlarmEvent {
    int32_t channel;
    int32_t alarmType; /* 0, 1 or 2: an alarm of the camera; other values are not alarms */
    int32_t state;
    int32_t reserved;
} NetAlarmEvent;
TVX_ASSERT_OFFSET(NetAlarmEvent, alarmType, 4);
TVX_ASSERT_SIZE(NetAlarmEvent, 16);

/* --- recorder event payloads --- */

#define NVR_MAX_CHANNEL 32

/* Alarmed channels: bit i = channel index i, in either mask. */
typedef struct NvrChannelAlarm {
    uint32_t alarmMask;
    uint32_t alarmMask2;
} NvrChannelAlarm;
TVX_ASSERT_SIZE(NvrChannelAlarm, 8);

/* One recorder channel and the camera bound to it. */
typedef struct ConnectConfig {
    int32_t channel; /* channel index */
    int32_t isEnable; /* 1: a camera is bound to the channel */
    int32_t state; /* 1: connected */
    int32_t protocol;
    uint32_t ip; /* camera IPv4 address, network byte order */
    char mac[16]; /* camera MAC address */
    char name[64]; /* camera name */
    uint32_t port; /* camera port */
    uint32_t reserved[3];
} ConnectConfig;
TVX_ASSERT_OFFSET(ConnectConfig, channel, 0);
TVX_ASSERT_OFFSET(ConnectConfig, isEnable, 4);
TVX_ASSERT_OFFSET(ConnectConfig, state, 8);
TVX_ASSERT_OFFSET(ConnectConfig, ip, 16);
TVX_ASSERT_OFFSET(ConnectConfig, mac, 20);
TVX_ASSERT_OFFSET(ConnectConfig, name, 36);
TVX_ASSERT_OFFSET(ConnectConfig, port, 100);
TVX_ASSERT_SIZE(ConnectConfig, 116);

/* Channel states of a recorder (NVR_EVENT_CHANNEL_STATE). */
typedef struct ConnectConfigList {
    ConnectConfig config[NVR_MAX_CHANNEL];
    int32_t count;
} ConnectConfigList;
TVX_ASSERT_OFFSET(ConnectConfigList, count, 3712);
TVX_ASSERT_SIZE(ConnectConfigList, 3716);

/* Image setting of one recorder channel. */
typedef struct NvrImageSetting {
    int32_t channel;
    uint8_t brightness;
    uint8_t contrast;
    uint8_t hue;
    uint8_t saturation;
    uint8_t sharpness;
    uint8_t reserved[3];
} NvrImageSetting;
TVX_ASSERT_OFFSET(NvrImageSetting, brightness, 4);
TVX_ASSERT_OFFSET(NvrImageSetting, sharpness, 8);
TVX_ASSERT_SIZE(NvrImageSetting, 12);

/* Infrared state of one recorder channel. */
typedef struct NvrIRState {
    int32_t channel;
    int32_t mode;
    int32_t enable;
} NvrIRState;
TVX_ASSERT_SIZE(NvrIRState, 12);

/* Capabilities of one recorder channel (NVR_EVENT_CHANNEL_ABILITY). */
typedef struct NvrChannelAbility {
    uint32_t channel; /* channel index */
    uint32_t model;
    uint32_t reserved;
    uint32_t sensorType;
    uint32_t wifiType;
    uint32_t sdFlag;
    uint32_t outdoorFlag;
    uint32_t ptFlag;
    uint32_t zoomFlag;
    uint32_t rs485Flag;
    uint32_t ioAlarmFlag;
    uint32_t onvifFlag;
    uint32_t p2pFlag;
    uint32_t wpsFlag;
    uint32_t audioFlag;
    uint32_t talkFlag;
    char modelName[64];
    char version[64];
    char serial[64];
    char extra[64];
} NvrChannelAbility;
TVX_ASSERT_OFFSET(NvrChannelAbility, model, 4);
TVX_ASSERT_OFFSET(NvrChannelAbility, sensorType, 12);
TVX_ASSERT_OFFSET(NvrChannelAbility, talkFlag, 60);
TVX_ASSERT_OFFSET(NvrChannelAbility, modelName, 64);
TVX_ASSERT_SIZE(NvrChannelAbility, 320);

/* Cruise maps of a recorder channel changed. */
typedef struct NvrCruiseChange {
    int32_t channel;
    uint8_t count;
    char mapName[TVX_CRUISE_MAP_MAX][TVX_PTZ_NAME_LEN];
    char reserved[32];
} NvrCruiseChange;
TVX_ASSERT_OFFSET(NvrCruiseChange, count, 4);
TVX_ASSERT_OFFSET(NvrCruiseChange, mapName, 5);
TVX_ASSERT_SIZE(NvrCruiseChange, 296);

/* Presets of a recorder channel changed. */
typedef struct NvrPresetChange {
    int32_t channel;
    uint8_t count;
    char presetName[TVX_PRESET_POINT_MAX][TVX_PTZ_NAME_LEN];
    char reserved[32];
} NvrPresetChange;
TVX_ASSERT_OFFSET(NvrPresetChange, count, 4);
TVX_ASSERT_OFFSET(NvrPresetChange, presetName, 5);
TVX_ASSERT_SIZE(NvrPresetChange, 552);

/* Download progress: percent (100 done, above 100 failed) and file index. */
typedef struct NvrDownloadProgress {
    float progress;
    int32_t index;
} NvrDownloadProgress;
TVX_ASSERT_OFFSET(NvrDownloadProgress, index, 4);
TVX_ASSERT_SIZE(NvrDownloadProgress, 8);

/* ------------------------------------------------------------------------- */
/* PTZ                                                                       */
/* ------------------------------------------------------------------------- */

/*
 * Named PTZ commands. Directions, zoom and focus use the codes 2 to 7 and
 * 11 to 19 (param1: 1 pressed, 0 released; param2: speed); the library passes
 * every code to the device unchanged.
 */
enum PTZ_CMD {
    PTZ_CMD_ADD_PRESET = 29, /* param1: preset index + 1, name: new preset name */
    PTZ_CMD_DEL_PRESET = 31, /* param1: preset index + 1, name: preset name */
    PTZ_CMD_GOTO_PRESET = 32, /* param1: preset index + 1, name: preset name */
    PTZ_CMD_START_CRUISE = 44, /* name: cruise map */
    PTZ_CMD_STOP_CRUISE = 45 /* name: cruise map */
};
#define PTZ_CMD_NAME_MAX 128 /* names are at most 127 bytes plus the terminator */

/* Results of the preset commands. */
enum PTZ_PRESET_RESULT {
    PTZ_PRESET_OK = 0,
    PTZ_PRESET_NOT_EXIST = 1,
    PTZ_PRESET_PARAM_ERROR = 2,
    PTZ_PRESET_STARTUP = 3, /* the start-up preset cannot be changed */
    PTZ_PRESET_EXISTS = 4,
    PTZ_PRESET_FAILED = -1
};

/* PTZ command, passed by value. */
typedef struct PTZCommand {
    int32_t cmd; /* PTZ_CMD or a direction, zoom or focus code */
    int32_t param1; /* 1 pressed / 0 released; preset index + 1 for preset commands */
    int32_t param2; /* speed */
    int32_t param3; /* further parameter */
    int32_t param4; /* 0 */
    uint8_t reserved[4];
    const char* name; /* preset or cruise-map name (NUL-terminated ASCII), or null */
} PTZCommand;
TVX_ASSERT_OFFSET(PTZCommand, param1, 4);
TVX_ASSERT_OFFSET(PTZCommand, param2, 8);
TVX_ASSERT_OFFSET(PTZCommand, param3, 12);
TVX_ASSERT_OFFSET(PTZCommand, param4, 16);
TVX_ASSERT_OFFSET(PTZCommand, name, 24);
TVX_ASSERT_SIZE(PTZCommand, 32);

/* ------------------------------------------------------------------------- */
/* Recorder playback, record search and download                             */
/* ------------------------------------------------------------------------- */

/* Playback request. */
typedef struct PlaybackParam {
    int32_t channelMask; /* bit i = channel index i */
    int32_t start; /* seconds since 1970 */
    int32_t end; /* seconds since 1970 */
    int32_t reserved; /* 0 */
} PlaybackParam;
TVX_ASSERT_SIZE(PlaybackParam, 16);

typedef enum NvrPlaybackCommand {
    NVR_PB_CMD_SEEK = 0, /* value: target time, seconds since 1970 */
    NVR_PB_CMD_PAUSE = 1, /* value 0 */
    NVR_PB_CMD_RESUME = 2, /* value 0 */
    NVR_PB_CMD_FAST = 3, /* value n: forward at n times normal speed */
    NVR_PB_CMD_SLOW = 4, /* value n: forward at 1/n of normal speed */
    NVR_PB_CMD_BACKWARD = 5 /* value n: backward at n times normal speed */
} NvrPlaybackCommand;

typedef enum NvrPlaybackEvent {
    NVR_PB_EVENT_END = 0, /* the end of the searched records was reached */
    NVR_PB_EVENT_RESUMED = 1, /* data flows again */
    NVR_PB_EVENT_FILLED = 2 /* repositioning after a seek is done */
} NvrPlaybackEvent;

/* Record kinds: bits 1 and 2 are normal recordings, 4 and 8 alarm recordings. */
typedef enum TvxNvrRecordType {
    NVR_RECTYPE_NORMAL_1 = 1,
    NVR_RECTYPE_NORMAL_2 = 2,
    NVR_RECTYPE_ALARM_1 = 4,
    NVR_RECTYPE_ALARM_2 = 8,
    NVR_RECTYPE_NORMAL = 3,
    NVR_RECTYPE_ALARM = 12,
    NVR_RECTYPE_ALL = 15
} TvxNvrRecordType;

/* One found recording. */
typedef struct NvrRecordNode {
    uint32_t fileId;
    int8_t channel; /* channel index */
    uint8_t reserved0[3];
    uint32_t size; /* bytes */
    uint32_t start; /* seconds since 1970 */
    uint32_t end; /* seconds since 1970 */
    int8_t type; /* one TvxNvrRecordType bit */
    uint8_t reserved1[3];
} NvrRecordNode;
TVX_ASSERT_OFFSET(NvrRecordNode, channel, 4);
TVX_ASSERT_OFFSET(NvrRecordNode, size, 8);
TVX_ASSERT_OFFSET(NvrRecordNode, start, 12);
TVX_ASSERT_OFFSET(NvrRecordNode, end, 16);
TVX_ASSERT_OFFSET(NvrRecordNode, type, 20);
TVX_ASSERT_SIZE(NvrRecordNode, 24);

/*
 * Playback frame callback: playback handle, channel index, frame type
 * (StreamFrameType), frame bytes, length, user pointer, time stamp in seconds.
 */
typedef void (*TVX_PLAYBACK_DATA_CALLBACK)(
    TVX_HANDLE hPlayback, int channel, int frameType, void* data, int length, void* user, double timeStamp);
/* Playback event callback: playback handle, event (NvrPlaybackEvent), user pointer. */
typedef void (*TVX_PLAYBACK_EVENT_CALLBACK)(TVX_HANDLE hPlayback, int event, void* user);

/* One camera on a recorder's network. */
typedef struct IpcListNode {
    char mac[64]; /* MAC address text */
    char name[21]; /* device name */
    char serviceAddr[128]; /* service address */
    uint8_t reserved0[3];
    uint32_t ip; /* IPv4 address, network byte order */
    uint16_t mediaPort;
    uint16_t webPort;
    int8_t protocol; /* protocol bit set */
    int8_t productType;
    uint8_t reserved1[2];
    int32_t reserved2[3];
} IpcListNode;
TVX_ASSERT_OFFSET(IpcListNode, name, 64);
TVX_ASSERT_OFFSET(IpcListNode, serviceAddr, 85);
TVX_ASSERT_OFFSET(IpcListNode, ip, 216);
TVX_ASSERT_OFFSET(IpcListNode, mediaPort, 220);
TVX_ASSERT_OFFSET(IpcListNode, webPort, 222);
TVX_ASSERT_OFFSET(IpcListNode, protocol, 224);
TVX_ASSERT_OFFSET(IpcListNode, productType, 225);
TVX_ASSERT_OFFSET(IpcListNode, reserved2, 228);
TVX_ASSERT_SIZE(IpcListNode, 240);

/* ------------------------------------------------------------------------- */
/* Search, discovery and capabilities                                        */
/* ------------------------------------------------------------------------- */

/* Device types of a search result. */
enum SearchDeviceType { SEARCH_DEVICE_IPC = 0, SEARCH_DEVICE_IPC2 = 2, SEARCH_DEVICE_NVR = 3 };

/* One search or discovery result. */
typedef struct SearchNode {
    char mac[16]; /* MAC address, ASCII */
    char name[24]; /* device name, GB18030 */
    uint32_t ip; /* IPv4 address, network byte order */
    uint32_t netmask; /* network byte order */
    uint32_t gateway; /* network byte order */
    uint32_t dns; /* network byte order */
    int32_t devType; /* SearchDeviceType */
    uint16_t mediaPort; /* RTSP port */
    uint16_t webPort;
    uint32_t reserved[3];
    char uid[36]; /* P2P UID, ASCII */
} SearchNode;
TVX_ASSERT_OFFSET(SearchNode, name, 16);
TVX_ASSERT_OFFSET(SearchNode, ip, 40);
TVX_ASSERT_OFFSET(SearchNode, netmask, 44);
TVX_ASSERT_OFFSET(SearchNode, devType, 56);
TVX_ASSERT_OFFSET(SearchNode, mediaPort, 60);
TVX_ASSERT_OFFSET(SearchNode, webPort, 62);
TVX_ASSERT_OFFSET(SearchNode, reserved, 64);
TVX_ASSERT_OFFSET(SearchNode, uid, 76);
TVX_ASSERT_SIZE(SearchNode, 112);

/* Camera product and capability record (NET_CFG_PRODUCT_ALL_INFO). */
typedef struct ProductAllInfo {
    int32_t model; /* model number */
    char modelName[32];
    int32_t hardwareVersion;
    int32_t sensorType;
    int32_t wifiType;
    int32_t features[4]; /* features[3] (byte 60) bit 2: timed reboot supported */
    int32_t sdFlag;
    int32_t outdoorFlag;
    int32_t ptFlag; /* pan/tilt */
    int32_t zoomFlag;
    int32_t rs485Flag;
    int32_t ioAlarmFlag;
    int32_t onvifFlag;
    int32_t p2pFlag;
    int32_t wpsFlag;
    int32_t audioFlag;
    int32_t talkFlag;
    int32_t lensFlags[4]; /* lensFlags[1] (byte 112) bit 0: focus control */
    char firmwareVersion[64];
    int32_t extFlags[19]; /* extFlags[17] (byte 256): status light present */
} ProductAllInfo;
TVX_ASSERT_OFFSET(ProductAllInfo, modelName, 4);
TVX_ASSERT_OFFSET(ProductAllInfo, hardwareVersion, 36);
TVX_ASSERT_OFFSET(ProductAllInfo, sensorType, 40);
TVX_ASSERT_OFFSET(ProductAllInfo, wifiType, 44);
TVX_ASSERT_OFFSET(ProductAllInfo, features, 48);
TVX_ASSERT_OFFSET(ProductAllInfo, sdFlag, 64);
TVX_ASSERT_OFFSET(ProductAllInfo, outdoorFlag, 68);
TVX_ASSERT_OFFSET(ProductAllInfo, ptFlag, 72);
TVX_ASSERT_OFFSET(ProductAllInfo, zoomFlag, 76);
TVX_ASSERT_OFFSET(ProductAllInfo, rs485Flag, 80);
TVX_ASSERT_OFFSET(ProductAllInfo, ioAlarmFlag, 84);
TVX_ASSERT_OFFSET(ProductAllInfo, onvifFlag, 88);
TVX_ASSERT_OFFSET(ProductAllInfo, p2pFlag, 92);
TVX_ASSERT_OFFSET(ProductAllInfo, wpsFlag, 96);
TVX_ASSERT_OFFSET(ProductAllInfo, audioFlag, 100);
TVX_ASSERT_OFFSET(ProductAllInfo, talkFlag, 104);
TVX_ASSERT_OFFSET(ProductAllInfo, lensFlags, 108);
TVX_ASSERT_OFFSET(ProductAllInfo, firmwareVersion, 124);
TVX_ASSERT_OFFSET(ProductAllInfo, extFlags, 188);
TVX_ASSERT_SIZE(ProductAllInfo, 264);
#define PRODUCT_FEATURE_TIMING_REBOOT 0x4 /* in the byte at offset 60 */
#define PRODUCT_LENS_FOCUS 0x1 /* in the int at offset 112 */
#define PRODUCT_EXT_STATUS_LED_INDEX 17 /* extFlags index of the status-light flag (byte 256) */

/* Recorder device information (TARVEX_NVR_GetDevInfo); NUL-terminated texts.
 * A lower-case 'p' anywhere in bytes 252..315 (end of firmware, start of
 * patch) tells that a patch is installed. */
typedef struct tagNvrDevInfo {
    char model[64]; /* model name, e.g. "QR4420XA" */
    char version[128]; /* hardware and software description */
    char firmware[64]; /* firmware version */
    char patch[64]; /* patch version; empty without a patch */
} tagNvrDevInfo;
TVX_ASSERT_OFFSET(tagNvrDevInfo, version, 64);
TVX_ASSERT_OFFSET(tagNvrDevInfo, firmware, 192);
TVX_ASSERT_OFFSET(tagNvrDevInfo, patch, 256);
TVX_ASSERT_SIZE(tagNvrDevInfo, 320);

/* ------------------------------------------------------------------------- */
/* Configuration parameter blocks                                            */
/* ------------------------------------------------------------------------- */

/*
 * Camera configuration parameter (TARVEX_NET_GetConfig / SetConfig): a block
 * of up to four pointers. slot[0] points to the code's record (or the first
 * of several); codes without a payload do not read the block.
 */
typedef struct NetConfigParam {
    void* slot[4];
} NetConfigParam;
TVX_ASSERT_SIZE(NetConfigParam, 32);

/*
 * Recorder configuration request (TARVEX_NVR_GetConfig / SetConfig): the
 * input record (or null), the reply buffer and its size. The recorder answers
 * with a NUL-terminated flat XML text whose entry "result" is "0" on success
 * (NVR_CFG_STREAM_ABILITY answers with a JSON array).
 */
typedef struct NvrConfigParam {
    void* in;
    char* out;
    int32_t outLen;
} NvrConfigParam;
TVX_ASSERT_OFFSET(NvrConfigParam, out, 8);
TVX_ASSERT_OFFSET(NvrConfigParam, outLen, 16);

/* ------------------------------------------------------------------------- */
/* Functions: start and end                                                  */
/* ------------------------------------------------------------------------- */

TVX_API TVX_BOOL TARVEX_NET_Init(void);
TVX_API TVX_BOOL TARVEX_NVR_Init(void);
TVX_API void TARVEX_NET_Cleanup(void);
TVX_API void TARVEX_NVR_Cleanup(void);

/* ------------------------------------------------------------------------- */
/* Functions: login                                                          */
/* ------------------------------------------------------------------------- */

/*
 * Logs in; returns the login handle (below 0 on failure) and writes param->result.
 * With an empty ip and a uid, the device is looked up by its P2P identifier: the
 * discovery endpoint is asked, and the login goes to the address and web port of
 * the answer carrying that uid (port is not used); NET_RET_DEVICE_OFFLINE when no
 * such answer comes within the search wait.
 */
TVX_API TVX_HANDLE TARVEX_NET_Login(LoginParam* param);
TVX_API TVX_HANDLE TARVEX_NVR_Login(LoginParam* param);
TVX_API TVX_BOOL TARVEX_NET_Logout(TVX_HANDLE hLogin);
TVX_API TVX_BOOL TARVEX_NVR_Logout(TVX_HANDLE hLogin);
/* Number of channels of a recorder login; 0 on failure. */
TVX_API int TARVEX_NVR_GetChannelCount(TVX_HANDLE hLogin);
/* Changes the login account (user and password, each at most 127 bytes). */
TVX_API TVX_BOOL TARVEX_NET_ModifyLoginInfo(TVX_HANDLE hLogin, const char* user, const char* password);
/* As above for a recorder; the recorder's XML reply goes into reply (NUL-terminated within replyLen). */
TVX_API TVX_BOOL TARVEX_NVR_ModifyLoginInfo(
    TVX_HANDLE hLogin, const char* user, const char* password, char* reply, int replyLen);

/* ------------------------------------------------------------------------- */
/* Functions: events                                                         */
/* ------------------------------------------------------------------------- */

TVX_API TVX_BOOL TARVEX_NET_SetEventCB(TVX_HANDLE hLogin, TVX_NET_EVENT_CALLBACK callback, void* user);
TVX_API TVX_BOOL TARVEX_NVR_SetEventCB(TVX_HANDLE hLogin, TVX_NVR_EVENT_CALLBACK callback, void* user);

/* ------------------------------------------------------------------------- */
/* Functions: live streams and talk-back                                     */
/* ------------------------------------------------------------------------- */

/* Opens the login's one stream; returns the stream handle (below 0 on failure). */
TVX_API TVX_HANDLE TARVEX_NET_RealPlay(
    TVX_HANDLE hLogin, const RealPlayParam* param, TVX_REALDATA_CALLBACK callback, void* user);
/* Opens a stream of one recorder channel; returns the stream handle (below 0 on failure). */
TVX_API TVX_HANDLE TARVEX_NVR_RealPlay(
    TVX_HANDLE hLogin, const RealPlayParam* param, TVX_REALDATA_CALLBACK callback, void* user);
/* After these return, no frame callback of the stream runs any more. */
TVX_API TVX_BOOL TARVEX_NET_StopRealPlay(TVX_HANDLE hLogin);
TVX_API TVX_BOOL TARVEX_NVR_StopRealPlay(TVX_HANDLE hLogin, TVX_HANDLE hReal);

TVX_API TVX_BOOL TARVEX_NET_OpenTalk(TVX_HANDLE hLogin);
TVX_API TVX_BOOL TARVEX_NET_CloseTalk(TVX_HANDLE hLogin);
/* Sends talk-back audio: 8 kHz 16-bit mono PCM. */
TVX_API TVX_BOOL TARVEX_NET_Talk(TVX_HANDLE hLogin, const char* pcm, int length);

/* ------------------------------------------------------------------------- */
/* Functions: PTZ and configuration                                          */
/* ------------------------------------------------------------------------- */

/* Returns a result code; for preset commands a PTZ_PRESET_RESULT. */
TVX_API int TARVEX_NET_PTZ(TVX_HANDLE hLogin, PTZCommand command);
TVX_API int TARVEX_NVR_PTZ(TVX_HANDLE hLogin, int channel, PTZCommand command);

/*
 * Configuration by type code. Cameras: type is a NET_CFG_TYPE and param a
 * NetConfigParam whose slots each code fixes (TarvexNetConfig.h); text answers
 * never exceed the buffer sizes given there. Recorders: type is an
 * NVR_CFG_TYPE and param an NvrConfigParam; the reply (NUL-terminated, at
 * most outLen bytes) carries the recorder's verdict in its "result" entry.
 * A camera call gives TVX_TRUE when the camera carried it out; a recorder
 * call when the request was exchanged. An unknown code gives TVX_FALSE.
 */
TVX_API TVX_BOOL TARVEX_NET_GetConfig(TVX_HANDLE hLogin, int type, void* param);
TVX_API TVX_BOOL TARVEX_NET_SetConfig(TVX_HANDLE hLogin, int type, void* param);
TVX_API TVX_BOOL TARVEX_NVR_GetConfig(TVX_HANDLE hLogin, int type, void* param);
TVX_API TVX_BOOL TARVEX_NVR_SetConfig(TVX_HANDLE hLogin, int type, void* param);

/* ------------------------------------------------------------------------- */
/* Functions: recorder playback, records, cameras                            */
/* ------------------------------------------------------------------------- */

/*
 * Starts playback of the recordings of the masked channels (bit i = channel
 * index i, bit 31 not allowed) between start and end on a login, one playback
 * per login; returns the playback handle (below 0 on failure). Frames and
 * events arrive on the library's thread; a command sent from inside one of
 * these callbacks fails. When the recorder's connection is lost the event
 * callback gets NVR_PB_EVENT_END.
 */
TVX_API TVX_HANDLE TARVEX_NVR_StatPlayback(TVX_HANDLE hLogin, const PlaybackParam* param,
    TVX_PLAYBACK_DATA_CALLBACK dataCallback, TVX_PLAYBACK_EVENT_CALLBACK eventCallback, void* user);
TVX_API TVX_BOOL TARVEX_NVR_SendPlaybackCmd(TVX_HANDLE hLogin, TVX_HANDLE hPlayback, int command, int value);
/* After this returns, no playback callback of the handle runs any more. */
TVX_API TVX_BOOL TARVEX_NVR_StopPlayback(TVX_HANDLE hLogin, TVX_HANDLE hPlayback);
/* Searches recordings; *count receives the number found (at most 4096). Results stay until the next
 * search; a failed search leaves none. */
TVX_API TVX_BOOL TARVEX_NVR_SearchRecordFiles(
    TVX_HANDLE hLogin, int channelMask, int64_t start, int64_t end, int typeMask, int* count);
TVX_API TVX_BOOL TARVEX_NVR_GetRecordNodeInfo(TVX_HANDLE hLogin, int index, NvrRecordNode* node);
/*
 * Where the next download of the login goes (UTF-8): a folder ending in "/"
 * (the library names the file in it after the recording) or a file path.
 */
TVX_API TVX_BOOL TARVEX_NVR_SetDownloadPath(TVX_HANDLE hLogin, const char* path);
/*
 * Starts the download of one record (count 1) in the background, one at a time
 * per login; progress arrives as NVR_EVENT_DOWNLOAD_PROGRESS on a login made
 * with eventThread 1 (100 once the file is complete under its name, 101 when
 * the transfer failed). The bytes go into "<name>.part" until then; a failure
 * or a cancel removes that file. A file in a folder is named
 * "CHnn_<start>_<end>.h264" (channel counted from 1, local times as
 * YYYYMMDDhhmmss).
 */
TVX_API TVX_BOOL TARVEX_NVR_DownloadRecord(TVX_HANDLE hLogin, const NvrRecordNode* nodes, int count);
/* Stops the login's download, if any, and removes its partial file; no progress follows. */
TVX_API TVX_BOOL TARVEX_NVR_DownLoadCancel(TVX_HANDLE hLogin);
/* Cameras on the recorder's network; *size: in capacity, out count (at most the capacity, and at most
 * 256 in one call). */
TVX_API TVX_BOOL TARVEX_NVR_GetIPCList(TVX_HANDLE hLogin, IpcListNode* list, int* size);

/* ------------------------------------------------------------------------- */
/* Functions: search and device functions                                    */
/* ------------------------------------------------------------------------- */

/* LAN search; *count: in capacity, out number found. */
TVX_API TVX_BOOL TARVEX_NET_Search(SearchNode* nodes, int* count);
/* Devices the recorder finds on its own network; returns the number found. */
TVX_API int TARVEX_NVR_Discovery(TVX_HANDLE hLogin, SearchNode* nodes, int capacity);
/*
 * Upgrades the camera behind a recorder channel with a local firmware file
 * (UTF-8 path); blocks until the recorder has finished. channelMask selects
 * the channel: bit i = channel index i. The cameras restart afterwards.
 */
TVX_API TVX_BOOL TARVEX_NVR_UpgradeIPC(TVX_HANDLE hLogin, const char* path, int channelMask);
TVX_API TVX_BOOL TARVEX_NVR_GetDevInfo(TVX_HANDLE hLogin, tagNvrDevInfo* info);
/* Loads a configuration file (UTF-8 path) into the recorder, which then restarts: the login goes
 * offline and logs in again by itself once the recorder is back. */
TVX_API TVX_BOOL TARVEX_NVR_ImportConfig(TVX_HANDLE hLogin, const char* path);

#ifdef __cplusplus
} /* extern "C" */
#endif

#include "TarvexNetConfig.h"
#include "TarvexNvrConfig.h"
#include "pthread_auto_lock.h"

#endif /* TARVEX_NET_SDK_H */
