#pragma once

// The configuration of one simulated recorder: a flat XML map for every
// recorder code (per channel where the code takes one), answering "result" 0.
// A write changes the keys its record carries into the keys a read answers; every
// write is also kept raw. The motion records of a channel (the grid, code 23, and the
// rectangles, code 24) answer only for a camera of a model keeping that record. A
// cruise-map removal of a name the channel does not have answers 0.
// Answers -1: a channel or alarm type (0..4) out of range, the Wi-Fi channel
// of a recorder without it, the format of a disk that is not listed, may not
// be formatted or is being recorded to, a camera bound to a channel out of range
// or without address or name. A format leaves the disk a video disk
// with all its space free. A network write keeps its address and ports (the
// device moves there); a time write sets the recorder's clock as an offset from
// host time, and its time source 1 (NTP) reads back as 0. The encoding
// (NVR_CFG_STREAM_PARAM) is kept per channel and stream; a stream may be steered to
// refuse its reads or writes with a result of its own (-12: the stream cannot be set).
// The frame rate travels one below the rate the stream runs at: a write stores its
// value plus one, a read answers the rate. Not thread-safe: the owning device locks.

#include "devsim/model/CameraConfigStore.h"
#include "devsim/model/DeviceProfile.h"
#include "devsim/model/FlatXml.h"
#include "devsim/model/PtzState.h"
#include "devsim/model/RecorderLog.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kov::devsim {

class RecorderConfigStore {
public:
    explicit RecorderConfigStore(const DeviceProfile& profile);

    // Returns the reply text, or false for an unknown code or direction.
    bool read(int code, const std::string& input, std::string& reply, const std::vector<PtzState>& ptz);
    bool write(int code, const std::string& input, std::string& reply, std::vector<PtzState>& ptz,
        std::vector<DeviceEvent>& events);

    // The channel (or alarm type) a request of a per-channel code names; nothing for
    // another code.
    static std::optional<int> channelOf(int code, bool write, const std::string& input);

    // Where the recorder listens now: the network record's address and web port.
    void setNetworkPlace(const std::string& address, uint16_t webPort);

    void setValue(int code, int channel, const std::string& key, const std::string& value);
    std::string value(int code, int channel, const std::string& key) const;
    // A value of the encoding of one channel's stream (0 main, 1 sub).
    void setStreamValue(int channel, int stream, const std::string& key, const std::string& value);
    std::string streamValue(int channel, int stream, const std::string& key) const;
    // The result the stream's reads or writes answer, with no values (0 ends it).
    void setStreamResult(int channel, int stream, bool write, int result);

    // The password a camera was bound with (NVR_CFG_ADD_IPC); never part of a reply.
    std::string cameraPassword(int channel) const;

    // The configuration export: a write of NVR_CFG_EXPORT_CONFIG prepares the file, which
    // exportFile() then gives (nothing before one). The file holds a header and the
    // recorder's records, passwords included (not its network place, device information,
    // disks or channel bindings); restore() takes such a file whole and refuses anything else.
    std::optional<std::string> exportFile() const { return m_export; }
    std::string makeExportFile() const;
    bool restore(const std::string& file);
    static constexpr const char* kExportHeader = "KOV-RECORDER-CONFIG 1\n";

    // The recorder's log, which NVR_CFG_LOG_QUERY reads.
    RecorderLog& log() { return m_log; }

private:
    static constexpr int kFirstAlarmType = 0;
    static constexpr int kLastAlarmType = 4;

    static bool perChannel(int code);
    bool inRange(int code, int channel) const;
    // The motion codes fit the channel camera's model: the rectangle record (code 24) on
    // models 4001..6000, the grid (code 23) on the others; neither without a camera.
    bool fitsCamera(int code, int channel) const;
    bool format(int disk);
    // NVR_CFG_ADD_IPC and NVR_CFG_REMOVE_IPC: the recorder's "result".
    int bindCamera(const std::string& input);
    int unbindCamera(int channel);
    XmlMap& map(int code, int channel);

    // The recorder's clock: host time plus the offset of the last time write, in seconds.
    int64_t m_clockOffset = 0;
    int m_channels = 0;
    int m_disks = 0;
    bool m_wifiChannel = true;
    bool m_streamAbilities = true;
    std::map<std::pair<int, int>, XmlMap> m_maps;
    std::map<std::pair<int, bool>, int> m_streamResults; // by stream key and direction
    RecorderLog m_log;
    std::map<int, std::string> m_cameraPasswords;
    std::map<int, int> m_channelModels; // the model of each channel's camera, from the set
    std::optional<std::string> m_export;
};

} // namespace kov::devsim
