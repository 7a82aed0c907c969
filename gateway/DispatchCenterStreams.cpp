// DispatchCenter: live streams, talk-back and recorder playback.

#include "gateway/DispatchCenter.h"

#include "core/model/CDevice.h"
#include "gateway/DeviceNode.h"
#include "gateway/DeviceUser.h"
#include "gateway/GatewayNotifications.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDebug>

#include <algorithm>

using namespace GatewayNotifications;

namespace {

// Checked by startRealTimeVideoFromDevice, which refuses any other number before a node or login
// is made for it.
bool isStreamType(int type) { return type == NET_STREAM_MAIN || type == NET_STREAM_SUB; }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Live streams

void DispatchCenter::startRealTimeVideoFromDevice(
    const CDevice* device, int channel, int streamType, DispatchQueue& queue, Completion completion)
{
    // An empty completion becomes one that does nothing, so the paths below call it without a
    // test.
    if (!completion)
        completion = [](bool) {};
    if (!device || device->uniqueId < 0 || channel < 0 || channel >= device->channelCount
        || !isStreamType(streamType)) {
        // The refusal is posted to the caller's queue just as a result is, so the completion does
        // not run inside this call.
        const auto refuse = [&queue, completion] { queue.async([completion] { completion(false); }); };
        // Behind the device's earlier requests: its completions keep the order of the requests.
        if (const auto node = nodeOf(device))
            node->queue().async(refuse);
        else
            refuse();
        return;
    }
    // The queued work uses this snapshot and not the CDevice pointer, which need not outlive the
    // call. The reply queue is captured by reference, so it has to live until the completion has
    // been posted to it.
    const DeviceSnapshot snapshot(*device);
    const auto node = findOrMakeNode(snapshot);
    node->queue().async([this, snapshot, node, channel, streamType, &queue, completion] {
        const bool added = startOnQueue(snapshot, node, channel, streamType);
        traceDeviceState(*node);
        queue.async([completion, added] { completion(added); });
    });
}

// True only when a reference was added for the caller.
bool DispatchCenter::startOnQueue(
    const DeviceSnapshot& device, const std::shared_ptr<DeviceNode>& node, int channel, int streamType)
{
    if (!node->isValidChannel(channel))
        return false;
    // A camera only has to be online; a recorder must also have the channel's bit set in
    // chnEnable. Other device types are never ready.
    const bool ready = node->isOnline()
        && (device.type == DeviceTypeIPC
            || (device.type == DeviceTypeNVR && (node->chnEnable & DeviceNode::bit(channel))));
    if (!ready)
        return false;

    // A login already carrying this channel in this type, else one whose slot is free.
    const auto users = node->users();
    std::shared_ptr<DeviceUser> login;
    for (const auto& user : users) {
        const RealInfo* slot = user->slot(channel);
        if (user->isLive() && slot && slot->refCnt > 0 && slot->streamType == streamType) {
            login = user;
            break;
        }
    }
    // A login has one slot per channel, so it cannot carry a channel in both types. With channel 2
    // open as main on one login, a request for its sub stream passes that login by (type differs,
    // refCnt is 1) and takes another whose slot 2 has refCnt 0.
    if (!login) {
        for (const auto& user : users) {
            const RealInfo* slot = user->slot(channel);
            if (user->isLive() && slot && slot->refCnt == 0) {
                login = user;
                break;
            }
        }
    }
    if (login) {
        // Read before the slot changes, because the new stream makes the login active. Opening
        // channel 1 beside a running channel 0 leaves login->refCnt alone; opening the first
        // stream on an idle login adds 1.
        const bool wasActive = login->isActive();
        RealInfo* slot = login->slot(channel);
        // The stream is already open, so a second watcher only takes refCnt from 1 to 2 and the
        // library is not called.
        if (slot->hReal >= 0) {
            slot->refCnt += 1;
            return true;
        }
        // The slot itself goes to the library as the callback's context. If the open fails, the
        // counts and hReal stay as they were.
        const int64_t handle = realPlayDevice(device, login->userId, streamType, slot);
        if (handle < 0)
            return false;
        slot->hReal = handle;
        slot->streamType = streamType;
        slot->refCnt += 1;
        if (!wasActive)
            login->refCnt += 1;
        return true;
    }

    // No existing login can take the stream. The new one is not in the node's list yet, so
    // firstLiveUser() below sees only earlier logins.
    const auto user = makeLogin(device, node);
    if (!user)
        return false;
    // A recorder's first login stays while the gateway knows the recorder.
    if (device.type == DeviceTypeNVR && !node->firstLiveUser())
        user->refCnt += 1;
    RealInfo* slot = user->slot(channel);
    bool added = false;
    const int64_t handle = realPlayDevice(device, user->userId, streamType, slot);
    if (handle >= 0) {
        slot->hReal = handle;
        slot->streamType = streamType;
        slot->refCnt += 1;
        added = true;
    } else {
        // Takes back the reference that would have stood for the active slot. A recorder's first
        // login still has the extra one added above, so it survives a failed open.
        user->refCnt -= 1;
    }
    // The login joins the node only once it is known to stay; one without references is logged out
    // unseen by the list. A recorder can therefore come online here while the function still
    // returns false.
    if (user->refCnt > 0) {
        node->appendUser(user);
        node->setOnline(true);
        if (device.type == DeviceTypeIPC)
            checkoutIpcAbilityWithUser(*user);
    } else {
        logoutDeviceWithUserId(device, user->userId);
    }
    return added;
}

void DispatchCenter::stopRealTimeVideoFromDevice(const CDevice* device, int channel, int streamType)
{
    if (!device || device->uniqueId < 0 || channel < 0 || channel >= device->channelCount)
        return;
    // Looks the node up without making one: a device the gateway has no node for has nothing to
    // stop.
    const auto node = nodeOf(device);
    if (!node)
        return;
    const DeviceSnapshot snapshot(*device);
    node->queue().async([this, snapshot, node, channel, streamType] {
        stopOnQueue(snapshot, *node, channel, streamType);
        traceDeviceState(*node);
    });
}

void DispatchCenter::stopOnQueue(const DeviceSnapshot& device, DeviceNode& node, int channel, int streamType)
{
    // Logins logged out for a relogin still hold their references: a stop drops them without
    // sending anything on the dead handle.
    for (const auto& user : node.users()) {
        RealInfo* slot = user->slot(channel);
        // The type has to match because two logins may carry the same channel, one as main and one
        // as sub.
        if (user->userId < 0 || !slot || slot->hReal < 0 || slot->streamType != streamType)
            continue;
        // One stop drops one reference on one login. With two watchers refCnt goes from 2 to 1 and
        // the stream runs on; the next stop brings it to 0 and closes it.
        slot->refCnt -= 1;
        if (slot->refCnt > 0)
            return;
        slot->refCnt = 0;
        if (user->isLive())
            stopRealPlayDevice(device, user->userId, slot->hReal);
        // Cleared after the library has used the handle and before isActive() is asked, so that
        // this slot no longer counts as active.
        slot->hReal = -1;
        // One reference of the login stands for all of its active slots together.
        if (!user->isActive())
            releaseLogin(device, node, *user);
        return;
    }
}

int64_t DispatchCenter::realPlayDevice(
    const DeviceSnapshot& device, int64_t userId, int streamType, RealInfo* realInfo)
{
    // Refusals return -1, which callers treat like a failed open because they test for a negative
    // handle.
    if (device.uniqueId < 0 || !realInfo || realInfo->chnIdx < 0 || realInfo->chnIdx >= device.channelCount)
        return -1;
    // The library is given the channel's index on the device, while frames are labelled with the
    // slot's chnId.
    RealPlayParam param {};
    param.streamType = static_cast<uint64_t>(streamType);
    param.channel = realInfo->chnIdx;
    // Frames may arrive before the open returns: they carry the type asked for.
    realInfo->streamType = streamType;
    if (device.type == DeviceTypeNVR)
        return m_api.nvrRealPlay(userId, &param, &DispatchCenter::dataCallback, realInfo);
    if (device.type == DeviceTypeIPC)
        return m_api.netRealPlay(userId, &param, &DispatchCenter::dataCallback, realInfo);
    return -1;
}

void DispatchCenter::stopRealPlayDevice(const DeviceSnapshot& device, int64_t userId, int64_t realHandle)
{
    if (userId < 0 || realHandle < 0 || device.uniqueId < 0)
        return;
    // A recorder login can carry several channels at once, so the stream handle says which one
    // ends.
    if (device.type == DeviceTypeNVR)
        m_api.nvrStopRealPlay(userId, realHandle);
    else if (device.type == DeviceTypeIPC)
        m_api.netStopRealPlay(userId); // a camera login carries one stream
}

// ---------------------------------------------------------------------------------------------------
// Talk-back

bool DispatchCenter::switchTalking(bool on, const CDevice* device, int channel)
{
    (void)channel;
    // Talk-back exists for cameras only and belongs to the login as a whole, which is why the
    // channel is ignored.
    if (!device || device->type != DeviceTypeIPC)
        return false;
    bool result = false;
    // The lambda may write to the local result because withOnlineLogin waits for it. When the
    // camera is offline or has no live login the lambda does not run and result stays false.
    withOnlineLogin(device, DeviceTypeIPC, [&](DeviceNode&, int64_t handle) {
        result = TVX_SUCCEEDED(on ? m_api.netOpenTalk(handle) : m_api.netCloseTalk(handle));
    });
    return result;
}

void DispatchCenter::sendTalkingData(const char* pcm, int length, const CDevice* device, int channel)
{
    (void)channel;
    if (!pcm || length <= 0 || !device || device->type != DeviceTypeIPC)
        return;
    // The caller waits while the device queue runs this, so pcm is still valid when netTalk reads
    // it. Without an online login the audio is dropped silently.
    withOnlineLogin(
        device, DeviceTypeIPC, [&](DeviceNode&, int64_t handle) { m_api.netTalk(handle, pcm, length); });
}

bool DispatchCenter::withOnlineLogin(
    const CDevice* device, int deviceType, const std::function<void(DeviceNode&, int64_t)>& work)
{
    return withLiveLogin(device, deviceType, true, work);
}

// Runs work on the device's queue with the first live login's handle and waits for it. The return
// value says that work ran, not that the library call inside it succeeded.
bool DispatchCenter::withLiveLogin(const CDevice* device, int deviceType, bool onlineOnly,
    const std::function<void(DeviceNode&, int64_t)>& work)
{
    if (!device || device->type != deviceType)
        return false;
    const auto node = nodeOf(device);
    if (!node)
        return false;
    bool ran = false;
    node->queue().sync([&] {
        // With onlineOnly false, a live login is enough even if the node is not marked online.
        if (onlineOnly && !node->isOnline())
            return;
        const int64_t handle = node->firstLiveHandle();
        if (handle < 0)
            return;
        work(*node, handle);
        ran = true;
    });
    return ran;
}

// ---------------------------------------------------------------------------------------------------
// Recorder playback

bool DispatchCenter::startPlaybackVideoFromDevice(
    const CDevice* device, int channels, uint32_t st, uint32_t et)
{
    if (!device || device->uniqueId < 0 || device->type != DeviceTypeNVR || channels <= 0)
        return false;
    const DeviceSnapshot snapshot(*device);
    const auto node = findOrMakeNode(snapshot);
    bool started = false;
    // Waits for the device queue, since the result is returned directly and not through a
    // completion as for live streams.
    node->queue().sync([&] {
        for (const auto& user : node->users()) {
            // A login holds one playback handle, so one that is already playing is passed over. If
            // every live login is busy the result is false; no new login is made for playback.
            if (!user->isLive() || user->hPlayback >= 0)
                continue;
            const PlaybackParam param { channels, static_cast<int32_t>(st), static_cast<int32_t>(et), 0 };
            const int64_t handle = m_api.nvrStatPlayback(user->userId, &param,
                &DispatchCenter::fileDataCallback, &DispatchCenter::fileEventCallback, user.get());
            if (handle >= 0) {
                user->hPlayback = handle;
                started = true;
            }
            // Only the first idle login is tried: a failed open ends the search instead of moving
            // on to the next login.
            return;
        }
    });
    return started;
}

void DispatchCenter::sendPlaybackCmd(int command, int value, const CDevice* device)
{
    if (!device || device->type != DeviceTypeNVR)
        return;
    const auto node = nodeOf(device);
    if (!node)
        return;
    node->queue().async([this, node, command, value] {
        for (const auto& user : node->users()) {
            // The command goes to the first live login with an open playback, and is dropped when
            // there is none.
            if (!user->isLive() || user->hPlayback < 0)
                continue;
            qInfo("TARVEX_NVR_SendPlaybackCmd %ld %d", static_cast<long>(user->userId.load()), command);
            m_api.nvrSendPlaybackCmd(user->userId, user->hPlayback, command, value);
            return;
        }
    });
}

void DispatchCenter::stopPlaybackVideoFromDevice(const CDevice* device)
{
    if (!device || device->type != DeviceTypeNVR)
        return;
    const auto node = nodeOf(device);
    if (!node)
        return;
    // Queued on the same queue that the start uses, so a start requested after this stop finds the
    // login free again.
    node->queue().async([this, node] {
        for (const auto& user : node->users()) {
            if (!user->isLive() || user->hPlayback < 0)
                continue;
            m_api.nvrStopPlayback(user->userId, user->hPlayback);
            // Marks the login idle, which is what startPlaybackVideoFromDevice looks for. One call
            // ends one playback, the first found.
            user->hPlayback = -1;
            return;
        }
    });
}

void DispatchCenter::nvrReceivedPBEvent(int event, int deviceId)
{
    // The event number is passed on unchanged; the device id tells observers which recorder it
    // concerns.
    NotificationCenter::defaultCenter().post(
        kPlayback, this, { { kDeviceId, deviceId }, { kEventType, event } });
}
