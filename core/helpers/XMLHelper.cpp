/*
 * Turns an XML reply into a map from the names of the root's children to their text. Both
 * overloads check the size before creating a reader, then hand it to one shared loop. Any failure
 * returns no map at all, with the reason stored if the caller gave a place for it.
 */
#include "core/helpers/XMLHelper.h"

#include <QXmlStreamReader>

namespace {

std::optional<QHash<QString, QString>> flatten(QXmlStreamReader& reader, QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<QHash<QString, QString>> {
        if (error)
            *error = reason;
        return std::nullopt;
    };

    // One pass over the tokens, no recursion: the root is level 1, its children level 2, and
    // the text of a child gathers that of every element below it.
    QHash<QString, QString> map;
    bool seenRoot = false;
    int depth = 0;
    QString childName;
    QString childText;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("document type declarations are not accepted"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("entity references are not accepted"));
        case QXmlStreamReader::StartElement:
            // Depth rises before the check, so an element at exactly kMaxDepth still passes.
            if (++depth > XMLHelper::kMaxDepth)
                return fail(
                    QStringLiteral("elements nested deeper than %1 levels").arg(XMLHelper::kMaxDepth));
            if (depth == 1) {
                seenRoot = true; // a second top-level element: the reader reports it
            } else if (depth == 2) {
                childName = reader.name().toString();
                childText.clear();
            }
            break;
        case QXmlStreamReader::EndElement:
            // insert() replaces an earlier value, so of several children with one name the last
            // wins.
            if (depth == 2)
                map.insert(childName, childText);
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Skips text directly under the root, such as line breaks between children. For a
            // child holding x and a nested element holding y, the value is "xy".
            if (depth >= 2)
                childText += reader.text();
            break;
        default:
            break;
        }
    }
    // The loop also stops on a parse error, so a reply cut off midway is caught here and its
    // partial map dropped.
    if (reader.hasError())
        return fail(reader.errorString());
    if (!seenRoot)
        return fail(QStringLiteral("no root element"));
    return map;
}

QString sizeError() { return QStringLiteral("reply larger than %1 bytes").arg(XMLHelper::kMaxReplySize); }

} // namespace

std::optional<QHash<QString, QString>> XMLHelper::parserCGIXml(const QString& reply, QString* error)
{
    if (reply.size() > kMaxReplySize) {
        if (error)
            *error = sizeError();
        return std::nullopt;
    }
    QXmlStreamReader reader(reply);
    return flatten(reader, error);
}

std::optional<QHash<QString, QString>> XMLHelper::parserCGIXml(const QByteArray& reply, QString* error)
{
    // The reply ends at its first zero byte; bytes after it are neither parsed nor counted towards
    // the size limit.
    const qsizetype end = reply.indexOf('\0');
    const QByteArray text = end < 0 ? reply : reply.left(end);
    if (text.size() > kMaxReplySize) {
        if (error)
            *error = sizeError();
        return std::nullopt;
    }
    QXmlStreamReader reader(text);
    return flatten(reader, error);
}
