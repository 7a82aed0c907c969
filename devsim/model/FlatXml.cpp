#include "devsim/model/FlatXml.h"

namespace kov::devsim {

namespace {

    std::string escaped(const std::string& text)
    {
        std::string out;
        for (char c : text) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
            }
        }
        return out;
    }

} // namespace

std::string FlatXml::reply(int result, const XmlMap& values)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CGI_Result><result>"
        + std::to_string(result) + "</result>";
    for (const auto& [key, value] : values) {
        if (key == "result")
            continue;
        xml += "<" + key + ">" + escaped(value) + "</" + key + ">";
    }
    xml += "</CGI_Result>";
    return xml;
}

} // namespace kov::devsim
