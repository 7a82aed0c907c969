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
        if (!values)
            return false;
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
void ConfigSteering::put(Map& map, int code, ConfigAccess access, std::optional<Value> value)
{
    for (const bool write : { false, true }) {
        const auto bit = write ? ConfigAccess::Write : ConfigAccess::Read;
        if ((uint8_t(access) & uint8_t(bit)) == 0)
            continue;
        if (value)
            map[Key { code, write }] = *value;
        else
            map.erase(Key { code, write });
    }
}

void ConfigSteering::setFailure(int code, ConfigAccess access, int status)
{
    put(m_failures, code, access, status == 0 ? std::nullopt : std::optional<int>(status));
}

void ConfigSteering::setDelay(int code, ConfigAccess access, std::chrono::milliseconds delay)
{
    put(m_delays, code, access,
        delay.count() <= 0 ? std::nullopt : std::optional<std::chrono::milliseconds>(delay));
}

void ConfigSteering::setReplyEdit(int code, ConfigAccess access, std::optional<ConfigReplyEdit> edit)
{
    put(m_edits, code, access, std::move(edit));
}

void ConfigSteering::clear()
{
    m_failures.clear();
    m_delays.clear();
    m_edits.clear();
}

std::optional<int> ConfigSteering::failure(int code, bool write) const
{
    const auto it = m_failures.find(Key { code, write });
    return it == m_failures.end() ? std::nullopt : std::optional<int>(it->second);
}

std::chrono::milliseconds ConfigSteering::delay(int code, bool write) const
{
    const auto it = m_delays.find(Key { code, write });
    return it == m_delays.end() ? std::chrono::milliseconds(0) : it->second;
}

void ConfigSteering::editRecorderReply(int code, bool write, std::string& text) const
{
    const auto it = m_edits.find(Key { code, write });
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
    const auto it = m_edits.find(Key { code, write });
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
            if (width > 0)
                std::memcpy(slot.data(), xml.data(), std::min(width - 1, xml.size()));
        }
    }
    if (edit.raw && edit.slot < answer.size())
        answer[edit.slot] = *edit.raw;
}

void ConfigSteering::log(int code, bool write, int status)
{
    if (m_log.size() >= kMaxLog)
        m_log.erase(m_log.begin());
    m_log.push_back(ConfigRequest { code, write, status });
}

} // namespace kov::devsim
