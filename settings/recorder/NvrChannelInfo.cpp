/*
 * Turns a channel reply into a fixed-size camera record and holds the bounded text copying this
 * needs. fromReply takes the numbers, runs each text through setText, and then either builds the
 * display name or blanks the camera fields, depending on isEnable. The QString overload of setText
 * checks the characters and leaves length and copying to the byte overload.
 */
#include "settings/recorder/NvrChannelInfo.h"

#include <cstring>

bool NvrChannelInfo::setText(char* field, std::size_t size, const QByteArray& text)
{
    // Clearing first leaves zeros on either refusal below and supplies the terminator after a
    // copy. A field of 16 bytes takes at most 15 characters.
    std::memset(field, 0, size);
    if (std::size_t(text.size()) >= size)
        return false;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 0x7f || c == '\0')
            return false;
    }
    std::memcpy(field, text.constData(), std::size_t(text.size()));
    return true;
}

bool NvrChannelInfo::setText(char* field, std::size_t size, const QString& text)
{
    // This check must come before toLatin1, which may turn a character it cannot represent into a
    // plain "?" that would pass as ASCII.
    for (const QChar c : text) {
        if (c.unicode() > 0x7f) {
            std::memset(field, 0, size);
            return false;
        }
    }
    return setText(field, size, text.toLatin1());
}

QByteArray NvrChannelInfo::fieldText(const char* field, std::size_t size)
{
    return QByteArray(field, qsizetype(strnlen(field, size)));
}

NvrChannelEntry NvrChannelInfo::fromReply(const RecorderReply& reply)
{
    NvrChannelEntry e {};
    e.ch = reply.intValue(QStringLiteral("chnnl"));
    e.isEnable = reply.intValue(QStringLiteral("isEnable"));
    e.status = reply.intValue(QStringLiteral("status"));
    e.protocol = reply.intValue(QStringLiteral("ptcls"));
    e.webPort = std::uint32_t(reply.intValue(QStringLiteral("httpPort")));
    e.mediaPort = std::uint32_t(reply.intValue(QStringLiteral("mediaPort")));
    setText(e.url, reply.text(QStringLiteral("ipAddr")));
    setText(e.devMac, reply.text(QStringLiteral("devMac")));
    setText(e.devName, reply.text(QStringLiteral("devName")));
    setText(e.username, reply.text(QStringLiteral("userName")));
    if (e.isEnable != 0) {
        const QByteArray name
            = fieldText(e.devName, sizeof e.devName) + '(' + fieldText(e.url, sizeof e.url) + ')';
        // "Door" and "cam1" give "Door(cam1)". The name is cut to the field size less one, because
        // setText would refuse a longer one whole.
        setText(e.chnName, sizeof e.chnName, name.left(qsizetype(sizeof e.chnName - 1)));
    } else {
        e.protocol = -1;
        e.webPort = 0;
        std::memset(e.devName, 0, sizeof e.devName);
        std::memset(e.url, 0, sizeof e.url);
        std::memset(e.devMac, 0, sizeof e.devMac);
        std::memset(e.username, 0, sizeof e.username);
        std::memset(e.password, 0, sizeof e.password);
    }
    return e;
}
