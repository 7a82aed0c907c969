/*
 * Keeps the parts of a simulated camera that move while it runs (clock offset, log, firmware and
 * patch labels) and lays them over the replies built from the config store. seed() puts the
 * starting state into the store. After that, answer() works on reply blobs the caller has already
 * filled, changing only some codes. Time always goes through wallClock(), the host clock plus one
 * offset, so log entries, time replies and device info agree. Firmware changes end in
 * showFirmware(), which copies the version into the store's records.
 */
#include "devsim/model/CameraSystemState.h"

#include "TarvexNetSDK.h"

#include <algorithm>
#include <cstring>

namespace kov::devsim {

namespace {

    constexpr size_t kMaxLabel = 40;
    constexpr const char* kFirmwareTag = "KOV-FIRMWARE ";
    constexpr const char* kPatchTag = "KOV-PATCH ";
    constexpr const char* kPatchMark = "-p";

    // A record shorter than T leaves the remaining fields zero, and a longer one is cut, so
    // neither size mismatch reads or writes out of bounds.
    template <typename T> T recordOf(const CameraConfigStore& store, int code)
    {
        T value {};
        const auto bytes = store.record(code);
        std::memcpy(&value, bytes.data(), std::min(sizeof value, bytes.size()));
        return value;
    }

    template <typename T> void storeRecord(CameraConfigStore& store, int code, const T& value)
    {
        std::vector<uint8_t> bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        store.setRecord(code, bytes);
    }

    // The same zero-filled copy for a request slot, whose length the sender decides.
    template <typename T> T slotAs(const std::string& slot)
    {
        T value {};
        std::memcpy(&value, slot.data(), std::min(sizeof value, slot.size()));
        return value;
    }

    // Clears the whole field first, so no tail of a longer old text stays in the record; at most N
    // - 1 characters are copied, which keeps the closing zero.
    template <size_t N> void copyText(char (&field)[N], const std::string& text)
    {
        std::memset(field, 0, N);
        std::memcpy(field, text.data(), std::min(N - 1, text.size()));
    }

    bool validLabel(const std::string& label)
    {
        // Explicit ranges rather than isalnum() keep the check independent of the locale.
        return !label.empty() && label.size() <= kMaxLabel
            && std::all_of(label.begin(), label.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                       || c == '.' || c == '_' || c == '-';
               });
    }

    // Callers pass seconds already moved to the camera's zone, so this must break them down as
    // GMT; local time would apply the host's zone on top.
    std::tm brokenDown(int64_t seconds)
    {
        const std::time_t t = std::time_t(seconds);
        std::tm out {};
        gmtime_r(&t, &out);
        return out;
    }

    // The six clock fields of a record from seconds read as GMT.
    void putClock(int64_t seconds, int32_t& year, int32_t& mon, int32_t& day, int32_t& hour, int32_t& minute,
        int32_t& sec)
    {
        const std::tm t = brokenDown(seconds);
        year = t.tm_year + 1900;
        mon = t.tm_mon + 1;
        day = t.tm_mday;
        hour = t.tm_hour;
        minute = t.tm_min;
        sec = t.tm_sec;
    }

    // The summer-time rule as the rule's reply gives it.
    void putRule(CameraConfigStore& store, const ScheduleDstConfig& r)
    {
        const std::pair<const char*, int> rule[]
            = { { "dstStartMonth", r.dstStartMonth }, { "dstStartWhichOne", r.dstStartWhichOne },
                  { "dstStartWhichWeek", r.dstStartWhichWeek }, { "dstStartHour", r.dstStartHour },
                  { "dstEndMonth", r.dstEndMonth }, { "dstEndWhichOne", r.dstEndWhichOne },
                  { "dstEndWhichWeek", r.dstEndWhichWeek }, { "dstEndHour", r.dstEndHour } };
        for (const auto& [key, value] : rule)
            store.setXmlValue(NET_CFG_DST, key, std::to_string(value));
    }

    // A dotted IPv4 address as the log writes it: the first part in the lowest byte.
    uint32_t logAddress(const std::string& address)
    {
        uint32_t value = 0;
        unsigned parts[4] = {};
        if (std::sscanf(address.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) == 4) {
            for (int i = 3; i >= 0; --i)
                value = (value << 8) | (parts[i] & 0xffu);
        }
        return value;
    }

} // namespace

CameraSystemState::CameraSystemState(const DeviceProfile& profile)
    : m_firmware(profile.firmware)
{
}

void CameraSystemState::seed(CameraConfigStore& store, const DeviceProfile& profile) const
{
    const Capabilities& c = profile.capabilities;
    DevState state {};
    state.motionDetectAlarm = 1;
    state.soundAlarm = c.audio ? 1 : 0;
    state.sdState = c.sd ? 1 : 0;
    // Kilobytes with the unit, as cameras write them.
    copyText(state.sdFreeSpace, c.sd ? "15523840K" : "0K");
    copyText(state.sdTotalSpace, c.sd ? "31457280K" : "0K");
    state.ntpState = 1;
    state.upnpState = 1;
    state.isWiiConnected = c.wifiType != 0 ? 1 : 0;
    copyText(state.wifiConnectedAP, c.wifiType != 0 ? "kov-ap" : "");
    storeRecord(store, NET_CFG_DEV_STATE, state);
    // Second Sunday of March to the first Sunday of November, at 2 o'clock.
    ScheduleDstConfig rule {};
    rule.dstStartMonth = 3;
    rule.dstStartWhichOne = 2;
    rule.dstStartWhichWeek = 7;
    rule.dstStartHour = 2;
    rule.dstEndMonth = 11;
    rule.dstEndWhichOne = 1;
    rule.dstEndWhichWeek = 7;
    rule.dstEndHour = 2;
    putRule(store, rule);
    // Changes just the version fields of the two product records, so whatever else the store has
    // put there survives.
    showFirmware(store);
}

// Because only an offset is kept, a clock set by a client goes on running with the host's.
int64_t CameraSystemState::wallClock() const { return int64_t(std::time(nullptr)) + m_clockOffset; }

void CameraSystemState::log(CameraLogType type, const std::string& user, const std::string& address)
{
    if (m_log.size() >= kMaxLogEntries)
        m_log.erase(m_log.begin());
    // Four fields joined by the percent-encoded plus sign: wall-clock seconds, user, address as a
    // number, type. For example, "1700000000%2Badmin%2B67305985%2B3".
    m_log.push_back(std::to_string(wallClock()) + "%2B" + user + "%2B" + std::to_string(logAddress(address))
        + "%2B" + std::to_string(int(type)));
}

void CameraSystemState::addRawLogSlot(const std::string& bytes)
{
    // The oldest entry goes first, so the log stays in order of arrival and within its limit.
    if (m_log.size() >= kMaxLogEntries)
        m_log.erase(m_log.begin());
    // Stored as given, without the field format of log(), and cut to the size of one reply slot.
    m_log.push_back(bytes.substr(0, LOG_ENTRY_LEN));
}

int64_t CameraSystemState::gmtSeconds(const DevSystemTime& t)
{
    std::tm gmt {};
    gmt.tm_year = t.year - 1900;
    gmt.tm_mon = t.mon - 1;
    gmt.tm_mday = t.day;
    gmt.tm_hour = t.hour;
    gmt.tm_min = t.minute;
    gmt.tm_sec = t.sec;
    // timegm() ignores the host's zone and carries fields out of range, so month 13 becomes
    // January of the next year.
    return int64_t(timegm(&gmt));
}

void CameraSystemState::answer(int code, bool write, const std::vector<std::string>& slots,
    std::vector<std::string>& answer, CameraConfigStore& store, const std::vector<CameraLogin>& logins)
{
    if (answer.empty() || slots.empty())
        return;
    if (code == NET_CFG_SYSTEM_TIME && write) {
        // The fields come in GMT; the camera's wall clock is that instant in its zone.
        const auto t = slotAs<DevSystemTime>(slots[0]);
        // timeZone is in seconds and subtracted, so zones ahead of GMT are negative; dst is in
        // minutes. With 12:00 GMT, timeZone -3600 and dst 60 in force, the wall clock reads 14:00.
        const int64_t wall = gmtSeconds(t) - t.timeZone + (t.isDst ? int64_t(t.dst) * 60 : 0);
        m_clockOffset = wall - int64_t(std::time(nullptr));
    } else if (code == NET_CFG_SYSTEM_TIME) {
        // Starts from the record already in the answer, so the zone and summer-time fields pass
        // through and only the clock fields are replaced.
        auto t = slotAs<DevSystemTime>(answer[0]);
        putClock(wallClock(), t.year, t.mon, t.day, t.hour, t.minute, t.sec);
        // A positive count spoils that many reads and runs down to 0; a negative one spoils every
        // read until it is changed.
        if (m_invalidYears != 0) {
            t.year = -1;
            if (m_invalidYears > 0)
                --m_invalidYears;
        }
        std::memcpy(answer[0].data(), &t, std::min(sizeof t, answer[0].size()));
    } else if (code == NET_CFG_DST && write) {
        putRule(store, slotAs<ScheduleDstConfig>(slots[0]));
    } else if (code == NET_CFG_SYSTEM_LOG && !write && answer.size() > 1) {
        const auto query = slotAs<LogSearchParam>(slots[0]);
        std::string& page = answer[1];
        // At least 8 bytes, so the header fits and the subtraction below cannot wrap; the zero
        // fill also pads entries shorter than their slot.
        page.assign(std::max(page.size(), sizeof(int32_t) * 2), '\0');
        const int64_t total = int64_t(m_log.size());
        const int64_t first = std::clamp<int64_t>(query.offset, 0, total);
        const int64_t slotsRoom = int64_t((page.size() - 8) / LOG_ENTRY_LEN);
        // Limited by the request, LOG_RESULT_MAX, the entries left and the room in the page. With
        // 10 entries, offset 8 and count 5, at most 2 go out; an offset past the end or a negative
        // count gives none.
        const int64_t count = std::clamp<int64_t>(
            std::min<int64_t>(query.count, LOG_RESULT_MAX), 0, std::min(total - first, slotsRoom));
        // The first number is the size of the whole log, not of this page, so a client can tell
        // whether to ask for more.
        const int32_t header[2] = { int32_t(total), int32_t(count) };
        std::memcpy(page.data(), header, sizeof header);
        for (int64_t i = 0; i < count; ++i) {
            const std::string& entry = m_log[size_t(first + i)];
            std::memcpy(page.data() + 8 + size_t(i) * LOG_ENTRY_LEN, entry.data(),
                std::min<size_t>(entry.size(), LOG_ENTRY_LEN));
        }
    } else if (code == NET_CFG_SESSION_LIST && !write) {
        SessionList list {};
        // A steered count replaces the real one without changing the rows, which stop at
        // SESSION_LIST_MAX.
        list.usrCnt = m_loginCount.value_or(uint32_t(logins.size()));
        for (size_t i = 0; i < logins.size() && i < SESSION_LIST_MAX; ++i) {
            copyText(list.usrName[i], logins[i].user);
            copyText(list.sessionIp[i], logins[i].address);
        }
        // Shrinks to the list's size if the slot is larger, but never grows past the slot.
        answer[0].assign(std::min(answer[0].size(), sizeof list), '\0');
        std::memcpy(answer[0].data(), &list, answer[0].size());
    } else if (code == NET_CFG_DEV_INFO && !write) {
        auto info = slotAs<DevInfo>(answer[0]);
        putClock(wallClock(), info.year, info.mon, info.day, info.hour, info.min, info.sec);
        // The zone comes from the time record, so both replies report the same one.
        info.timeZone = recordOf<DevSystemTime>(store, NET_CFG_SYSTEM_TIME).timeZone;
        std::memcpy(answer[0].data(), &info, std::min(sizeof info, answer[0].size()));
    } else if (code == NET_CFG_DEVICE_NAME && write) {
        auto info = recordOf<DevInfo>(store, NET_CFG_DEV_INFO);
        // The name ends at its first zero byte or at the end of the slot, since a full slot may
        // carry no terminator.
        copyText(info.devName, std::string(slots[0].data(), strnlen(slots[0].data(), slots[0].size())));
        storeRecord(store, NET_CFG_DEV_INFO, info);
    }
}

std::optional<FirmwareHeader> CameraSystemState::readHeader(const std::string& start)
{
    // Without a newline the whole text counts as the line. "KOV-PATCH 7" followed by a line break
    // gives a patch labelled "7".
    std::string line = start.substr(0, start.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    FirmwareHeader header;
    if (line.rfind(kFirmwareTag, 0) == 0) {
        header.label = line.substr(std::strlen(kFirmwareTag));
    } else if (line.rfind(kPatchTag, 0) == 0) {
        header.patch = true;
        header.label = line.substr(std::strlen(kPatchTag));
    } else {
        return std::nullopt;
    }
    if (!validLabel(header.label))
        return std::nullopt;
    return header;
}

// Expects a header from readHeader(), as the label is not checked again here. A new patch replaces
// the earlier one, while full firmware also drops the patch, which belonged to the old base.
bool CameraSystemState::install(const FirmwareHeader& header, CameraConfigStore& store)
{
    if (header.patch) {
        m_patch = header.label;
    } else {
        m_firmware = header.label;
        m_patch.clear();
    }
    showFirmware(store);
    return true;
}

bool CameraSystemState::removePatch(CameraConfigStore& store)
{
    // With no patch there is nothing to undo, and the store is left untouched.
    if (m_patch.empty())
        return false;
    m_patch.clear();
    showFirmware(store);
    return true;
}

std::string CameraSystemState::firmwareVersion() const
{
    // Firmware "2.1" with patch "7" reads "2.1-p7".
    return m_patch.empty() ? m_firmware : m_firmware + kPatchMark + m_patch;
}

// Must follow each change of m_firmware or m_patch, because clients read the version from these
// two records and not from the members.
void CameraSystemState::showFirmware(CameraConfigStore& store) const
{
    const std::string version = firmwareVersion();
    auto info = recordOf<DevInfo>(store, NET_CFG_DEV_INFO);
    copyText(info.firmwareVer, version);
    storeRecord(store, NET_CFG_DEV_INFO, info);
    auto product = recordOf<ProductAllInfo>(store, NET_CFG_PRODUCT_ALL_INFO);
    copyText(product.firmwareVersion, version);
    storeRecord(store, NET_CFG_PRODUCT_ALL_INFO, product);
}

} // namespace kov::devsim
