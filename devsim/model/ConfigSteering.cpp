/*
 * Keeps failures, delays and reply edits in three maps that share one kind of key: code, direction
 * and channel. The setters go through put, which stores or erases entries; the lookups go through
 * find, which falls back from a channel to the whole code. Failures and delays are only reported,
 * so the caller has to carry them out, while edits change the caller's reply in place.
 */
#include "devsim/model/ConfigSteering.h"

#include <algorithm>
#include <cstring>

namespace kov::devsim {

namespace {

    // The log keeps the latest requests; a test reads it long before this.
    constexpr size_t kMaxLog = 4096;

    // Applies the XML part of an edit; false when `xml` is no flat reply.
    bool editXml(const ConfigReplyEdit& edit, std::string& xml)
    {
        auto values = FlatXml::parse(xml);
        // xml is written only at the end, so a reply that does not parse stays as it was.
        if (!values)
            return false;
        // "result" goes in before the values, so a "result" key among edit.values wins.
        if (edit.result)
            (*values)["result"] = *edit.result;
        for (const auto& [key, value] : edit.values)
            (*values)[key] = value;
        xml = FlatXml::text(*values);
        return true;
    }

    bool editsXml(const ConfigReplyEdit& edit) { return edit.result || !edit.values.empty(); }

} // namespace

template <typename Map, typename Value>
void ConfigSteering::put(
    Map& map, int code, ConfigAccess access, std::optional<Value> value, ConfigSelector selector)
{
    // Both is 3 and passes both bit tests, storing one entry per direction; Read (1) passes just
    // the first.
    for (const bool write : { false, true }) {
        const auto bit = write ? ConfigAccess::Write : ConfigAccess::Read;
        if ((uint8_t(access) & uint8_t(bit)) == 0)
            continue;
        const Key key { code, write, selector.value_or(kAnyChannel) };
        if (value)
            map[key] = *value;
        else
            map.erase(key);
    }
}

template <typename Map>
typename Map::const_iterator ConfigSteering::find(
    const Map& map, int code, bool write, ConfigSelector selector)
{
    if (selector) {
        const auto it = map.find(Key { code, write, *selector });
        if (it != map.end())
            return it;
    }
    return map.find(Key { code, write, kAnyChannel });
}

void ConfigSteering::setFailure(int code, ConfigAccess access, int status, ConfigSelector selector)
{
    // Status 0 for one channel erases just that channel's entry: if the whole code fails with 5,
    // channel 2 then fails with 5 again.
    put(m_failures, code, access, status == 0 ? std::nullopt : std::optional<int>(status), selector);
}

void ConfigSteering::setDelay(
    int code, ConfigAccess access, std::chrono::milliseconds delay, ConfigSelector selector)
{
    put(m_delays, code, access,
        delay.count() <= 0 ? std::nullopt : std::optional<std::chrono::milliseconds>(delay), selector);
}

void ConfigSteering::setReplyEdit(
    int code, ConfigAccess access, std::optional<ConfigReplyEdit> edit, ConfigSelector selector)
{
    put(m_edits, code, access, std::move(edit), selector);
}

void ConfigSteering::clear()
{
    m_failures.clear();
    m_delays.clear();
    m_edits.clear();
}

std::optional<int> ConfigSteering::failure(int code, bool write, ConfigSelector selector) const
{
    const auto it = find(m_failures, code, write, selector);
    return it == m_failures.end() ? std::nullopt : std::optional<int>(it->second);
}

std::chrono::milliseconds ConfigSteering::delay(int code, bool write, ConfigSelector selector) const
{
    const auto it = find(m_delays, code, write, selector);
    return it == m_delays.end() ? std::chrono::milliseconds(0) : it->second;
}

void ConfigSteering::editRecorderReply(int code, bool write, std::string& text, ConfigSelector selector) const
{
    const auto it = find(m_edits, code, write, selector);
    if (it == m_edits.end())
        return;
    const ConfigReplyEdit& edit = it->second;
    if (edit.raw) {
        text = *edit.raw;
        return;
    }
    if (editsXml(edit))
        editXml(edit, text);
}

void ConfigSteering::editCameraAnswer(int code, bool write, std::vector<std::string>& answer) const
{
    // The lookup names no channel, so an edit set for a single channel has no effect here.
    const auto it = find(m_edits, code, write, std::nullopt);
    if (it == m_edits.end())
        return;
    const ConfigReplyEdit& edit = it->second;
    if (editsXml(edit)) {
        for (std::string& slot : answer) {
            std::string xml = slot;
            if (!editXml(edit, xml))
                continue;
            // The slot keeps its size: the reply is cut to leave room for its terminator.
            const size_t width = slot.size();
            slot.assign(width, '\0');
            // A slot of 8 bytes takes at most 7 of the reply and keeps a zero at its end. The test
            // for an empty slot keeps width - 1 from wrapping to a huge count.
            if (width > 0)
                std::memcpy(slot.data(), xml.data(), std::min(width - 1, xml.size()));
        }
    }
    // Comes after the XML edits so that raw wins in its slot. It is not cut to the old size, and a
    // slot number past the end is ignored.
    if (edit.raw && edit.slot < answer.size())
        answer[edit.slot] = *edit.raw;
}

void ConfigSteering::log(int code, bool write, int status, std::string input)
{
    // Dropping the oldest entry moves the others down by one, so positions in requests() shift
    // once the log is full.
    if (m_log.size() >= kMaxLog)
        m_log.erase(m_log.begin());
    m_log.push_back(ConfigRequest { code, write, status, std::move(input) });
}

} // namespace kov::devsim
