#pragma once

// Asked by a VideoFileWriter before it writes to disk; the channel recorder
// implements it to refuse writes while the disk is nearly full.

#include "platform/foundation/NotificationCenter.h"

// Name of the notification handed to the delegate; for data writes its user
// information holds kVideoDataLengthKey, the bytes of one element.
inline constexpr char kVideoDataWillWriteToDiskNotification[] = "video data will write to disk notification";
inline constexpr char kVideoDataLengthKey[] = "video data length";

class VideoFileWriterDelegate {
public:
    virtual ~VideoFileWriterDelegate() = default;
    // Called on the writing thread with the writer's lock held. Setting *stop
    // to true refuses the write. notification.object is the writer.
    virtual void willWriteToDisk(const Notification& notification, bool* stop) = 0;
};
