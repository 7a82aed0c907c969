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

    QHash<QString, QString> map;
    bool seenRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("document type declarations are not accepted"));
        if (token == QXmlStreamReader::EntityReference)
            return fail(QStringLiteral("entity references are not accepted"));
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (seenRoot) // A second top-level element: the reader reports it below.
            continue;
        seenRoot = true;
        // The root's direct children; the text of each includes that of its descendants.
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (reader.hasError())
                break;
            map.insert(name, text);
        }
    }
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
