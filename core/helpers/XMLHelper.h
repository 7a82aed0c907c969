#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// Flattens a device's XML reply into a map of element name to text: the direct children of the root,
// a later child replacing an earlier one of the same name. Replies are outside input: a document with
// a document type declaration is refused (so no entity can be declared or fetched), and so is one
// larger than kMaxReplySize or nested deeper than kMaxDepth (replies are flat: a root and its
// children). Stateless; safe on any thread.
class XMLHelper {
public:
    static constexpr qsizetype kMaxReplySize = 1 << 20;
    // Levels of elements, the root being the first.
    static constexpr int kMaxDepth = 8;

    // The map, or nullopt when the reply does not parse; then *error (when given) holds the reason.
    static std::optional<QHash<QString, QString>> parserCGIXml(const QString& reply, QString* error);
    // The same for a reply buffer from a device; the text ends at the first zero byte, since replies
    // come in zero-filled buffers.
    static std::optional<QHash<QString, QString>> parserCGIXml(const QByteArray& reply, QString* error);
};
