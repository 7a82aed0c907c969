#pragma once

// One simulated camera or recorder: listens on its own loopback address and
// port, runs one SimSession per connection, and keeps the device's state
// (accounts, configuration, PTZ, what it received). The steering members are
// for tests and the control interface; all members are thread-safe.

#include "devsim/http/SimHttpServer.h"
#include "devsim/model/CameraConfigStore.h"
#include "devsim/model/CameraSystemState.h"
#include "devsim/model/ConfigSteering.h"
#include "devsim/model/DeviceProfile.h"
#include "devsim/model/PtzState.h"
#include "devsim/model/RecorderConfigStore.h"
#include "devsim/model/RecordingLibrary.h"
#include "devsim/model/SdCardPlayer.h"
#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireFormat.h"
#include "sdk/src/protocol/WireSocket.h"

#include "TarvexNetSDK.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kov::devsim {

class SimSession;

// The MAC address text of the camera bound to a recorder channel.
std::string cameraMac(int channel);
// One entry of a recorder's camera list.
IpcListNode networkCamera(const std::string& name, const std::string& mac, const std::string& address);

// A broken peer, for tests of the library's input checks.
enum class Garbage {
    Noise, // bytes that are no frame header
    Oversized, // a header announcing more than any frame may carry
    Truncated, // a header and half its payload, then the connection ends
};

struct ReceivedWrite {
    int code = 0;
    std::vector<uint8_t> bytes; // the first slot (a recorder's input record)
    std::vector<std::vector<uint8_t>> slotBytes; // every slot of a camera write, the first included
};

// A playback command a recorder received (NVR_PB_CMD_*, with its value), refused ones included.
struct PlaybackCommandRecord {
    int command = 0;
    int value = 0;
    bool operator==(const PlaybackCommandRecord&) const = default;
};

// A camera firmware upgrade the recorder carried out.
struct ReceivedUpgrade {
    uint32_t channelMask = 0;
    uint64_t bytes = 0;
};

class SimDevice {
public:
    explicit SimDevice(DeviceProfile profile);
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    bool start();
    void stop();
    // Where the device listens now: an address or port write moves it.
    uint16_t port() const { return m_port.load(); }
    std::string address();
    const DeviceProfile& profile() const { return m_profile; }
    bool isRecorder() const { return m_profile.kind == DeviceKind::Recorder; }

    // The device's web pages: connections to its address and web port that open with an HTTP
    // request line go here. Routes, steering (status, cut bodies, stalls) and the log of paths.
    SimHttpServer& http() { return m_http; }

    // --- steering ---
    // Off the network: the listener closes and every connection drops.
    void setOnline(bool online);
    bool isOnline() const { return m_online.load(); }
    // Takes connections but never greets (a device that does not answer).
    void setMute(bool mute) { m_mute = mute; }
    bool isMuted() const { return m_mute.load(); }
    void setDelay(wire::Operation op, std::chrono::milliseconds delay);
    // Answers every request of `op` with `status` (0: answer normally).
    void setFailure(wire::Operation op, int status);
    // One configuration code (a camera's NET_CFG_ or a recorder's NVR_CFG_ code),
    // its reads and writes apart: answered with `status` (0 ends it), answered
    // after a wait (0 ends it), or answered with its reply edited (nothing ends it);
    // a recorder code also for the requests of one channel (or alarm type) alone.
    void failConfig(int code, ConfigAccess access, int status, ConfigSelector channel = {});
    void delayConfig(
        int code, ConfigAccess access, std::chrono::milliseconds delay, ConfigSelector channel = {});
    void editConfigReply(
        int code, ConfigAccess access, std::optional<ConfigReplyEdit> edit, ConfigSelector channel = {});
    void clearConfigSteering();
    void raiseAlarm(int channel);
    void endAlarm(int channel);
    void raisePcAudioAlarm(int channel);
    void sendEvent(uint32_t type, const std::vector<uint8_t>& payload);
    // Binds or unbinds a recorder channel and announces the new channel states.
    void setChannelState(int channel, bool enabled, bool connected);
    void sendGarbage(Garbage kind);
    void setCameraRecord(int code, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> cameraRecord(int code);
    // A value of a camera code that answers flat XML.
    void setCameraXmlValue(int code, const std::string& key, const std::string& value);
    std::string cameraXmlValue(int code, const std::string& key);
    // A camera's card records now: a storage-place write answers `setResult` -5.
    void setCardRecording(bool recording);
    // The access points the camera's next Wi-Fi scan finds.
    void setWifiAccessPoints(std::vector<std::string> accessPoints);
    void setRecorderValue(int code, int channel, const std::string& key, const std::string& value);
    std::string recorderValue(int code, int channel, const std::string& key);
    // A value of the encoding of a recorder channel's stream (0 main, 1 sub), and the
    // result its reads or writes answer instead of their values (0 ends it; -12: the
    // stream cannot be set).
    void setRecorderStreamValue(int channel, int stream, const std::string& key, const std::string& value);
    std::string recorderStreamValue(int channel, int stream, const std::string& key);
    void setRecorderStreamResult(int channel, int stream, bool write, int result);
    // An entry of the recorder's log (logins, logouts, writes and alarms add their own).
    void addRecorderLog(RecorderLogEntry entry);
    // Record searches find nothing while hidden.
    void setRecordsHidden(bool hidden) { m_recordsHidden = hidden; }
    // A download ends with a failure after this share of its bytes (0: never).
    void setDownloadFailure(double fraction) { m_downloadFailAt = fraction; }
    // Bytes per second a download is sent at (0: as fast as the connection takes them).
    void setDownloadRate(uint64_t bytesPerSecond) { m_downloadRate = bytesPerSecond; }
    void setRestartTime(std::chrono::milliseconds t) { m_restartTime = t; }
    void setUpgradeTime(std::chrono::milliseconds t) { m_upgradeTime = t; }
    std::chrono::milliseconds upgradeTime() const { return m_upgradeTime.load(); }
    // Off the network for the restart time, then back with the same identity
    // (a camera's reboot and factory reset answer first, then restart).
    void restart();
    // A restart in two steps, for a request whose answer must leave first:
    // announce it (false when one is under way), answer, then go offline.
    bool announceRestart();
    void goOffline();
    // An announced restart that will not happen (the request was refused after all).
    void cancelRestart();
    bool isRestarting() const { return m_restarting.load(); }
    // The cameras of the channels in the mask go off and come back after the restart time.
    void restartChannelCameras(uint32_t channelMask);
    void setNetworkCameras(std::vector<IpcListNode> cameras);
    std::vector<IpcListNode> networkCameras();
    // Called as each playback frame is sent (channel, recording time stamp): for benchmarks.
    void setPlaybackFrameHook(std::function<void(int, double)> hook);

    // A camera's system: its clock reads answer `year` -1 this many more times (-1 always, 0 never);
    // raw slots in its log; the count its login list reports (nothing: the real one).
    void setInvalidClockYears(int count);
    void addRawLogSlot(const std::string& bytes);
    void setLoginCountOverride(std::optional<uint32_t> count);
    std::string firmwareVersion();
    // A recorder's device record (TARVEX_NVR_GetDevInfo): the device set's model, a hardware
    // text, its firmware and no patch, until an upgrade, a patch or this steering changes it
    // (the bytes as they are, texts need not end).
    tagNvrDevInfo recorderInfo();
    void setRecorderInfo(const tagNvrDevInfo& info);
    // A camera's clock now (seconds since 1970 of its wall-clock time, read as GMT).
    int64_t cameraClock();

    // --- what it received ---
    std::vector<PtzCommandRecord> ptzCommands();
    std::vector<PlaybackCommandRecord> playbackCommands();
    size_t talkBytes() const { return m_talkBytes.load(); }
    std::vector<ReceivedWrite> writes();
    std::vector<Account> accounts();
    // The accounts with the key of each password in its place (no password in clear), for keeping
    // them across a restart.
    std::vector<Account> storedAccounts();
    // Called, outside the device's locks, on the thread of the session that changed an account.
    void setAccountsChangedHook(std::function<void()> hook);
    int connectionCount();
    // Connections taken since the device started, ended ones included.
    int acceptedCount() const { return m_accepted.load(); }
    int streamCount() const { return m_streams.load(); }
    uint64_t framesSent() const { return m_framesSent.load(); }
    std::vector<ReceivedUpgrade> upgrades();
    std::vector<std::string> imports();
    int restartCount() const { return m_restarts.load(); }
    int moveCount() const { return m_moves.load(); }
    // The configuration codes read and written, in order, with the status answered
    // (and a recorder request's input).
    std::vector<ConfigRequest> configRequests();
    void clearConfigRequests();
    int playbackCount() const { return m_playbacks.load(); }

    // --- used by the sessions ---
    // On success `key` is the account's password key, which the session's key derives from.
    int checkLogin(const std::string& user, const wire::Nonce& deviceNonce, const wire::Nonce& clientNonce,
        const wire::Proof& proof, wire::PasswordKey& key);
    bool replaceAccount(const std::string& oldUser, const std::string& user, const std::string& password);
    std::optional<int> failureFor(wire::Operation op);
    template <typename F> auto withSteering(F&& f)
    {
        std::lock_guard lock(m_stateMutex);
        return f(m_steering);
    }
    // An address or port write (`record` holds the IpInfo or PortInfo): checks
    // where it leads and binds a listener there. NET_RET_SUCCESS, with `moves`
    // when the device changes place after its answer; a parameter error, and
    // nothing changed, for an address outside 127.0.0.0/8, a port out of range
    // or a place it cannot bind. Under DHCP the device keeps its address, and
    // `record` is made to say so.
    int prepareMove(int code, std::string& record, bool& moves);
    // The same for a recorder's network write (`record` holds the NvrNetworkSet): its
    // address and web port together.
    int prepareRecorderMove(std::string& record, bool& moves);
    // After the answer: leaves the network, then listens at the prepared place.
    void completeMove();
    // Binds the listener of the prepared place (`moves` when it is another one).
    int prepareMoveTo(const std::string& where, uint16_t port, bool& moves);
    // After the answer of a factory reset: records and accounts back to the
    // device set's (the device keeps its network place), then the restart.
    void factoryReset();
    // The records and accounts back to the device set's, without a restart (a recorder's
    // NVR_CFG_RESTORE_FACTORY: its NVR_CFG_REBOOT follows).
    void restoreFactoryRecords();
    std::chrono::milliseconds delayFor(wire::Operation op);
    bool channelStreamable(int channel);
    std::vector<DeviceEvent> loginEvents();
    // Runs `f` with the state locked.
    template <typename F> auto withState(F&& f)
    {
        std::lock_guard lock(m_stateMutex);
        return f(m_cameraConfig, m_recorderConfig, m_ptz);
    }
    // A camera's logins (listed, and logged on entry and exit) and the system answers.
    void sessionLoggedIn(const void* session, const std::string& user, const std::string& address);
    void sessionLoggedOut(const void* session);
    void logCameraEvent(CameraLogType type, const void* session);
    // A recorder setting written by the session's login: an entry of the recorder's log.
    void logRecorderSetting(const void* session);
    void answerSystem(
        int code, bool write, const std::vector<std::string>& slots, std::vector<std::string>& answer);
    // A camera firmware or patch file (its first bytes) was taken whole: installs it. False: refused.
    bool installFirmware(const std::string& start);
    bool removePatch();
    // A recorder's own firmware (NVR_CFG_UPGRADE) or patch (NVR_CFG_PATCH_INSTALL) file (its
    // first bytes) was taken whole: a firmware sets the version (code 11's "firmwareVersion"
    // and the record's firmware) and ends a patch; a patch sets the record's patch text,
    // "patch-<name>". False: the file is not of the code's kind.
    bool installRecorderFirmware(int code, const std::string& start);
    // NVR_CFG_PATCH_UNINSTALL: false when no patch is installed.
    bool removeRecorderPatch();
    void recordPtz(const PtzCommandRecord& record);
    void recordPlaybackCommand(const PlaybackCommandRecord& record);
    void recordWrite(int code, const std::string& bytes);
    void recordWrite(int code, const std::vector<std::string>& slots);
    void addTalkBytes(size_t n) { m_talkBytes += n; }
    void streamStarted() { ++m_streams; }
    void streamStopped() { --m_streams; }
    void frameSent() { ++m_framesSent; }
    void broadcast(const DeviceEvent& event);
    const RecordingLibrary& recordings() const { return m_recordings; }
    SdCardPlayer& sdCard() { return m_sdCard; }
    bool recordsHidden() const { return m_recordsHidden.load(); }
    double downloadFailure() const { return m_downloadFailAt.load(); }
    uint64_t downloadRate() const { return m_downloadRate.load(); }
    bool channelUpgradable(int channel);
    void recordUpgrade(const ReceivedUpgrade& upgrade);
    void recordImport(std::string bytes);
    void playbackStarted() { ++m_playbacks; }
    void playbackStopped() { --m_playbacks; }
    void playbackFrameSent(int channel, double timeStamp);

private:
    void acceptLoop();
    // The listener lock, taken ahead of the accept thread (which otherwise holds it while it waits).
    std::unique_lock<std::mutex> lockListener();
    void dropSessions();
    std::vector<uint8_t> channelStates();
    // Runs `f` on a thread of its own that stop() joins.
    void background(std::function<void()> f);
    // Waits, or returns false at once when the device stops.
    bool pause(std::chrono::milliseconds duration);

    DeviceProfile m_profile;
    std::string m_address; // state mutex
    std::atomic<uint16_t> m_port { 0 };
    std::atomic<bool> m_online { true };
    std::atomic<bool> m_running { false };
    std::atomic<bool> m_mute { false };
    std::thread m_acceptThread;
    wire::WireListener m_listener;
    std::mutex m_listenerMutex; // the listeners and the place prepared; taken with lockListener()
    std::atomic<int> m_listenerWaiters { 0 };
    int m_acceptWake = -1; // an eventfd that ends the accept thread's wait
    std::unique_ptr<wire::WireListener> m_nextListener;
    std::string m_nextAddress;

    std::mutex m_sessionsMutex;
    std::vector<std::shared_ptr<SimSession>> m_sessions;

    std::mutex m_stateMutex;
    std::vector<Account> m_accounts;
    CameraConfigStore m_cameraConfig;
    RecorderConfigStore m_recorderConfig;
    std::vector<PtzState> m_ptz; // one per channel
    std::vector<bool> m_channelEnabled;
    std::vector<bool> m_channelConnected;
    std::vector<PtzCommandRecord> m_ptzLog;
    std::vector<PlaybackCommandRecord> m_playbackLog;
    std::vector<ReceivedWrite> m_writes;
    std::map<wire::Operation, int> m_failures;
    std::map<wire::Operation, std::chrono::milliseconds> m_delays;
    ConfigSteering m_steering;
    SimHttpServer m_http;
    CameraSystemState m_system; // state mutex
    tagNvrDevInfo m_recorderInfo {}; // state mutex
    std::vector<std::pair<const void*, CameraLogin>> m_logins; // state mutex

    RecordingLibrary m_recordings;
    SdCardPlayer m_sdCard;
    std::vector<IpcListNode> m_networkCameras;
    std::vector<ReceivedUpgrade> m_upgrades;
    std::vector<std::string> m_imports;
    std::function<void(int, double)> m_playbackHook;
    std::function<void()> m_accountsHook; // guarded by m_stateMutex, called without it
    std::atomic<bool> m_recordsHidden { false };
    std::atomic<double> m_downloadFailAt { 0.0 };
    std::atomic<uint64_t> m_downloadRate { 0 };
    std::atomic<std::chrono::milliseconds> m_restartTime { std::chrono::milliseconds(3000) };
    std::atomic<std::chrono::milliseconds> m_upgradeTime { std::chrono::milliseconds(500) };
    std::atomic<bool> m_restarting { false };
    std::atomic<int> m_restarts { 0 };
    std::atomic<int> m_moves { 0 };
    std::atomic<int> m_playbacks { 0 };

    std::mutex m_backgroundMutex;
    std::condition_variable m_backgroundWake;
    bool m_backgroundStopping = false;
    std::vector<std::thread> m_background;

    std::atomic<size_t> m_talkBytes { 0 };
    std::atomic<int> m_streams { 0 };
    std::atomic<int> m_accepted { 0 };
    std::atomic<uint64_t> m_framesSent { 0 };
};

} // namespace kov::devsim
