#pragma once

// Challenge-response login of the framed protocol: the device sends a random
// nonce, the client answers with a keyed hash over both nonces and the user name,
// keyed by a hash of the password, so the password never crosses the wire. Both
// ends derive a session key from the same secret; credential changes travel
// sealed with it. Thread-safe (pure functions).

#include "sdk/src/protocol/WireFormat.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov::wire {

using Nonce = std::array<uint8_t, kNonceSize>;
using Proof = std::array<uint8_t, kProofSize>;
using SessionKey = std::array<uint8_t, 32>;
// What both ends key their hashes with: derived from the password, which it stands in for (a device
// may keep it instead of the password).
using PasswordKey = std::array<uint8_t, 32>;

class LoginProof {
public:
    // Bytes a sealed message carries beyond its plain text (nonce and tag).
    static constexpr size_t kSealOverhead = 40;

    static Nonce randomNonce();
    static PasswordKey passwordKey(std::string_view password);
    static Proof compute(
        std::string_view password, const Nonce& deviceNonce, const Nonce& clientNonce, std::string_view user);
    static Proof compute(
        const PasswordKey& key, const Nonce& deviceNonce, const Nonce& clientNonce, std::string_view user);
    // Constant-time comparison.
    static bool matches(const Proof& a, const Proof& b);
    static SessionKey sessionKey(
        std::string_view password, const Nonce& deviceNonce, const Nonce& clientNonce);
    static SessionKey sessionKey(const PasswordKey& key, const Nonce& deviceNonce, const Nonce& clientNonce);
    // Authenticated encryption of `plain` under the session key (nonce prepended).
    static std::vector<uint8_t> seal(const SessionKey& key, std::string_view plain);
    // Opens a sealed message; nothing when it was altered or not sealed with `key`.
    static std::optional<std::string> open(const SessionKey& key, std::string_view sealed);
};

} // namespace kov::wire
