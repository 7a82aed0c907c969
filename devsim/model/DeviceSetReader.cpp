/*
 * Turns the JSON text of a device set into a DeviceSet, or gives nothing and an error message.
 * readFile loads the text and hands it to readText, which reads the discovery endpoint and then
 * calls readDevice for each entry of "devices"; one bad entry refuses the whole set. The small
 * field readers share a contract: a missing key leaves the target as it was and counts as success,
 * so defaults must be in place before the call. A bad value sets error and returns false, which
 * ends the caller's chain of reads at the first problem.
 */
#include "devsim/model/DeviceSetReader.h"

#include "sdk/src/protocol/DiscoveryMessage.h"
#include "sdk/src/protocol/WireSocket.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kov::devsim {

namespace {

    // Compared with the file's size before reading, so a larger file is refused without being
    // loaded; exactly 1048576 bytes still pass.
    constexpr qint64 kMaxFileSize = 1024 * 1024;
    // Widths (without the terminator) of the fields these texts are copied into.
    constexpr int kMaxName = 23;
    constexpr int kMaxMac = 15;
    constexpr int kMaxSerial = 31;
    // Also the limit for the firmware version in readDevice.
    constexpr int kMaxModelName = 63;
    constexpr int kMaxAccountText = 127;

    // The limit counts UTF-8 bytes, not characters: a name of 12 letters "é" takes 24 bytes and is
    // refused at a limit of 23. A text that is too long is refused, not cut.
    bool text(const QJsonObject& o, const char* key, int maxBytes, std::string& out, std::string& error,
        const std::string& where)
    {
        if (!o.contains(QLatin1String(key)))
            return true;
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString()) {
            error = where + ": \"" + key + "\" is not a text";
            return false;
        }
        const QByteArray bytes = v.toString().toUtf8();
        if (bytes.size() > maxBytes) {
            error = where + ": \"" + key + "\" is longer than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        out = bytes.toStdString();
        return true;
    }

    bool number(const QJsonObject& o, const char* key, int minimum, int maximum, int& out, std::string& error,
        const std::string& where)
    {
        if (!o.contains(QLatin1String(key)))
            return true;
        const QJsonValue v = o.value(QLatin1String(key));
        const double d = v.toDouble(-1e18);
        // The range tests must come before int(d), because converting a double that does not fit
        // an int is undefined. The last test refuses fractions: 3.5 becomes 3, which differs from
        // 3.5, while 80.0 passes as 80.
        if (!v.isDouble() || d < minimum || d > maximum || d != double(int(d))) {
            error = where + ": \"" + key + "\" must be a whole number from " + std::to_string(minimum)
                + " to " + std::to_string(maximum);
            return false;
        }
        out = int(d);
        return true;
    }

    // Works as number does, but in 64 bits: the limit of 8589934592 kilobytes does not fit an int.
    // A double holds whole numbers of this size exactly, so nothing is lost on the way.
    bool space(
        const QJsonObject& o, const char* key, int64_t& out, std::string& error, const std::string& where)
    {
        if (!o.contains(QLatin1String(key)))
            return true;
        const QJsonValue v = o.value(QLatin1String(key));
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d < 0 || d > double(DiskProfile::kMaxSpace) || d != double(int64_t(d))) {
            error = where + ": disk \"" + key + "\" must be a whole number of kilobytes from 0 to "
                + std::to_string(DiskProfile::kMaxSpace);
            return false;
        }
        out = int64_t(d);
        return true;
    }

    bool flag(const QJsonObject& o, const char* key, bool& out, std::string& error, const std::string& where)
    {
        if (!o.contains(QLatin1String(key)))
            return true;
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isBool()) {
            error = where + ": \"" + key + "\" is not true or false";
            return false;
        }
        out = v.toBool();
        return true;
    }

    bool readDisks(
        const QJsonObject& o, std::vector<DiskProfile>& disks, std::string& error, const std::string& where)
    {
        if (!o.contains(QLatin1String("disks")))
            return true;
        const QJsonArray list = o.value(QLatin1String("disks")).toArray();
        if (size_t(list.size()) > DeviceProfile::kMaxDisks) {
            error = where + ": more than " + std::to_string(DeviceProfile::kMaxDisks) + " disks";
            return false;
        }
        // A list that is present replaces the default disk, so an empty list gives a recorder
        // without disks, while a missing key keeps the one default disk.
        disks.clear();
        for (const QJsonValue& v : list) {
            const QJsonObject d = v.toObject();
            // Each disk starts from the defaults of DiskProfile, so an entry with only "busy" set
            // to true is a video disk of 1024000 kilobytes that is being recorded to.
            DiskProfile disk;
            if (!number(d, "status", 0, 2, disk.status, error, where)
                || !number(d, "type", 0, 2, disk.type, error, where)
                || !space(d, "total", disk.totalSpace, error, where)
                || !space(d, "free", disk.freeSpace, error, where)
                || !flag(d, "canFormat", disk.canFormat, error, where)
                || !flag(d, "busy", disk.busy, error, where))
                return false;
            disks.push_back(disk);
        }
        return true;
    }

    bool readCapabilities(
        const QJsonObject& o, Capabilities& caps, std::string& error, const std::string& where)
    {
        // The two model numbers stand directly in the device or camera entry; the other values are
        // read from its nested "capabilities" object. Without that object every lookup in it finds
        // nothing and the defaults stay.
        if (!number(o, "model", 0, 1 << 30, caps.model, error, where)
            || !number(o, "streamInfoModel", 0, 1 << 30, caps.streamInfoModel, error, where))
            return false;
        const QJsonObject c = o.value(QLatin1String("capabilities")).toObject();
        if (!number(c, "wifi", 0, 16, caps.wifiType, error, where)
            || !number(c, "sensor", 0, 1 << 16, caps.sensorType, error, where))
            return false;
        // Ties each JSON key to the field it sets; a new flag needs only a line here. Fields are
        // written as the loop runs, so a failure can leave caps partly changed, and the caller
        // must drop the profile, as readDevice does.
        struct Flag {
            const char* key;
            bool* value;
        } flags[] = {
            { "sd", &caps.sd },
            { "outdoor", &caps.outdoor },
            { "ptz", &caps.panTilt },
            { "zoom", &caps.zoom },
            { "focus", &caps.focus },
            { "rs485", &caps.rs485 },
            { "ioAlarm", &caps.ioAlarm },
            { "onvif", &caps.onvif },
            { "p2p", &caps.p2p },
            { "wps", &caps.wps },
            { "audio", &caps.audio },
            { "talk", &caps.talk },
            { "statusLed", &caps.statusLed },
        };
        for (const auto& f : flags) {
            if (!c.contains(QLatin1String(f.key)))
                continue;
            const QJsonValue v = c.value(QLatin1String(f.key));
            if (!v.isBool()) {
                error = where + ": capability \"" + f.key + "\" is not true or false";
                return false;
            }
            *f.value = v.toBool();
        }
        return true;
    }

    bool readAddress(
        const QJsonObject& o, std::string& address, int& port, std::string& error, const std::string& where)
    {
        if (!text(o, "address", 15, address, error, where)
            || !number(o, "port", 0, 65535, port, error, where))
            return false;
        // Simulated devices live on this machine only.
        if (!wire::isLoopbackAddress(address)) {
            error = where + ": address \"" + address + "\" is not a loopback address";
            return false;
        }
        return true;
    }

    std::optional<DeviceProfile> readDevice(const QJsonObject& o, int index, std::string& error)
    {
        // The index is the position in "devices" counted from 0, so the first entry is reported as
        // "device 0".
        const std::string where = "device " + std::to_string(index);
        DeviceProfile d;
        const QString kind = o.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("camera"))
            d.kind = DeviceKind::Camera;
        else if (kind == QLatin1String("recorder"))
            d.kind = DeviceKind::Recorder;
        else {
            error = where + ": \"kind\" must be \"camera\" or \"recorder\"";
            return std::nullopt;
        }
        // number writes an int, so the ports are read into these first; its range of 0 to 65535
        // makes the later casts to uint16_t lossless. mediaPort starts from the profile's default
        // so that a missing key keeps 554.
        int port = 0;
        int mediaPort = d.mediaPort;
        if (!text(o, "name", kMaxName, d.name, error, where)
            || !text(o, "modelName", kMaxModelName, d.modelName, error, where)
            || !text(o, "mac", kMaxMac, d.mac, error, where)
            || !text(o, "serial", kMaxSerial, d.serial, error, where)
            || !text(o, "firmware", kMaxModelName, d.firmware, error, where)
            || !readAddress(o, d.address, port, error, where)
            || !number(o, "mediaPort", 0, 65535, mediaPort, error, where)
            || !readCapabilities(o, d.capabilities, error, where))
            return std::nullopt;
        d.port = uint16_t(port);
        d.mediaPort = uint16_t(mediaPort);

        if (o.contains(QLatin1String("accounts"))) {
            // Listed accounts replace the default "admin" instead of joining it, and an empty list
            // leaves the device with no accounts.
            d.accounts.clear();
            const QJsonArray accounts = o.value(QLatin1String("accounts")).toArray();
            for (const QJsonValue& a : accounts) {
                Account acc;
                if (!text(a.toObject(), "user", kMaxAccountText, acc.user, error, where)
                    || !text(a.toObject(), "password", kMaxAccountText, acc.password, error, where))
                    return std::nullopt;
                // text accepts both a missing and an empty "user", so this test catches the two
                // cases. A missing "password" is allowed and stays empty.
                if (acc.user.empty()) {
                    error = where + ": an account without a user name";
                    return std::nullopt;
                }
                d.accounts.push_back(acc);
            }
        }
        // Must follow the reading of the list: a factory reset is to bring back the accounts of
        // the set, or the default one when it names none.
        d.factoryAccounts = d.accounts;

        if (d.kind == DeviceKind::Recorder) {
            // Both defaults have to be set before the reads below, which change them only when
            // their keys are present. The second one also needs modelName, read earlier.
            d.channelCount = 4;
            d.streamAbilities = d.modelName != "QR2260XC";
            if (!number(o, "channels", 1, DeviceSetReader::kMaxChannels, d.channelCount, error, where)
                || !readDisks(o, d.disks, error, where)
                || !flag(o, "wifiChannel", d.wifiChannel, error, where)
                || !flag(o, "streamAbilities", d.streamAbilities, error, where))
                return std::nullopt;
            // Every channel exists before the cameras are read, so a camera can be placed by
            // index. With 4 channels the indexes are 0 to 3 and the names "CH1" to "CH4"; a
            // channel that no camera names stays disabled.
            for (int c = 0; c < d.channelCount; ++c) {
                ChannelProfile ch;
                ch.index = c;
                ch.name = "CH" + std::to_string(c + 1);
                d.channels.push_back(ch);
            }
            const QJsonArray cameras = o.value(QLatin1String("cameras")).toArray();
            for (const QJsonValue& v : cameras) {
                const QJsonObject cam = v.toObject();
                // Stays -1 when the key is missing, since number reports success then; the test
                // for a negative channel turns that into an error.
                int channel = -1;
                if (!number(cam, "channel", 0, d.channelCount - 1, channel, error, where) || channel < 0) {
                    // An out-of-range channel already has its message from number, which is kept.
                    // This relies on readText having emptied error at the start.
                    if (error.empty())
                        error = where + ": a camera without a valid \"channel\"";
                    return std::nullopt;
                }
                // The reads below write straight into the channel, so a camera without a "name"
                // keeps the "CH" name. If two cameras give the same channel, the later one
                // overwrites only what it states, apart from "connected", which is set anew.
                ChannelProfile& ch = d.channels[size_t(channel)];
                ch.enabled = true;
                // A camera counts as connected unless the set says false.
                ch.connected = cam.value(QLatin1String("connected")).toBool(true);
                if (!text(cam, "name", kMaxName, ch.name, error, where)
                    || !text(cam, "address", 15, ch.cameraAddress, error, where)
                    || !readCapabilities(cam, ch.capabilities, error, where))
                    return std::nullopt;
            }
        }
        return d;
    }

} // namespace

std::optional<DeviceSet> DeviceSetReader::readFile(const std::string& path, std::string& error)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    if (file.size() > kMaxFileSize) {
        error = path + " is too large for a device set";
        return std::nullopt;
    }
    return readText(file.readAll().toStdString(), error);
}

std::optional<DeviceSet> DeviceSetReader::readText(const std::string& json, std::string& error)
{
    // Drops any text left from an earlier call; readDevice later takes an empty error to mean that
    // no message has been set yet.
    error.clear();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    if (doc.isNull() || !doc.isObject()) {
        error = "not a JSON object: " + parseError.errorString().toStdString();
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    DeviceSet set;
    // Without this key the port stays 0, which means no discovery responder.
    if (root.contains(QLatin1String("discovery"))) {
        const auto endpoint
            = wire::parseEndpoint(root.value(QLatin1String("discovery")).toString().toStdString());
        if (!endpoint || !wire::isLoopbackAddress(endpoint->address)) {
            error = "\"discovery\" must be a loopback address and port, like \"127.0.0.1:39710\"";
            return std::nullopt;
        }
        set.discoveryAddress = endpoint->address;
        set.discoveryPort = endpoint->port;
    }
    // A missing "devices" gives an empty list, so the result is a valid set without devices and
    // not an error.
    const QJsonArray devices = root.value(QLatin1String("devices")).toArray();
    if (devices.size() > kMaxDevices) {
        error = "more than " + std::to_string(kMaxDevices) + " devices";
        return std::nullopt;
    }
    for (int i = 0; i < devices.size(); ++i) {
        auto d = readDevice(devices.at(i).toObject(), i, error);
        if (!d)
            return std::nullopt;
        set.devices.push_back(std::move(*d));
    }
    return set;
}

} // namespace kov::devsim
