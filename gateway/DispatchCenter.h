#pragma once

// The single gateway between the system and the device library: one DeviceNode per device with its
// own serial queue, reference-counted logins (DeviceUser) with their live-stream slots (RealInfo), the
// online test and relogin, live streams and their frame fan-out, talk-back, configuration and PTZ,
// recorder playback, record search and download, device search and the capability cache. Library
// events become notifications (DeviceEventTranslator).
//
// Threads: every member may be called from any thread. Work on a device's logins runs on that
// device's queue; members documented as blocking wait for it, so an observer of a device
// notification (which runs on that queue) hands blocking calls for the same device to another queue.
// Device pointers may be null ("no device"); the gateway copies what it needs of the record at once.
// A completion queue passed in must outlive the call's completion (the main and global queues do).
// Frame observers are not owned: each removes itself before it is destroyed.

#include "gateway/DeviceSnapshot.h"
#include "gateway/DispatchProtocal.h"
#include "gateway/GatewayClock.h"
#include "gateway/TarvexApi.h"
#include "gateway/TvxAbility.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class CDevice;
class DeviceEventTranslator;
class DeviceNode;
class DeviceUser;
class FrameFanout;
struct RealInfo;

class DispatchCenter {
public:
    using Completion = std::function<void(bool)>;

    // The one gateway of the process; the first call initialises the device library and ends the
    // process when that fails.
    static DispatchCenter& sharedDispatchCenter();

    // A gateway of its own over `api` and `clock` (tests). It does not initialise the library.
    DispatchCenter(const TarvexApi& api, std::shared_ptr<GatewayClock> clock);
    ~DispatchCenter();
    DispatchCenter(const DispatchCenter&) = delete;
    DispatchCenter& operator=(const DispatchCenter&) = delete;

    // Initialises the library (camera side, then recorder side); ends the process with a failure
    // status when either side fails.
    void initialiseLibrary();
    // Ends the library (camera side, then recorder side).
    void cleanUp();
    // Called after every stream start and stop and after endConfigDevice; does nothing.
    void traceDeviceState(DeviceNode& node);

    // ---- Nodes
    // The node of a device id, or nullptr.
    std::shared_ptr<DeviceNode> findNode(int deviceId) const;
    std::shared_ptr<DeviceNode> findOrMakeNode(const DeviceSnapshot& device);

    // ---- Logins (on the device's queue)
    // Logs in (event thread on) and registers the event callback with `user` as user pointer.
    int64_t loginDevice(const DeviceSnapshot& device, DeviceUser& user);
    void logoutDeviceWithUserId(const DeviceSnapshot& device, int64_t handle);

    // Takes one reference on the device's first login (a new login when the device is offline or has
    // none); completion(YES when a login holds the reference) on `queue`. Balance with endConfigDevice.
    void beginConfigDevice(const CDevice* device, DispatchQueue& queue, Completion completion);
    // Releases the reference its own begin took; returns at once.
    void endConfigDevice(const CDevice* device);

    // One login attempt when the device is offline or has no login; returns at once.
    void testOnlineUseDevice(const CDevice* device);

    // Logs every login of the device out (their handles are marked dead), marks it offline and posts
    // "device reload notificationf"; reset YES also forgets the logins. Returns at once.
    void logoutDeviceNeedReset(const CDevice* device, bool reset);
    // Logs the stored logins in again (3 attempts each) and reopens their streams; completion(YES
    // when every login came back), on the device's queue.
    void reLoadDevice(const CDevice* device, Completion completion);

    // ---- Class-level helpers (the handle belongs to the caller)
    static int64_t loginDeviceSync(const CDevice* device, int* channelCnt, int* result, bool eventThread);
    static void logoutDeviceSync(const CDevice* device, int64_t handle);
    // On a global queue: completion(handle valid, result code); the login is logged out at once.
    static void testDeviceValid(const CDevice* device, std::function<void(bool, int)> completion);
    static bool modifyDeviceLoginInfo(
        const CDevice* device, int64_t handle, const QString& user, const QString& psw);
    static QString tarvexReturnMessage(int code);

    // ---- Live streams
    // Joins or opens the stream of (channel index, stream type); completion(YES when a reference was
    // added for this caller) on `queue`. Every request gets its completion.
    void startRealTimeVideoFromDevice(
        const CDevice* device, int channel, int streamType, DispatchQueue& queue, Completion completion);
    void stopRealTimeVideoFromDevice(const CDevice* device, int channel, int streamType);
    int64_t realPlayDevice(const DeviceSnapshot& device, int64_t userId, int streamType, RealInfo* realInfo);
    void stopRealPlayDevice(const DeviceSnapshot& device, int64_t userId, int64_t realHandle);

    void addObserver(DispatchProtocal* observer);
    void removeObserver(DispatchProtocal* observer);
    void addPBObserver(DispatchProtocal* observer);
    void removePBObserver(DispatchProtocal* observer);
    // Hands a frame to the live observers (source 0) or the playback observers (source 1).
    void networkReceivedData(
        void* data, int length, int type, double timeStamp, int channelId, int streamType, int sourceType);

    // Talk-back on a camera's first login; blocking.
    bool switchTalking(bool on, const CDevice* device, int channel);
    void sendTalkingData(const char* pcm, int length, const CDevice* device, int channel);

    // ---- Configuration and PTZ (blocking)
    bool getConfig(void* param, int type, const CDevice* device);
    bool setConfig(void* param, int type, const CDevice* device);
    // The library's result; PTZ_PRESET_FAILED (-1) when nothing was sent.
    int sendPTZControlCommand(PTZCommand command, const CDevice* device, int channel);

    // ---- Recorder playback, record search and download
    bool startPlaybackVideoFromDevice(const CDevice* device, int channels, uint32_t st, uint32_t et);
    void sendPlaybackCmd(int command, int value, const CDevice* device);
    void stopPlaybackVideoFromDevice(const CDevice* device);
    int searchRecordFilesWithStartTime(
        int64_t startTime, int64_t endTime, int type, int channels, const CDevice* device);
    bool getRecordNodeInfo(NvrRecordNode* node, int index, const CDevice* device);
    bool getIpcList(IpcListNode* list, int* size, const CDevice* device);
    void setDownloadPath(const char* path, const CDevice* device);
    // Exactly one record: any other count is refused.
    bool downloadRecordFile(const NvrRecordNode& node, int count, const CDevice* device);
    void downloadCancel(const CDevice* device);
    // Playback event from the library: posts "playback notification" on the calling thread.
    void nvrReceivedPBEvent(int event, int deviceId);

    // ---- Search, discovery and capabilities
    // On a global queue; completion(the devices found) there; no completion when the search fails.
    static void searchDevicesWithCompletingHandle(
        std::function<void(QList<std::shared_ptr<CDevice>>)> completion);
    int discovery(SearchNode* nodes, int nodeSize, const CDevice* device);
    // Reads and caches a camera's capabilities once per node. On the device's queue.
    void checkoutIpcAbilityWithUser(DeviceUser& user);
    std::optional<TvxAbility> abilityOfDevice(const CDevice* device, int channel) const;
    bool upgradeIPC(const QString& path, int channel, const CDevice* device);
    bool getDevInfo(tagNvrDevInfo* info, const CDevice* device);
    bool importConfig(const QString& path, const CDevice* device);

    // ---- Events (on the library's threads)
    void ipcReceivedEvent(const NetEvent* event, int deviceId);
    void nvrReceivedEvent(const NvrEvent* event, int deviceId);
    DeviceEventTranslator& eventTranslator() { return *m_events; }

    const TarvexApi& api() const { return m_api; }
    GatewayClock& clock() { return *m_clock; }

    // The library's callbacks: user pointers are the RealInfo (frames) or the DeviceUser (events,
    // playback).
    static void dataCallback(
        int64_t hReal, int frameType, void* data, int length, void* user, double timeStamp);
    static void ipcEventCallback(int64_t hLogin, NetEvent* event, void* user);
    static void nvrEventCallback(int64_t hLogin, NvrEvent* event, void* user);
    static void fileDataCallback(
        int64_t hPlayback, int channel, int frameType, void* data, int length, void* user, double timeStamp);
    static void fileEventCallback(int64_t hPlayback, int event, void* user);

private:
    std::shared_ptr<DeviceNode> nodeOf(const CDevice* device) const;
    // A new login for the node, or nullptr when the login failed.
    std::shared_ptr<DeviceUser> makeLogin(
        const DeviceSnapshot& device, const std::shared_ptr<DeviceNode>& node);
    // Drops one reference of a login; the last logs it out (when its handle is live) and removes it.
    void releaseLogin(const DeviceSnapshot& device, DeviceNode& node, DeviceUser& user);
    void doLoginTestWithDevice(const DeviceSnapshot& device, const std::shared_ptr<DeviceNode>& node);
    bool startOnQueue(
        const DeviceSnapshot& device, const std::shared_ptr<DeviceNode>& node, int channel, int streamType);
    void stopOnQueue(const DeviceSnapshot& device, DeviceNode& node, int channel, int streamType);
    bool configure(void* param, int type, const CDevice* device, bool write);
    // Runs `work` with the first live login's handle on the device queue when the node is online;
    // false (without running it) otherwise.
    bool withOnlineLogin(
        const CDevice* device, int deviceType, const std::function<void(DeviceNode&, int64_t)>& work);
    // The same, online or not when `onlineOnly` is false: false when the device is not of
    // `deviceType`, is not known, or has no live login.
    bool withLiveLogin(const CDevice* device, int deviceType, bool onlineOnly,
        const std::function<void(DeviceNode&, int64_t)>& work);

    TarvexApi m_api;
    std::shared_ptr<GatewayClock> m_clock;
    bool m_ownsLibrary = false;

    mutable std::mutex m_mutex; // the device map
    std::unordered_map<int, std::shared_ptr<DeviceNode>> m_channelMap;

    std::unique_ptr<FrameFanout> m_fanout;
    std::unique_ptr<DeviceEventTranslator> m_events;
};
