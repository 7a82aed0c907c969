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
    NVR_CFG_AUTO_MAINTENANCE = 0,  /* G S; S in: NvrAutoMaintenance */
    NVR_CFG_RECORD_SWITCH = 1,     /* G S; S in: NvrRecordSwitch */
    NVR_CFG_WIFI_CHANNEL = 2,      /* G S; S in: NvrWifiChannel */
    NVR_CFG_LOG_QUERY = 3,         /* G in: NvrLogQuery */
    NVR_CFG_CHANNEL_INFO = 5,      /* G in: int channel */
    NVR_CFG_ADD_IPC = 6,           /* S in: 748-byte channel entry */
    NVR_CFG_REMOVE_IPC = 7,        /* S in: int channel */
    NVR_CFG_DISK_CONFIG = 8,       /* G S; S in: NvrDiskConfig */
    NVR_CFG_DISK_FORMAT = 9,       /* S in: NvrDiskFormat */
    NVR_CFG_DEVICE_INFO = 11,      /* G S; S in: char[64] device name */
    NVR_CFG_P2P_INFO = 12,         /* G none */
    NVR_CFG_SYSTEM_TIME = 13,      /* G S; S in: system time and int syncIPCTime */
    NVR_CFG_NETWORK = 14,          /* G S; S in: IP record, port record, int upnp */
    NVR_CFG_SMTP = 15,             /* G S; S in: SMTPConfig */
    NVR_CFG_SMTP_TEST = 16,        /* G none */
    NVR_CFG_FTP = 17,              /* G S; S in: FtpConfig */
    NVR_CFG_FTP_TEST = 18,         /* G none */
    NVR_CFG_DDNS = 19,             /* G S; S in: DDNS record */
    NVR_CFG_STREAM_PARAM = 21,     /* G in: NvrChannelStream, 2048-byte reply; S in: channel, stream parameters, width, height */
    NVR_CFG_STREAM_ABILITY = 22,   /* G in: NvrChannelStream; JSON array in a 4096-byte reply */
    NVR_CFG_MOTION_DETECT = 23,    /* G in: int channel; S in: channel, MotionDetectConfig, alarm sound, record time */
    NVR_CFG_MOTION_DETECT1 = 24,   /* as NVR_CFG_MOTION_DETECT with the rectangle record */
    NVR_CFG_SCHEDULE_RECORD = 25,  /* G in: int channel; S in: channel, recording schedule */
    NVR_CFG_OTHER_ALARM = 27,      /* G in: int alarm type; S in: alarm type, int buzzer */
    NVR_CFG_OSD = 28,              /* G in: int channel; S in: channel, OSD record */
    NVR_CFG_OSD_MASK = 29,         /* G in: int channel; S in: channel, enable, mask areas */
    NVR_CFG_PTZ_SPEED = 30,        /* G in: int channel; S in: speed, channel */
    NVR_CFG_CRUISE_MAP_LIST = 31,  /* G in: int channel */
    NVR_CFG_CRUISE_MAP_INFO = 32,  /* G S in: channel, char[128] map name, ... */
    NVR_CFG_CRUISE_MAP_DELETE = 33, /* S in: channel, char[128] map name */
    NVR_CFG_PRESET_POINT_LIST = 34, /* G in: int channel */
    NVR_CFG_EXPORT_CONFIG = 35,    /* S none; 2048-byte reply */
    NVR_CFG_UPGRADE = 37,          /* S in: firmware file path */
    NVR_CFG_PATCH_INSTALL = 38,    /* S in: patch file path */
    NVR_CFG_RESTORE_FACTORY = 39,  /* S none */
    NVR_CFG_REBOOT = 40,           /* S none */
    NVR_CFG_AUTO_ADD_IPC = 41,     /* G S; S in: int */
    NVR_CFG_PATCH_UNINSTALL = 42,  /* S none */
    NVR_CFG_IR = 43,               /* G in: int channel; S in: NvrIRState */
    NVR_CFG_COLOR = 45             /* G in: int channel; S in: NvrColorSetting */
} NVR_CFG_TYPE;

/* Reply buffer sizes the callers use. */
#define NVR_CFG_REPLY_LEN 1024
#define NVR_CFG_STREAM_PARAM_REPLY_LEN 2048
#define NVR_CFG_STREAM_ABILITY_REPLY_LEN 4096
#define NVR_CFG_EXPORT_REPLY_LEN 2048

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TARVEX_NVR_CONFIG_H */
