#pragma once

// The log of one simulated recorder: an entry per login, logout and write, per alarm,
// and the entries a test adds. A query (the NvrLogQuery record) keeps the entries whose
// channel bit is in the channel mask (an entry of no channel, a login, matches any
// mask), whose type bit is in the type mask and whose time lies in [start, end], and
// answers one page of them: "totalCnt", "curCnt" and "log0".."log9" as
// "channel+time+0+user+ip+type". Not thread-safe: the owning device locks.

#include <cstdint>
#include <string>
#include <vector>

namespace kov::devsim {

struct RecorderLogEntry {
    int32_t channel = 0; // a bit value: 1 channel 1, 2 channel 2, 4 channel 3 ...
    int64_t time = 0; // seconds since 1970, GMT
    std::string user;
    int64_t ip = 0; // lowest byte: the first number of the dotted address (printed as it is)
    int32_t type = 0; // a bit value: 128 login and logout, 256 a setting written, ...
};

class RecorderLog {
public:
    static constexpr int32_t kTypeMotion = 2;
    static constexpr int32_t kTypeLogin = 128;
    static constexpr int32_t kTypeSetting = 256;
    static constexpr int kMaxAnswered = 10;

    void add(RecorderLogEntry entry) { m_entries.push_back(std::move(entry)); }
    // An entry of now by `user` from the dotted `address`.
    void addNow(int32_t channel, const std::string& user, const std::string& address, int32_t type);
    // The reply to the query record `input` (zero-filled past a shorter one).
    std::string answer(const std::string& input) const;

    // The number of a dotted address, lowest byte first; 0 for any other text.
    static uint32_t ipNumber(const std::string& address);

private:
    std::vector<RecorderLogEntry> m_entries;
};

} // namespace kov::devsim
