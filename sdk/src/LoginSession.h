#pragma once

// One login handle of the library: the connection to its device, its event
// delivery, its live streams and talk-back. When the connection drops the
// session reports the device offline and keeps trying to log in again, and
// reopens its streams once it is back. Thread-safe; owned by SdkRuntime's
// handle table through std::shared_ptr.

#include "TarvexNetSDK.h"
#include "sdk/src/CallbackGate.h"
#include "sdk/src/DeviceLink.h"
#include "sdk/src/EventDispatcher.h"
#include "sdk/src/RecorderFiles.h"
#include "sdk/src/SdkSettings.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kov::sdk {

struct LoginTarget {
    std::string address;
    uint16_t port = 0;
    std::string user;
    std::string password;
    bool events = false;
    bool recorder = false;
};

// Opens a new link to the login's device; by default a TCP connection to its
// address. The fuzz targets open it over a socket pair instead.
using LinkOpener
    = std::function<LoginResult(DeviceLink& link, const LoginTarget& target, const SdkSettings& settings)>;

class LoginSession : public DeviceLinkListener, public std::enable_shared_from_this<LoginSession> {
public:
    LoginSession(TVX_HANDLE handle, LoginTarget target, SdkSettings settings, LinkOpener opener = {});
    ~LoginSession() override;

    // Logs in; returns the result code. On failure the session is not used.
    int login();
    // Ends everything; after it returns no callback of this login runs.
    void shutdown();

    TVX_HANDLE handle() const { return m_handle; }
    bool isRecorder() const { return m_target.recorder; }
    uint32_t channelCount() const { return m_channelCount; }

    void setCameraEventCallback(TVX_NET_EVENT_CALLBACK callback, void* user);
    void setRecorderEventCallback(TVX_NVR_EVENT_CALLBACK callback, void* user);

    // Opens a stream with a handle chosen by the caller; returns a result code.
    int openStream(
        TVX_HANDLE streamHandle, int channel, int streamType, TVX_REALDATA_CALLBACK callback, void* user);
    // Closes one stream (or, with a negative handle, the login's only stream).
    bool closeStream(TVX_HANDLE streamHandle);
    size_t streamCount();

    int setTalk(bool open);
    int talk(const char* pcm, int length);
    int ptz(int channel, const PTZCommand& command);
    bool modifyLogin(const char* user, const char* password, char* reply, int replyLength);
    bool cameraConfig(bool write, int code, void* param);
    // NET_CFG_UPGRADE: sends the file named in slot 0 (firmware or patch).
    bool upgradeCamera(const NetConfigParam* param);
    // Camera code 20: the named file's bytes (a regular file of 1 byte to 2 MiB).
    bool importCameraConfig(const NetConfigParam* param);
    // NVR_CFG_UPGRADE and NVR_CFG_PATCH_INSTALL send the file named by `in` (a path text
    // within NVR_CFG_PATH_LEN bytes); a missing, empty or oversized file fails before the
    // recorder is asked anything.
    bool recorderConfig(bool write, int code, void* param);
    bool upgradeRecorder(int code, const NvrConfigParam* param);
    int discovery(SearchNode* nodes, int capacity);
    bool devInfo(tagNvrDevInfo* info);

    // Recorder playback: one per login, under a handle chosen by the caller.
    int startPlayback(TVX_HANDLE playbackHandle, const PlaybackParam& param,
        TVX_PLAYBACK_DATA_CALLBACK dataCallback, TVX_PLAYBACK_EVENT_CALLBACK eventCallback, void* user);
    bool playbackCommand(TVX_HANDLE playbackHandle, int command, int value);
    bool stopPlayback(TVX_HANDLE playbackHandle);
    // Record search, downloads, camera list, upgrade and import (a recorder login's only).
    RecorderFiles* files() { return m_files.get(); }
    std::shared_ptr<DeviceLink> link() { return currentLink(); }

    // DeviceLinkListener
    bool linkEvent(uint32_t type, const uint8_t* payload, size_t length) override;
    void linkFrame(
        uint32_t streamId, int frameType, double timeStamp, const uint8_t* data, size_t length) override;
    void linkPlaybackFrame(uint32_t playbackId, int channel, int frameType, double timeStamp,
        const uint8_t* data, size_t length) override;
    void linkPlaybackEvent(uint32_t playbackId, int event) override;
    bool linkDownloadData(
        uint32_t downloadId, uint64_t offset, uint64_t total, const uint8_t* data, size_t length) override;
    void linkDownloadEnd(uint32_t downloadId, int status) override;
    void linkLost() override;

private:
    struct Stream {
        TVX_HANDLE handle = -1;
        int channel = 0;
        int streamType = 0;
        TVX_REALDATA_CALLBACK callback = nullptr;
        void* user = nullptr;
        CallbackGate gate;
    };

    struct Playback {
        TVX_HANDLE handle = -1;
        TVX_PLAYBACK_DATA_CALLBACK dataCallback = nullptr;
        TVX_PLAYBACK_EVENT_CALLBACK eventCallback = nullptr;
        void* user = nullptr;
        CallbackGate gate;
    };

    std::shared_ptr<Playback> currentPlayback(uint32_t playbackId);
    void keepFrame(int code, std::string_view data, SdPlayFrame** out);
    int request(wire::Operation op, const std::vector<uint8_t>& arguments, DeviceLink::Reply& reply);
    std::shared_ptr<DeviceLink> currentLink();
    LoginResult openLink(DeviceLink& link, const LoginTarget& target);
    int sendOpenStream(const std::shared_ptr<DeviceLink>& link, const Stream& stream);
    void reportOffline();
    void reconnectLoop();
    bool relogin();

    const TVX_HANDLE m_handle;
    LoginTarget m_target;
    const SdkSettings m_settings;
    const LinkOpener m_opener;
    uint32_t m_channelCount = 0;
    std::shared_ptr<EventDispatcher> m_events;

    std::mutex m_mutex; // link, streams, talk state
    std::shared_ptr<DeviceLink> m_link;
    std::map<TVX_HANDLE, std::shared_ptr<Stream>> m_streams;
    bool m_talkOpen = false;
    std::shared_ptr<Playback> m_playback;
    std::vector<uint8_t> m_sdVideo; // SdPlayFrame header and data
    std::vector<uint8_t> m_sdAudio;
    std::unique_ptr<RecorderFiles> m_files;

    std::mutex m_reconnectMutex;
    std::condition_variable m_reconnectChanged;
    bool m_lost = false;
    bool m_stopping = false;
    std::thread m_reconnect;
};

} // namespace kov::sdk
