/*
 * Converts a map of strings to one-level XML and back. Writing puts the declaration, the root and
 * an element for each key into one string; values are escaped but keys go out as they are, so a
 * key must be usable as a tag name. Parsing walks the text with one position that the tag helpers
 * advance, and gives up at the first thing that does not fit the layout.
 */
#include "devsim/model/FlatXml.h"

#include <cstring>

namespace kov::devsim {

namespace {

    constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    constexpr char kRoot[] = "CGI_Result";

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

    // Fails on an ampersand that starts none of the three entities. The position jumps past a
    // decoded entity, so "&amp;lt;" becomes "&lt;" and is not decoded twice.
    std::optional<std::string> unescaped(const std::string& text)
    {
        static const std::pair<const char*, char> kEntities[]
            = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' } };
        std::string out;
        for (size_t i = 0; i < text.size();) {
            if (text[i] != '&') {
                out += text[i++];
                continue;
            }
            bool known = false;
            for (const auto& [entity, c] : kEntities) {
                if (text.compare(i, std::strlen(entity), entity) == 0) {
                    out += c;
                    i += std::strlen(entity);
                    known = true;
                    break;
                }
            }
            if (!known)
                return std::nullopt;
        }
        return out;
    }

    // Reads "<name>" at `pos`; the name, or nothing.
    std::optional<std::string> openTag(const std::string& xml, size_t& pos)
    {
        // A closing tag is refused here; `pos` moves on success alone.
        if (pos >= xml.size() || xml[pos] != '<' || pos + 1 >= xml.size() || xml[pos + 1] == '/')
            return std::nullopt;
        const size_t end = xml.find('>', pos);
        if (end == std::string::npos || end == pos + 1)
            return std::nullopt;
        std::string name = xml.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        return name;
    }

    bool closeTag(const std::string& xml, size_t& pos, const std::string& name)
    {
        const std::string tag = "</" + name + ">";
        // A mismatch leaves `pos` where it was, which lets parse() try the root's closing tag
        // before each child.
        if (xml.compare(pos, tag.size(), tag) != 0)
            return false;
        pos += tag.size();
        return true;
    }

} // namespace

std::string FlatXml::text(const XmlMap& values)
{
    std::string xml = std::string(kDeclaration) + "<" + kRoot + ">";
    const auto element = [&](const std::string& key, const std::string& value) {
        xml += "<" + key + ">" + escaped(value) + "</" + key + ">";
    };
    // Map order would put a key such as "Enable" ahead of "result", so it is written first and
    // skipped in the loop.
    if (const auto it = values.find("result"); it != values.end())
        element(it->first, it->second);
    for (const auto& [key, value] : values) {
        if (key != "result")
            element(key, value);
    }
    return xml + "</" + kRoot + ">";
}

std::string FlatXml::reply(int result, const XmlMap& values)
{
    // A "result" the values hold (steered) stands.
    XmlMap all = values;
    all.emplace("result", std::to_string(result));
    return text(all);
}

std::optional<XmlMap> FlatXml::parse(const std::string& xml)
{
    const std::string in(xml.c_str());
    size_t pos = 0;
    // The declaration may be absent.
    if (in.compare(0, std::strlen(kDeclaration), kDeclaration) == 0)
        pos = std::strlen(kDeclaration);
    const auto root = openTag(in, pos);
    if (!root)
        return std::nullopt;
    XmlMap values;
    while (!closeTag(in, pos, *root)) {
        const auto key = openTag(in, pos);
        if (!key)
            return std::nullopt;
        // Escaping leaves no "<" inside a value, so the next one must begin the closing tag.
        const size_t end = in.find('<', pos);
        if (end == std::string::npos)
            return std::nullopt;
        const auto value = unescaped(in.substr(pos, end - pos));
        pos = end;
        if (!value || !closeTag(in, pos, *key))
            return std::nullopt;
        // A repeated key keeps its last value.
        values[*key] = *value;
    }
    // Text after the root's closing tag refuses the reply.
    if (pos != in.size())
        return std::nullopt;
    return values;
}

} // namespace kov::devsim
