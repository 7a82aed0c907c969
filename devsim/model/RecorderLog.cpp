/*
 * Answers a log query by scanning the entries in the order they were added, keeping the matches
 * and printing one page of them as flat XML. addNow packs the dotted address into a number when
 * the entry is made, and the reply prints that number.
 */
#include "devsim/model/RecorderLog.h"

#include "TarvexNetSDK.h"
#include "devsim/model/FlatXml.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <ctime>

namespace kov::devsim {

void RecorderLog::addNow(int32_t channel, const std::string& user, const std::string& address, int32_t type)
{
    add({ channel, int64_t(std::time(nullptr)), user, ipNumber(address), type });
}

uint32_t RecorderLog::ipNumber(const std::string& address)
{
    in_addr a {};
    if (::inet_pton(AF_INET, address.c_str(), &a) != 1)
        return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(&a.s_addr);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::string RecorderLog::answer(const std::string& input) const
{
    NvrLogQuery q {};
    std::memcpy(&q, input.data(), std::min(sizeof q, input.size()));
    std::vector<const RecorderLogEntry*> found;
    for (const auto& e : m_entries) {
        const bool channel = e.channel == 0 || (uint32_t(e.channel) & uint32_t(q.channelMask)) != 0;
        const bool type = (uint32_t(e.type) & uint32_t(q.typeMask)) != 0;
        if (channel && type && e.time >= q.start && e.time <= q.end)
            found.push_back(&e);
    }
    // With perPage 0 the page is empty, but totalCnt still counts the matches. Pages count from 0:
    // page 2 of 10 entries starts at match 20.
    const int64_t perPage = std::clamp<int64_t>(q.perPage, 0, kMaxAnswered);
    const int64_t first = std::max<int64_t>(q.page, 0) * perPage;
    XmlMap values { { "totalCnt", std::to_string(found.size()) } };
    int count = 0;
    for (int64_t i = first; i < first + perPage && i < int64_t(found.size()); ++i, ++count) {
        const RecorderLogEntry& e = *found[size_t(i)];
        values["log" + std::to_string(count)] = std::to_string(e.channel) + "+" + std::to_string(e.time)
            + "+0+" + e.user + "+" + std::to_string(e.ip) + "+" + std::to_string(e.type);
    }
    values["curCnt"] = std::to_string(count);
    return FlatXml::reply(0, values);
}

} // namespace kov::devsim
