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
    NET_CFG_NIGHT_VISION = 0,          /* G S int level */
    NET_CFG_TIMING_REBOOT = 1,         /* G S timed-reboot record */
    NET_CFG_PRODUCT_ALL_INFO = 2,      /* G ProductAllInfo */
    NET_CFG_DEVICE_NAME = 3,           /* G S char[128] device name, GB18030 */
    NET_CFG_DEV_INFO = 4,              /* G device information; slot[1]: int error (4 = no permission) */
    NET_CFG_DEV_STATE = 5,             /* G device state */
    NET_CFG_RECORD_PATH = 6,           /* G S recording path */
    NET_CFG_SESSION_LIST = 7,          /* G connected clients */
    NET_CFG_SYSTEM_LOG = 8,            /* G slot[0]: a second block {&query, &page} */
    NET_CFG_IP_INFO = 9,               /* G S IP record */
    NET_CFG_UPNP = 11,                 /* G S UPnP record */
    NET_CFG_PORT_INFO = 12,            /* G S port record */
    NET_CFG_P2P_INFO = 13,             /* G P2P record */
    NET_CFG_P2P_ENABLE = 14,           /* G S P2P switch */
    NET_CFG_P2P_PORT = 15,             /* G S P2P port */
    NET_CFG_REBOOT = 16,               /* S none */
    NET_CFG_RESTORE_FACTORY = 17,      /* S none */
    NET_CFG_UPGRADE = 18,              /* S path of a local firmware or patch file */
    NET_CFG_EXPORT_CONFIG = 19,        /* G char[1024] receiving the exported file name */
    NET_CFG_IMPORT_CONFIG = 20,        /* S path of a configuration file */
    NET_CFG_OSD = 21,                  /* G S int[5] */
    NET_CFG_IRCUT_MODE = 23,           /* S int mode */
    NET_CFG_IRCUT_STATE = 24,          /* G IRCutState */
    NET_CFG_IR_LED_ON = 25,            /* S int 0 */
    NET_CFG_IR_LED_OFF = 26,           /* S int 1 */
    NET_CFG_IMAGE_PARAM = 27,          /* G ImageParam */
    NET_CFG_HUE = 28,                  /* S int */
    NET_CFG_SATURATION = 29,           /* S int */
    NET_CFG_CONTRAST = 30,             /* S int */
    NET_CFG_SHARPNESS = 31,            /* S int */
    NET_CFG_BRIGHTNESS = 32,           /* S int */
    NET_CFG_IMAGE_DEFAULT = 33,        /* S int 1 */
    NET_CFG_SCHEDULE_INFRA_LED = 34,   /* G S infrared-light schedule */
    NET_CFG_MAIN_STREAM_PARAM = 36,    /* G char[1024] XML, slot[1] int length;
                                          S stream parameters, slot[1] int ratio, slot[2] char[1024] reply, slot[3] int length */
    NET_CFG_SUB_STREAM_PARAM = 37,     /* as NET_CFG_MAIN_STREAM_PARAM */
    NET_CFG_MAIN_STREAM_TYPE = 38,     /* G S int index 0 to 3 */
    NET_CFG_SUB_STREAM_TYPE = 39,      /* G S int index 0 to 3 */
    NET_CFG_STREAM_INFO = 40,          /* G stream information */
    NET_CFG_MIRROR_FLIP = 42,          /* G MirrorFlipConfig */
    NET_CFG_MIRROR = 43,               /* S int on/off */
    NET_CFG_FLIP = 44,                 /* S int on/off */
    NET_CFG_PRIVACY_MASK_AREA = 45,    /* G S mask areas */
    NET_CFG_POWER_FREQUENCY = 46,      /* G S PowerFrequency */
    NET_CFG_PTZ_SPEED = 48,            /* G S int index 0 to 4 */
    NET_CFG_CRUISE_MAP_DELETE = 51,    /* S char[128] map name */
    NET_CFG_CRUISE_MAP_SET = 53,       /* S TvxCruiseMapInfo */
    NET_CFG_CRUISE_CTRL_MODE = 56,     /* G S int 0 by time, 1 by loops */
    NET_CFG_CRUISE_TIME = 57,          /* G S int */
    NET_CFG_CRUISE_TIME_CUSTOMED = 58, /* G S custom cruise time */
    NET_CFG_PTZ_SELFTEST_PRESET = 59,  /* G S char[128] preset name */
    NET_CFG_PTZ_SELFTEST_MODE = 60,    /* G S int 0 to 3 */
    NET_CFG_CRUISE_LOOP_COUNT = 61,    /* G S int 1 to 100 */
    NET_CFG_CRUISE_MAP_LIST = 62,      /* G cruise-map list */
    NET_CFG_CRUISE_MAP_INFO = 63,      /* G TvxCruiseMapInfo (map name filled in) */
    NET_CFG_CRUISE_LINGER_TIME = 64,   /* G S TvxCruisePrePointLingerTime */
    NET_CFG_PRESET_POINT_LIST = 65,    /* G PresetPointList */
    NET_CFG_PRIVACY_MASK_ENABLE = 71,  /* G S int */
    NET_CFG_WIFI = 72,                 /* G Wi-Fi state; S Wi-Fi setting */
    NET_CFG_DDNS = 73,                 /* G S DDNS record */
    NET_CFG_FTP = 75,                  /* G S FtpConfig */
    NET_CFG_SMTP = 76,                 /* G S SMTPConfig */
    NET_CFG_SYSTEM_TIME = 78,          /* G S system time */
    NET_CFG_MOTION_DETECT = 79,        /* G S MotionDetectConfig (grid) */
    NET_CFG_MOTION_DETECT1 = 80,       /* G S rectangle motion detection */
    NET_CFG_PC_ALARM_FLAGS = 81,       /* G S int flags */
    NET_CFG_WIFI_SCAN = 83,            /* G none */
    NET_CFG_WIFI_LIST = 84,            /* G int start number; slot[1]: list page */
    NET_CFG_SMTP_TEST = 85,            /* G SMTPConfig; slot[1] char[1024] XML; slot[2] int length 1024 */
    NET_CFG_FTP_TEST = 86,             /* G FtpConfig; slot[1] char[1024] XML; slot[2] int length 1024 */
    NET_CFG_SCHEDULE_SNAP = 89,        /* G S snapshot schedule */
    NET_CFG_SNAP = 90,                 /* G S snapshot record */
    NET_CFG_SD_RECORD_SEARCH = 91,     /* SD-card playback, on a login of its own */
    NET_CFG_SD_PLAY = 92,
    NET_CFG_SD_STOP = 93,
    NET_CFG_SD_PAUSE = 94,
    NET_CFG_SD_RESUME = 95,
    NET_CFG_SD_SEEK = 96,
    NET_CFG_SD_MESSAGE = 97,
    NET_CFG_SD_VIDEO_FRAME = 98,
    NET_CFG_SD_AUDIO_FRAME = 99,
    NET_CFG_STATUS_LED = 100,          /* G char[1024] XML; S int */
    NET_CFG_VOICE_PROMPT = 101,        /* G char[1024] XML; S int */
    NET_CFG_WDR = 102,                 /* G S tagWdrValue */
    NET_CFG_NAA = 103,                 /* G char[1024] XML; S int */
    NET_CFG_ONVIF_ANONYMOUS = 104,     /* G char[1024] XML; S long flag */
    NET_CFG_SD_FORMAT = 105,           /* S none */
    NET_CFG_PATCH_UNINSTALL = 106,     /* S none */
    NET_CFG_AUDIO_ALARM = 107,         /* G S sound detection */
    NET_CFG_PC_ALARM_FLAGS_XML = 108,  /* G char[1024] XML; S int */
    NET_CFG_ALARM_RECORD = 109,        /* G S int[3] */
    NET_CFG_SCHEDULE_RECORD = 110,     /* G S recording schedule */
    NET_CFG_RECORD_STREAM = 111,       /* G char[1024] XML; S int */
    NET_CFG_AUTO_FOCUS = 112,          /* G char[1024] XML; S TVX_BOOL, slot[1] char[1024] */
    NET_CFG_DST = 113,                 /* G char[1024] XML; S summer-time rule (9 ints) */
    NET_CFG_ONVIF_AGENT_STATE = 114,   /* G char[1024] XML */
    NET_CFG_ONVIF_AGENT_ENABLE = 115,  /* S char[1024]; slot[1] int length 1024 */
    NET_CFG_ONVIF_AGENT_DISABLE = 116  /* S char[1024]; slot[1] int length 1024 */
} NET_CFG_TYPE;

/* Size of the XML answer buffers of the camera codes that answer XML. */
#define NET_CFG_XML_LEN 1024

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TARVEX_NET_CONFIG_H */
