/*
 * Defines shared QString constants in two groups: first the notification names, then the keys
 * under which a notification carries its values. A poster combines the two, as
 * DispatchCenter::nvrReceivedPBEvent does when it posts kPlayback with kDeviceId and kEventType.
 * Being inline, each constant is one object for the whole program, however many sources include
 * it.
 */
#pragma once

// Names and user-info keys of the notifications the gateway posts, spelled as its observers expect
// them (the misspellings included).

#include <QString>

namespace GatewayNotifications {

inline const QString kDeviceOnlineStateDidChange
    = QStringLiteral("device online state did change notification");
inline const QString kConnectionStateDidChange = QStringLiteral("connection state did change notification");
// The final "f" is part of the name; removing it would give a different notification.
inline const QString kDeviceReload = QStringLiteral("device reload notificationf");
// This text ends in "notificaiton", as kPCAudioAlarmStateDidChange does, while most others spell
// the word correctly.
inline const QString kAlarmStateDidChange = QStringLiteral("alarm state did change notificaiton");
inline const QString kIRCutStateDidChange = QStringLiteral("device ircut state did change notification");
inline const QString kPresetPointDidChange = QStringLiteral("device preset point did change notification");
inline const QString kCruiseMapDidChange = QStringLiteral("device cruise map did change notification");
inline const QString kMirrorFlipDidChange = QStringLiteral("device mirror flip did change notification");
inline const QString kImageParamDidChange = QStringLiteral("device image param did change notification");
inline const QString kPowerFrequencyDidChange
    = QStringLiteral("device power frequency did change notification");
inline const QString kWdrChange = QStringLiteral("ipc_notification_wdr_change");
inline const QString kPCAudioAlarmStateDidChange
    = QStringLiteral("pc audio alarm state did change notificaiton");
inline const QString kNvrImageSettingChange = QStringLiteral("nvr_notification_image_setting_change");
inline const QString kNvrInfraredLightChange = QStringLiteral("nvr_notification_infrared_light_change");
inline const QString kRecordFileDownloadProgress
    = QStringLiteral("record file download progress notification");
// FrameFanout has an enumerator of the same name, but it is scoped to that class and selects an
// observer list.
inline const QString kPlayback = QStringLiteral("playback notification");

// From here on the constants are keys within a notification, not names of notifications.
inline const QString kDeviceId = QStringLiteral("device_id");
inline const QString kDeviceState = QStringLiteral("device_state");
inline const QString kChannelId = QStringLiteral("channel_id");
inline const QString kConnectionState = QStringLiteral("connection_state");
inline const QString kReset = QStringLiteral("reset");
inline const QString kAlarmState = QStringLiteral("alarm_state");
inline const QString kIRCutState = QStringLiteral("ircut_state");
// Written with a space, unlike the underscores of the other keys of several words.
inline const QString kPresetPoint = QStringLiteral("preset point");
// Both constant and text say "curise", whereas the notification kCruiseMapDidChange says "cruise".
inline const QString kCuriseMap = QStringLiteral("curise_map");
inline const QString kMirrorFlip = QStringLiteral("mirror_flip");
inline const QString kImageParam = QStringLiteral("image_param");
inline const QString kPwrFreq = QStringLiteral("pwrfreq");
// Has the suffix Key because kWdrChange is already the notification's name.
inline const QString kWdrChangeKey = QStringLiteral("wdr_change");
inline const QString kPCAudioAlarmParam = QStringLiteral("pc_audio_alarm_param");
inline const QString kProgress = QStringLiteral("progress");
inline const QString kIndex = QStringLiteral("index");
inline const QString kEventType = QStringLiteral("event_type");

} // namespace GatewayNotifications
