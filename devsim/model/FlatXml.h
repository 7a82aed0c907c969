#pragma once

// The flat XML replies of the simulated devices: a root element whose direct
// children carry one value each, "result" first.

#include <map>
#include <optional>
#include <string>

namespace kov::devsim {

using XmlMap = std::map<std::string, std::string>;

class FlatXml {
public:
    // The reply with `result`, unless the values hold a "result" of their own.
    static std::string reply(int result, const XmlMap& values);
    // The reply of a map that holds its own "result" (none when it holds none).
    static std::string text(const XmlMap& values);
    // The values of a reply made by text() or reply() (up to its first NUL),
    // "result" among them; nothing when the text is no such reply.
    static std::optional<XmlMap> parse(const std::string& xml);
};

} // namespace kov::devsim
