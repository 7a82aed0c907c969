#pragma once

// What a simulated camera keeps about its system besides its records: its
// clock (host time plus the offset of the last time write), its log (one entry
// per login, logout and write, plus raw slots tests put in), the logins it
// lists, and its firmware version and patch. It answers the codes of the
// system panes after CameraConfigStore has made the plain reply. Not
// thread-safe: the owning device locks.

#include "devsim/model/CameraConfigStore.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace kov::devsim {

// One login the camera lists.
struct CameraLogin {
    std::string user;
    std::string address;
};

// Kinds of log entries the camera writes itself.
enum class CameraLogType { Login = 0, Logout = 1, Write = 2, Upgrade = 3 };

// A firmware file's kind, read from its first line.
struct FirmwareHeader {
    bool patch = false;
    std::string label; // the version of a firmware, the name of a patch
};

class CameraSystemState {
public:
    // The instant a time record's six fields name, read as GMT, in seconds since 1970.
    static int64_t gmtSeconds(const DevSystemTime& t);

    static constexpr size_t kMaxLogEntries = 4096;

    explicit CameraSystemState(const DeviceProfile& profile);

    // Fills the records the store reads (state, rule, firmware) from the device set.
    void seed(CameraConfigStore& store, const DeviceProfile& profile) const;
    // After the store answered `code`: the clock, the log page, the logins, the device
    // information follow this state; a name or time write changes it.
    void answer(int code, bool write, const std::vector<std::string>& slots, std::vector<std::string>& answer,
        CameraConfigStore& store, const std::vector<CameraLogin>& logins);

    // The camera's wall clock now, as seconds since 1970 read as GMT.
    int64_t wallClock() const;
    void log(CameraLogType type, const std::string& user, const std::string& address);
    // A slot put in as it is (at most 128 bytes, no terminating zero needed).
    void addRawLogSlot(const std::string& bytes);
    size_t logSize() const { return m_log.size(); }
    // Time reads answer `year` -1 this many more times (-1: always, 0: never).
    void setInvalidYears(int count) { m_invalidYears = count; }
    // The count the login list reports in place of the real one.
    void setLoginCountOverride(std::optional<uint32_t> count) { m_loginCount = count; }

    // "KOV-FIRMWARE <version>" or "KOV-PATCH <name>" as the first line, else nothing.
    static std::optional<FirmwareHeader> readHeader(const std::string& start);
    // A firmware sets the version (ending a patch); a patch adds its mark (replacing an earlier one).
    bool install(const FirmwareHeader& header, CameraConfigStore& store);
    // False when no patch is installed.
    bool removePatch(CameraConfigStore& store);
    std::string firmwareVersion() const;

private:
    void showFirmware(CameraConfigStore& store) const;

    int64_t m_clockOffset = 0; // wall clock minus host time, seconds
    int m_invalidYears = 0;
    std::vector<std::string> m_log;
    std::optional<uint32_t> m_loginCount;
    std::string m_firmware;
    std::string m_patch;
};

} // namespace kov::devsim
