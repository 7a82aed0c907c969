#pragma once

// Names and user-info keys of the notifications recording control posts and
// observes, spelled exactly as the rest of the system spells them.

// Posted by the centre; "record_ch_id": the channel's uniqueId.
inline constexpr char kRecordStateDidChangeNotification[] = "record state did change notification";
inline constexpr char kRecordChannelIdKey[] = "record_ch_id";

// Posted by the preferences after the recording options were saved.
inline constexpr char kRecordSettingDidChangeNotification[] = "record setting did change notification";

// Posted by whoever changed devices, groups or plans; the device travels as a
// std::shared_ptr<CDevice> (or its uniqueId as a number).
inline constexpr char kDatabaseChangedNotification[] = "database changed notification";
inline constexpr char kDatabaseOperationKey[] = "notification key database operation";
inline constexpr char kDatabaseDeviceKey[] = "notification key device";

// Posted by the gateway on the device's queue.
inline constexpr char kConnectionStateDidChangeNotification[] = "connection state did change notification";
inline constexpr char kDeviceReloadNotification[] = "device reload notificationf";
inline constexpr char kAlarmStateDidChangeNotification[] = "alarm state did change notificaiton";
inline constexpr char kDeviceIdKey[] = "device_id";
inline constexpr char kChannelIdKey[] = "channel_id";
inline constexpr char kConnectionStateKey[] = "connection_state";
inline constexpr char kAlarmStateKey[] = "alarm_state";
