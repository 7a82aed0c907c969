// Fuzz target: the settings file reader and writer (core/INI). Input: a
// section, a key and a value, each ended by a zero byte, then the file's bytes.
//
// Reading never writes beyond the value buffer. A write that reports failure
// leaves the file as it was; a write that reports success can be read back, and
// keeps every line of the old file: what it removed, if anything, is part of one
// line (the old value).

#include "fuzz/support/FuzzSupport.h"

#include "core/INI/inifile.h"

#include <cstring>

namespace {

QString shown(const QByteArray& bytes) { return QString::fromLatin1(bytes.toPercentEncoding()); }

} // namespace

void kovfuzz::setUpTarget() { }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kovfuzz::ByteReader in(data, size);
    const QByteArray section = in.untilZero();
    const QByteArray key = in.untilZero();
    const QByteArray value = in.untilZero();
    const QByteArray old = in.rest();

    const kovfuzz::RunFolder folder;
    const QByteArray path = (folder.path() + QStringLiteral("/kov.ini")).toLocal8Bit();
    kovfuzz::writeFile(QString::fromLocal8Bit(path), old);

    for (const int room : { 1, 2, 16, 4096 }) {
        // One byte beyond the room the reader is given, to see that it stays within.
        QByteArray buffer(room + 1, '\x7f');
        read_profile_string(
            section.constData(), key.constData(), value.constData(), buffer.data(), room, path.constData());
        KOV_FUZZ_CHECK(buffer.at(room) == '\x7f' && std::memchr(buffer.constData(), '\0', size_t(room)),
            QStringLiteral("a read with %1 bytes of room went beyond them").arg(room));
    }
    read_profile_int(section.constData(), key.constData(), -7, path.constData());

    const int written
        = write_profile_string(section.constData(), key.constData(), value.constData(), path.constData());
    const QByteArray now = kovfuzz::readFile(QString::fromLocal8Bit(path));
    if (!written) {
        KOV_FUZZ_CHECK(now == old, QStringLiteral("a refused write changed the file to %1").arg(shown(now)));
        return 0;
    }
    QByteArray back(value.size() + 2, '\0');
    const int found = read_profile_string(
        section.constData(), key.constData(), nullptr, back.data(), int(back.size()), path.constData());
    KOV_FUZZ_CHECK(found == 1 && QByteArray(back.constData()) == value,
        QStringLiteral("written [%1] %2=%3 reads back as %4 (found %5) from %6")
            .arg(shown(section), shown(key), shown(value), shown(QByteArray(back.constData())))
            .arg(found)
            .arg(shown(now)));

    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix
        && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const QByteArray removed = old.mid(prefix, old.size() - prefix - suffix);
    KOV_FUZZ_CHECK(!removed.contains('\n') && !removed.contains('\r'),
        QStringLiteral("a write removed %1 from %2").arg(shown(removed), shown(old)));
    return 0;
}
