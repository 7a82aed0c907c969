#pragma once

// The configuration of one simulated camera: a binary record for every camera
// code (documented size, sensible defaults, the product record made from the
// device set) and flat XML maps for the codes that answer XML. A write changes
// what the next read returns and may raise the change event the panes observe.
// Not thread-safe: the owning device locks.

#include "devsim/model/DeviceProfile.h"
#include "devsim/model/FlatXml.h"
#include "devsim/model/PtzState.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kov::devsim {

struct DeviceEvent {
    uint32_t type = 0;
    std::vector<uint8_t> payload;
};

// An event whose payload is the bytes of one record.
template <typename T> DeviceEvent eventOf(uint32_t type, const T& payload)
{
    DeviceEvent e;
    e.type = type;
    e.payload.resize(sizeof payload);
    std::memcpy(e.payload.data(), &payload, sizeof payload);
    return e;
}

class CameraConfigStore {
public:
    explicit CameraConfigStore(const DeviceProfile& profile);

    // `slots` are the request's flattened slots; `answer` gets one blob per slot,
    // none longer than its request slot. False: unknown code or direction.
    bool read(
        int code, const std::vector<std::string>& slots, std::vector<std::string>& answer, PtzState& ptz);
    bool write(int code, const std::vector<std::string>& slots, std::vector<std::string>& answer,
        PtzState& ptz, std::vector<DeviceEvent>& events);
    // The status a real camera of this model answers instead: a code its model lacks
    // (the sub stream of the one-stream models 6200..6203, night vision on models
    // 5001..5999 and 7000..7999, the grid motion record on models 4001..6000 and the
    // rectangle one on the others) or a value it does not take (a configuration index
    // outside 0..3, a GOP outside 10..100, a PTZ speed outside 0..4, an alarm snapshot
    // interval outside 1..5, a trigger code outside 0..10, a pre-record time outside
    // 1..5). Nothing: answered.
    // A cruise range a real camera does not take is refused too: a control mode outside
    // 0..1, a cruise time item outside 0..5, a custom time over 10080 minutes, a start-up
    // mode outside 0..3, a loop count outside 1..100.
    std::optional<int> refusal(int code, bool write, const std::vector<std::string>& slots) const;
    // What the camera refuses by its PTZ state: the details or linger times of a map it
    // lacks, the removal of a default map or one it lacks, a start-up preset that is not
    // one of its presets.
    static std::optional<int> ptzRefusal(
        int code, bool write, const std::vector<std::string>& slots, const PtzState& ptz);

    // Where the device listens: the address of the IP record and the web port of the port record.
    void setNetworkPlace(const std::string& address, uint16_t webPort);

    // Steering: replace a binary record or one XML value.
    void setRecord(int code, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> record(int code) const;
    void setXmlValue(int code, const std::string& key, const std::string& value);
    std::string xmlValue(int code, const std::string& key) const;
    // The card records to the camera now: a storage write answers `setResult` -5.
    void setCardRecording(bool recording) { m_cardRecording = recording; }

    // The configuration export: a read of the export code prepares the file named in its
    // answer, which exportFile() then gives (nothing for another name, or before a read).
    // The file holds a header and the camera's records (not its network place, state or
    // product record); restore() takes such a file and refuses anything else.
    std::optional<std::string> exportFile(const std::string& name) const;
    std::string makeExportFile() const;
    bool restore(const std::string& file);
    static constexpr const char* kExportHeader = "KOV-CAMERA-CONFIG 1\n";

    // The access points the next Wi-Fi scan finds ("name+MAC+signal+field+encryption").
    void setWifiAccessPoints(std::vector<std::string> accessPoints);
    // The access points a camera finds unless steered: 25, one name with a "+", the signals
    // 100, 99, 80, 19, 0 and -20 and every encryption type.
    static std::vector<std::string> defaultWifiAccessPoints();

private:
    // The Wi-Fi codes (settings, scan, pages of the scan): false on a camera without Wi-Fi.
    bool readWifi(int code, std::vector<std::string>& answer);
    bool writeWifi(const std::vector<std::string>& slots);
    // A mail or FTP test: the record kept (under the test's code), the reply in slot 1.
    void runServerTest(int code, std::vector<std::string>& answer);

    // The PC-alarm flag word that codes 81 (plain) and 108 (XML) share.
    int32_t pcAlarmFlags() const;

    template <typename T> T recordAs(int code) const;
    template <typename T> void storeAs(int code, const T& value);

    int m_model = 0; // the capability model
    std::map<int, std::vector<uint8_t>> m_records;
    std::map<int, XmlMap> m_xml;
    bool m_wifi = false;
    bool m_cardRecording = false;
    std::string m_exportName; // of the last export read
    std::string m_export; // the file it prepared
    std::vector<std::string> m_accessPoints; // what a scan finds
    std::vector<std::string> m_scanned; // what the last scan found
};

} // namespace kov::devsim
