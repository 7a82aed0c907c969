#pragma once

// One connection to a simulated device: greets with a nonce, checks the
// login proof, then answers requests and paces the frames of its streams on
// one thread of its own. stop() ends the connection and joins the thread.

#include "devsim/device/SimPlayback.h"
#include "devsim/model/RecordingLibrary.h"
#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireFormat.h"
#include "sdk/src/protocol/WireSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kov::wire {
class WireReader;
}

namespace kov::devsim {

class SimDevice;
class VideoClip;
struct DeviceEvent;
enum class Garbage;

class SimSession : public std::enable_shared_from_this<SimSession> {
public:
    SimSession(SimDevice& device, int fd);
    ~SimSession();

    void start();
    void stop();
    bool finished() const { return m_finished.load(); }
    bool loggedIn() const { return m_loggedIn.load(); }

    // From other threads: push an event (when the login asked for events) or garbage.
    void sendEvent(const DeviceEvent& event);
    void sendGarbage(Garbage kind);

private:
    struct Stream {
        int channel = 0;
        int type = 0;
        size_t index = 0;
        std::shared_ptr<const VideoClip> clip;
    };

    struct Download {
        uint32_t id = 0;
        RecordingSegment segment;
        uint64_t size = 0;
        uint64_t sent = 0;
        uint64_t failAt = 0; // 0: never
        uint64_t rate = 0;
        std::chrono::steady_clock::time_point started;
    };
    struct Upgrade {
        uint32_t channelMask = 0;
        uint64_t size = 0;
        uint64_t received = 0;
        bool active = false;
        std::string start; // a firmware's first bytes, which name it
        int code = 0; // a recorder's own: NVR_CFG_UPGRADE or NVR_CFG_PATCH_INSTALL
    };

    void run();
    bool handshake();
    void tickPlaybacks();
    bool sendPlaybackEvent(uint32_t id, int event);
    // Sends the next piece of the download; false when none is due now.
    bool sendDownloadChunk();
    // Hands the request to the handler of its operation (an unknown one is
    // answered as unsupported). Each handler reads its arguments from `r` and
    // returns false when the connection must end: a malformed request, a failed send.
    bool handleRequest(uint32_t sequence, const std::vector<uint8_t>& payload);
    bool onPing(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onRealPlay(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onStopRealPlay(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onTalkSwitch(wire::Operation op, uint32_t sequence, wire::WireReader& r); // open or close
    bool onTalk(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onPtz(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onConfig(wire::Operation op, uint32_t sequence, wire::WireReader& r); // get or set
    bool onRecorderConfig(uint32_t sequence, int code, bool write, wire::WireReader& r);
    bool onCameraConfig(uint32_t sequence, int code, bool write, wire::WireReader& r);
    // The steering of one code before it is handled: its wait, then its failure
    // (answered). Nothing when the request goes on.
    // `channel`: the channel or alarm type a recorder request names.
    std::optional<bool> steerConfig(uint32_t sequence, int code, bool write, std::optional<int> channel = {});
    // A configuration answer, entered in the device's log of codes.
    bool configReply(
        uint32_t sequence, int code, bool write, int32_t status, const std::vector<uint8_t>& body = {});
    // `plain` sealed with this login's session key.
    std::string sealed(const std::string& plain) const;
    bool onModifyLogin(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onDiscovery(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onDevInfo(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    // Recorder operations (a camera answers most of them as unsupported).
    bool onSearchRecords(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onStartPlayback(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onPlaybackCommand(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onStopPlayback(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onDownload(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onCancelDownload(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onIpcList(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onUpgradeIpc(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onUpgradeFirmware(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    bool onRecorderFirmware(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    // A piece of an upgrade in progress; the first `keepStart` bytes of the file are kept.
    bool onUpgradeData(uint32_t sequence, wire::WireReader& r, size_t keepStart);
    std::string peerAddress() const;
    bool onImportConfig(wire::Operation op, uint32_t sequence, wire::WireReader& r);
    // The mask of every channel of the device.
    uint32_t allChannelsMask() const;
    void sendFrames();
    bool reply(uint32_t sequence, int32_t status, const std::vector<uint8_t>& body = {});
    bool sleepInterruptible(std::chrono::milliseconds duration);
    // Whether the connection opens with an HTTP request (then the device's web pages serve it).
    bool opensWithHttp();

    SimDevice& m_device;
    wire::WireSocket m_socket;
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_finished { false };
    std::atomic<bool> m_loggedIn { false };
    std::atomic<bool> m_events { false };
    // Held while the login completes, so pushes from other threads see it whole.
    std::mutex m_pushMutex;
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepWake;

    wire::SessionKey m_sessionKey {};
    std::string m_user;
    std::map<uint32_t, Stream> m_streams; // session thread only
    std::map<uint32_t, SimPlayback> m_playbacks; // session thread only
    std::optional<Download> m_download;
    // The input of the recorder request being answered, for the log of codes (session thread only).
    std::string m_configInput;
    Upgrade m_upgrade;
    std::vector<uint8_t> m_chunk;
    bool m_talkOpen = false;
};

} // namespace kov::devsim
