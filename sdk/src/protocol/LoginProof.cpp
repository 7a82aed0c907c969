/*
 * Computes the login proof and the session key, and seals and opens messages with libsodium. A
 * password is first hashed into a password key; that key then drives an HMAC over a label and both
 * nonces, giving a proof or a session key depending on the label. Both ends must pass the nonces
 * in the same order, device first, or their results differ.
 */
#include "sdk/src/protocol/LoginProof.h"

#include <sodium.h>

#include <cstring>

namespace kov::wire {

namespace {

    void ensureSodium()
    {
        // A function-local static, so the library is initialised once even when first calls race.
        static const int ready = sodium_init();
        (void)ready;
    }

    // The parts are hashed back to back without separators. The nonces have a fixed size and
    // `extra`, which varies in length, comes last; keep that order.
    std::array<uint8_t, 32> keyedHash(const PasswordKey& key, std::string_view label, const Nonce& a,
        const Nonce& b, std::string_view extra)
    {
        static_assert(crypto_auth_hmacsha256_KEYBYTES == sizeof(PasswordKey));
        ensureSodium();
        crypto_auth_hmacsha256_state st;
        crypto_auth_hmacsha256_init(&st, key.data(), key.size());
        crypto_auth_hmacsha256_update(&st, reinterpret_cast<const uint8_t*>(label.data()), label.size());
        crypto_auth_hmacsha256_update(&st, a.data(), a.size());
        crypto_auth_hmacsha256_update(&st, b.data(), b.size());
        crypto_auth_hmacsha256_update(&st, reinterpret_cast<const uint8_t*>(extra.data()), extra.size());
        std::array<uint8_t, 32> out {};
        crypto_auth_hmacsha256_final(&st, out.data());
        // The state holds the key's pads: nothing derived from the password is left behind.
        sodium_memzero(&st, sizeof st);
        return out;
    }

    // Wipes the key derived for one call.
    struct WipedKey {
        // Declared const by its users, the key is still wiped when the scope ends, on every return
        // path.
        PasswordKey key;
        ~WipedKey() { sodium_memzero(key.data(), key.size()); }
    };

} // namespace

Nonce LoginProof::randomNonce()
{
    ensureSodium();
    Nonce n;
    randombytes_buf(n.data(), n.size());
    return n;
}

// The password itself never keys anything directly: a domain-separated hash does.
PasswordKey LoginProof::passwordKey(std::string_view password)
{
    static_assert(sizeof(PasswordKey) == crypto_hash_sha256_BYTES);
    ensureSodium();
    PasswordKey key {};
    crypto_hash_sha256_state st;
    crypto_hash_sha256_init(&st);
    static const char domain[] = "kov-login-v1";
    // The - 1 leaves out the terminating NUL, so 12 bytes of domain text precede the password.
    crypto_hash_sha256_update(&st, reinterpret_cast<const uint8_t*>(domain), sizeof domain - 1);
    crypto_hash_sha256_update(&st, reinterpret_cast<const uint8_t*>(password.data()), password.size());
    crypto_hash_sha256_final(&st, key.data());
    sodium_memzero(&st, sizeof st);
    return key;
}

Proof LoginProof::compute(
    std::string_view password, const Nonce& deviceNonce, const Nonce& clientNonce, std::string_view user)
{
    const WipedKey key { passwordKey(password) };
    return compute(key.key, deviceNonce, clientNonce, user);
}

Proof LoginProof::compute(
    const PasswordKey& key, const Nonce& deviceNonce, const Nonce& clientNonce, std::string_view user)
{
    // The label keeps this result apart from the session key, which uses the same key and nonces.
    return keyedHash(key, "proof", deviceNonce, clientNonce, user);
}

bool LoginProof::matches(const Proof& a, const Proof& b)
{
    ensureSodium();
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

SessionKey LoginProof::sessionKey(
    std::string_view password, const Nonce& deviceNonce, const Nonce& clientNonce)
{
    const WipedKey key { passwordKey(password) };
    return sessionKey(key.key, deviceNonce, clientNonce);
}

SessionKey LoginProof::sessionKey(const PasswordKey& key, const Nonce& deviceNonce, const Nonce& clientNonce)
{
    // The user name is not mixed in, so it affects the proof alone.
    return keyedHash(key, "session", deviceNonce, clientNonce, {});
}

std::vector<uint8_t> LoginProof::seal(const SessionKey& key, std::string_view plain)
{
    ensureSodium();
    static_assert(sizeof(SessionKey) == crypto_secretbox_KEYBYTES);
    static_assert(kSealOverhead == crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Layout is nonce (24 bytes), tag (16), then ciphertext: 5 bytes of plain text give 45.
    std::vector<uint8_t> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    // A fresh random nonce per message, as reusing one under the same key would break the
    // encryption.
    randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), out.data(), key.data());
    return out;
}

std::optional<std::string> LoginProof::open(const SessionKey& key, std::string_view sealed)
{
    ensureSodium();
    // Must come before the subtractions below, which would wrap around on shorter input. Exactly
    // 40 bytes is valid and opens to an empty text.
    if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const auto* in = reinterpret_cast<const uint8_t*>(sealed.data());
    // Still includes the tag: 45 sealed bytes leave 21 here and 5 for the plain text.
    const size_t cipherLength = sealed.size() - crypto_secretbox_NONCEBYTES;
    std::string plain(cipherLength - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<uint8_t*>(plain.data()), in + crypto_secretbox_NONCEBYTES,
            cipherLength, in, key.data())
        != 0)
        return std::nullopt;
    return plain;
}

} // namespace kov::wire
