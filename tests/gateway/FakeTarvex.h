#pragma once

// A scripted stand-in for the device library, for gateway tests that need exact control: logins that
// fail a given number of times, streams that refuse to open, canned configuration, PTZ and search
// answers, and events and frames fired on demand through the callbacks the gateway registered. It
// records every call and counts calls made on a handle that was already logged out. One per test
// program (its table of functions is plain C).

#include "gateway/TarvexApi.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FakeTarvex {
public:
    struct Device {
        bool recorder = false;
        int channelCount = 1;
        bool reachable = true; // logins fail with result 10 when false
        int failNextLogins = 0; // this many further logins fail (result 2)
        bool failRealPlay = false;
        int ptzResult = 0;
        bool configOk = true;
        bool searchOk = true;
        int searchCount = 0;
        bool playbackOk = true;
        std::vector<NvrRecordNode> records;
    };
    struct Login {
        std::string ip;
        bool recorder = false;
        bool loggedOut = false;
        LoginParam param {}; // as given, password wiped
        std::string password;
        TVX_NET_EVENT_CALLBACK netCallback = nullptr;
        TVX_NVR_EVENT_CALLBACK nvrCallback = nullptr;
        void* eventUser = nullptr;
    };
    struct Stream {
        int64_t login = -1;
        int channel = 0;
        int type = 0;
        bool open = true;
        TVX_REALDATA_CALLBACK callback = nullptr;
        void* user = nullptr;
    };
    struct Playback {
        int64_t login = -1;
        PlaybackParam param {};
        bool open = true;
        TVX_PLAYBACK_DATA_CALLBACK data = nullptr;
        TVX_PLAYBACK_EVENT_CALLBACK event = nullptr;
        void* user = nullptr;
        std::vector<std::pair<int, int>> commands;
    };

    static FakeTarvex& instance();
    // The function table that reaches instance().
    static TarvexApi api();

    void reset();
    Device& addDevice(const std::string& ip, bool recorder, int channelCount = 1);
    Device& device(const std::string& ip);

    // Counters and records; read them while the gateway is idle.
    int calls(const std::string& function) const;
    int deadHandleCalls() const;
    int liveLogins(const std::string& ip) const;
    int openStreams(const std::string& ip) const;
    std::vector<int64_t> liveLoginHandles(const std::string& ip) const;
    std::vector<int64_t> openStreamHandles(const std::string& ip) const;
    Login login(int64_t handle) const;
    Stream stream(int64_t handle) const;
    Playback playback(int64_t handle) const;
    std::vector<int64_t> playbackHandles() const;
    QByteArray config(bool recorder, int code) const;
    std::vector<std::string> callLog() const;

    // Steering: each runs the gateway's callback on the calling thread.
    void fireNetEvent(int64_t login, uint32_t type, const void* payload, std::size_t length);
    void fireNvrEvent(int64_t login, uint32_t type, const void* payload, std::size_t length);
    void pushFrame(int64_t stream, int frameType, const QByteArray& data, double timeStamp);
    void pushPlaybackFrame(
        int64_t playback, int channel, int frameType, const QByteArray& data, double timeStamp);
    void firePlaybackEvent(int64_t playback, int event);

    // Canned answers.
    std::vector<SearchNode> searchNodes;
    bool searchOk = true;
    ProductAllInfo productInfo {};
    int recorderChannelCount = 0;

private:
    friend struct FakeTarvexCalls;
    mutable std::mutex m_mutex;
    std::map<std::string, Device> m_devices;
    std::map<int64_t, Login> m_logins;
    std::map<int64_t, Stream> m_streams;
    std::map<int64_t, Playback> m_playbacks;
    std::map<std::pair<bool, int>, QByteArray> m_config;
    std::map<std::string, int> m_calls;
    std::vector<std::string> m_log;
    int m_deadHandleCalls = 0;
    int64_t m_nextHandle = 100;
};
