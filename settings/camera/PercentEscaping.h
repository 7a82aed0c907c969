#pragma once

// The percent-escaped texts of the camera's DDNS, mail and FTP records, from one
// table: for each kind of text the characters that stay as they are (besides ASCII
// letters and digits), whether a character beyond ASCII may be escaped as its UTF-8
// bytes or makes the text unusable, and whether "+" reads back as a space. Escapes
// are written with upper-case hexadecimal digits. The recorder's panes send their
// texts unescaped and use none of it. Pure; any thread.

#include <QByteArray>
#include <QString>

#include <optional>

class PercentEscaping {
public:
    enum class Kind {
        Ddns, // a URL made legal under RFC 2396: its unreserved and reserved characters, % and # stay
        Mail, // only - _ . ~ stay; other characters as UTF-8 escapes
        Ftp, // the unreserved and reserved characters of RFC 2396 stay; # and % are escaped
    };

    // The ASCII text to store in a record field; nothing when the text holds a character
    // this kind cannot carry.
    static std::optional<QByteArray> escape(const QString& text, Kind kind);
    // The text a record field shows: every escape replaced by its byte, the bytes read as
    // UTF-8; nothing when an escape is malformed (a "%" without two hexadecimal digits) or
    // the bytes are no UTF-8 text.
    static std::optional<QString> unescape(const QByteArray& text, Kind kind);

    // A pane's record text as it is stored: escaped when `escaped` (the camera's panes),
    // else as it stands when it is ASCII (the recorder's); nothing when it cannot be.
    static std::optional<QByteArray> stored(const QString& text, Kind kind, bool escaped);
    // A record text (ASCII, as read) as the pane shows it: unescaped when `escaped`; empty
    // when that fails.
    static QString shown(const QString& text, Kind kind, bool escaped);
};
