#pragma once

// What the device set says about one simulated camera or recorder: identity,
// network place, accounts, capabilities and, for a recorder, its channels.
// Plain values, copied freely.

#include <cstdint>
#include <string>
#include <vector>

namespace kov::devsim {

enum class DeviceKind { Camera, Recorder };

// The capability flags a camera reports in its product record and a recorder
// reports per channel.
struct Capabilities {
    int model = 0;
    // The model number a camera's encoder reports with its sensor (NET_CFG_STREAM_INFO);
    // negative: the same as `model`.
    int streamInfoModel = -1;
    int sensorType = 0;
    int wifiType = 0;
    bool sd = false;
    bool outdoor = false;
    bool panTilt = false;
    bool zoom = false;
    bool focus = false;
    bool rs485 = false;
    bool ioAlarm = false;
    bool onvif = true;
    bool p2p = false;
    bool wps = false;
    bool audio = true;
    bool talk = false;
    bool statusLed = false;
};

struct Account {
    std::string user;
    std::string password;
    // The 32-byte key the login protocol derives from the password, when an account is kept in that
    // form instead of its password (the state file of kov-devsim); empty: derived from `password`.
    std::string passwordKey {};
};

// One channel of a recorder and the camera bound to it (none when disabled).
struct ChannelProfile {
    int index = 0;
    bool enabled = false;
    bool connected = false;
    std::string name;
    std::string cameraAddress;
    Capabilities capabilities;
};

// One disk of a recorder, as its disk record reports it.
struct DiskProfile {
    static constexpr int64_t kMaxSpace = int64_t(8) << 30; // kilobytes: 8 TB

    int status = 1; // 0 unformatted, 1 video disk, 2 backup disk
    int type = 0; // 0 SATA, 1 eSATA, 2 USB
    int64_t totalSpace = 1024000; // kilobytes
    int64_t freeSpace = 512000; // kilobytes
    bool canFormat = true;
    bool busy = false; // being recorded to
};

struct DeviceProfile {
    DeviceKind kind = DeviceKind::Camera;
    std::string modelName;
    std::string name;
    std::string address = "127.0.0.1";
    uint16_t port = 0; // 0: a free port is chosen when the device starts
    uint16_t mediaPort = 554;
    std::string mac;
    std::string serial;
    std::string firmware = "V1.0.0";
    std::vector<Account> accounts { Account { "admin", "" } };
    // The set's own accounts, which a factory reset brings back (`accounts` may hold what
    // kov-devsim's state file kept of accounts clients changed).
    std::vector<Account> factoryAccounts { Account { "admin", "" } };
    Capabilities capabilities; // a camera's own
    int channelCount = 1; // a recorder's: 1..32
    std::vector<ChannelProfile> channels; // a recorder's, one per channel index
    // A recorder's disks (at most kMaxDisks); one idle video disk unless the set says otherwise.
    static constexpr size_t kMaxDisks = 3;
    std::vector<DiskProfile> disks { DiskProfile {} };
    // Whether a recorder has the Wi-Fi channel setting (without it, reads answer -1).
    bool wifiChannel = true;
    // Whether a recorder answers its channels' stream abilities (NVR_CFG_STREAM_ABILITY) as
    // JSON; without them the ability read answers nothing and the stream reads
    // (NVR_CFG_STREAM_PARAM) list the resolutions as "res%d0"/"res%d1" pairs. Unless the set
    // says otherwise, a "QR2260XC" recorder has none.
    bool streamAbilities = true;

    // The factory DDNS domain, made from the serial number: its letters and
    // digits in lower case, other characters as '-', under the maker's zone.
    std::string factoryDdnsDomain() const
    {
        if (serial.empty())
            return {};
        std::string host;
        for (char c : serial) {
            const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            host += alnum ? char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : '-';
        }
        return host + ".ddns.kov-devices.example";
    }

    // Whether the stream of this channel carries audio (a camera's: its own capability).
    bool carriesAudio(int channel) const
    {
        if (kind == DeviceKind::Camera)
            return capabilities.audio;
        return channel >= 0 && size_t(channel) < channels.size()
            && channels[size_t(channel)].capabilities.audio;
    }
};

struct DeviceSet {
    std::string discoveryAddress = "127.0.0.1";
    uint16_t discoveryPort = 0; // 0: no discovery responder
    std::vector<DeviceProfile> devices;
};

} // namespace kov::devsim
