#pragma once

// A recorder's XML reply, flattened into element name -> text, with the readings every
// recorder pane makes of it. A plain value: made on the request's thread, handed to the
// main queue by copy.

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

class RecorderReply {
public:
    RecorderReply() = default;
    explicit RecorderReply(QHash<QString, QString> values)
        : m_values(std::move(values))
    {
    }

    bool contains(const QString& key) const { return m_values.contains(key); }
    // The element's text; empty when the reply lacks it.
    QString text(const QString& key) const { return m_values.value(key); }
    // The element's integer value (leading blanks, a sign, digits; clamped to the int
    // range); 0 when the reply lacks it or it holds no number.
    int intValue(const QString& key) const;
    // The same within the 64-bit range (the weekly day masks).
    qint64 int64Value(const QString& key) const;
    // The recorder's verdict: the value of "result", 0 when the reply has none.
    int result() const { return intValue(QStringLiteral("result")); }
    bool hasResult() const { return contains(QStringLiteral("result")); }
    // The element's text into a zero-filled record field: its ASCII bytes, cut to the
    // field's width less the terminating zero. False when the text held a character
    // outside ASCII (the field then holds "?" in its place): a pane whose Save writes the
    // text back fails its read rather than write the damaged copy.
    bool copyText(const QString& key, char* field, std::size_t size) const;
    template <std::size_t N> bool copyText(const QString& key, char (&field)[N]) const
    {
        return copyText(key, field, N);
    }
    // Each element's text into its field as copyText does, every field copied; false when any
    // of the texts held a character outside ASCII.
    bool copyTexts(std::initializer_list<std::pair<QString, std::span<char>>> fields) const;

    const QHash<QString, QString>& values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};
