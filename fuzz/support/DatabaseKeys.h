#pragma once

// The key files beside the databases of the database fuzz target and its seeds:
// fixtures made of fixed bytes in the layout SecretBox reads ("KOVKEY01" and 32
// key bytes), never the key of an installation.

#include <QByteArray>

namespace kovfuzz {

enum class DatabaseKey {
    Seeds, // the key the seed databases are sealed with
    Other, // a key that opens none of them
};

inline QByteArray databaseKeyFile(DatabaseKey key)
{
    QByteArray bytes("KOVKEY01");
    for (int i = 0; i < 32; ++i)
        bytes.append(char(key == DatabaseKey::Seeds ? 0x21 + i : 0xa0 ^ (i * 7)));
    return bytes;
}

} // namespace kovfuzz
