/*
 * Reads and writes account lists as a JSON object whose "devices" array pairs a MAC address and a
 * name with users and hex keys. apply() builds a complete map from the file first and only then
 * copies lists into the matching profiles, so a refused file leaves the set as it was. save() asks
 * the running devices for their stored accounts, writes them to a neighbouring file and renames
 * that over the target.
 */
#include "devsim/device/AccountStateFile.h"

#include "devsim/device/Simulator.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace kov::devsim {

namespace {

    constexpr size_t kKeySize = 32;
    constexpr int kMaxUserLength = 127;
    constexpr int kMaxAccountsPerDevice = 64;

    // The prefix keeps the two kinds of key apart: a device without a MAC that is named
    // 001202000003 becomes name:001202000003 and cannot match a device with that MAC.
    std::string deviceKey(const std::string& mac, const std::string& name)
    {
        return mac.empty() ? "name:" + name : "mac:" + mac;
    }

    // write() may take only part of the bytes, so the loop advances by what was taken. An
    // interrupted call is repeated; zero or any other error ends it with false.
    bool writeAll(int fd, const QByteArray& bytes)
    {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            left -= n;
        }
        return true;
    }

} // namespace

bool AccountStateFile::apply(const std::string& path, DeviceSet& set, std::string& error)
{
    QFile file(QString::fromStdString(path));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot open " + path;
        return false;
    }
    if (file.size() > kMaxFileSize) {
        error = path + " is too large for a state file";
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject() || !doc.object().value(QLatin1String("devices")).isArray()) {
        error = path + " is not a state file";
        return false;
    }
    std::map<std::string, std::vector<Account>> kept;
    for (const QJsonValue& entry : doc.object().value(QLatin1String("devices")).toArray()) {
        const QJsonObject device = entry.toObject();
        const QJsonArray accounts = device.value(QLatin1String("accounts")).toArray();
        std::vector<Account> list;
        for (const QJsonValue& value : accounts) {
            const QJsonObject a = value.toObject();
            const QString user = a.value(QLatin1String("user")).toString();
            const QByteArray key = QByteArray::fromHex(a.value(QLatin1String("key")).toString().toLatin1());
            // The name is limited in UTF-8 bytes, not characters: 64 two-byte letters make 128 and
            // are refused. A key needs 64 hex digits for its 32 bytes. One bad account refuses the
            // whole file.
            if (user.isEmpty() || user.toUtf8().size() > kMaxUserLength || key.size() != qsizetype(kKeySize)
                || list.size() >= size_t(kMaxAccountsPerDevice)) {
                error = path + ": a malformed account";
                return false;
            }
            list.push_back(Account { user.toStdString(), std::string(), key.toStdString() });
        }
        // A device without accounts in the file keeps those of its profile; an empty list would
        // replace them and leave nobody able to log in.
        if (list.empty())
            continue;
        kept[deviceKey(device.value(QLatin1String("mac")).toString().toStdString(),
            device.value(QLatin1String("name")).toString().toStdString())]
            = std::move(list);
    }
    for (DeviceProfile& profile : set.devices) {
        const auto it = kept.find(deviceKey(profile.mac, profile.name));
        if (it != kept.end())
            profile.accounts = it->second;
    }
    return true;
}

bool AccountStateFile::save(const std::string& path, Simulator& sim, std::string& error)
{
    QJsonArray devices;
    for (size_t i = 0; i < sim.deviceCount(); ++i) {
        SimDevice& device = sim.device(i);
        QJsonArray accounts;
        for (const Account& a : device.storedAccounts()) {
            accounts.append(QJsonObject { { QLatin1String("user"), QString::fromStdString(a.user) },
                { QLatin1String("key"),
                    QString::fromLatin1(QByteArray::fromStdString(a.passwordKey).toHex()) } });
        }
        devices.append(QJsonObject { { QLatin1String("mac"), QString::fromStdString(device.profile().mac) },
            { QLatin1String("name"), QString::fromStdString(device.profile().name) },
            { QLatin1String("accounts"), accounts } });
    }
    const QByteArray bytes = QJsonDocument(QJsonObject { { QLatin1String("devices"), devices } }).toJson();
    const std::string temporary = path + ".new";
    // A new file, so that it has the owner's mode whatever an old one had.
    ::unlink(temporary.c_str());
    // O_NOFOLLOW makes the open fail if a symbolic link stands at the temporary name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    // close() can report a write error too, so the rename runs only after both succeeded; until
    // then the old file stays whole.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace kov::devsim
