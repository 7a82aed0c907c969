#pragma once

// The flat XML replies of the simulated devices: a root element whose direct
// children carry one value each, "result" first.

#include <map>
#include <string>

namespace kov::devsim {

using XmlMap = std::map<std::string, std::string>;

class FlatXml {
public:
    static std::string reply(int result, const XmlMap& values);
};

} // namespace kov::devsim
