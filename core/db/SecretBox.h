#pragma once

// Protects the stored passwords (t_user.psw, t_device.user_psw): each value is
// sealed with authenticated encryption under a random key made once per
// installation and kept in its own file, readable by the user alone (0600),
// beside the database. A stored value that does not open under this key is
// never taken for a password (the database seals the clear values of earlier
// versions once, when it opens them). The key never leaves this object and is
// wiped when it is forgotten. Used under the database's mutex.

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

class SecretBox {
public:
    static constexpr std::size_t kKeyBytes = 32;

    SecretBox() = default;
    ~SecretBox();
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;

    // kov.key in the folder of the given database file.
    static QString keyPathForDatabase(const QString& databasePath);
    static bool keyFileExists(const QString& keyPath);

    // Reads the key file, or makes it (0600, never replacing a file that exists)
    // when it is missing and `mayCreate` is set. False on a missing, unreadable or
    // malformed file; the file is then left as it is.
    bool loadKey(const QString& keyPath, bool mayCreate, QString* error);
    void forget();
    bool isReady() const { return m_ready; }

    // The sealed form of `clearText`, bound to `context` (the table and column),
    // or false when no key is loaded or the text is too long to seal (about 3,000 bytes).
    bool protect(const QString& clearText, const char* context, QString* sealed) const;
    // The clear text of a stored value sealed under this key for `context`; nothing for any
    // other value (damaged, sealed elsewhere, not sealed at all) or when no key is loaded.
    std::optional<QString> reveal(const QString& stored, const char* context) const;
    // True when the value has the sealed form (it may still not open under this key).
    static bool looksSealed(const QString& stored);
    // True when the value is sealed and opens under this key for `context`.
    bool opens(const QString& stored, const char* context) const;

private:
    bool readKey(const QString& keyPath, QString* error);
    bool makeKey(const QString& keyPath, QString* error);

    std::array<unsigned char, kKeyBytes> m_key {};
    bool m_ready = false;
};
