#pragma once

// Steering of single configuration codes of one simulated device (camera
// NET_CFG_ or recorder NVR_CFG_ codes, each read and write apart, a recorder
// code also for one channel or alarm type alone): a request that fails with a
// status, one that waits first, a reply that is edited (an XML reply's
// "result" or values, a reply text or camera slot replaced whole, also by one
// longer than the caller's buffer); and the log of the codes read and written
// with a recorder request's input. Steering of one channel goes before the
// steering of the whole code. Not thread-safe: the owning device locks.

#include "devsim/model/FlatXml.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kov::devsim {

enum class ConfigAccess : uint8_t { Read = 1, Write = 2, Both = 3 };

struct ConfigReplyEdit {
    std::optional<std::string> result; // an XML reply's "result"
    XmlMap values; // XML values set (added or replaced)
    std::optional<std::string> raw; // the reply replaced whole: a recorder's text, a camera's slot
    size_t slot = 0; // the camera answer slot that `raw` replaces
};

// One configuration request as the device answered it.
struct ConfigRequest {
    int code = 0;
    bool write = false;
    int status = 0; // the answer's status, 0 success
    // A recorder request's input record as received (empty for a camera's, and for a
    // record that travels sealed because it holds a password).
    std::string input {};
};

// The channel (or alarm type) a recorder request names; nothing: every one of the code.
using ConfigSelector = std::optional<int>;

class ConfigSteering {
public:
    // Status 0 ends the failure.
    void setFailure(int code, ConfigAccess access, int status, ConfigSelector selector = {});
    // A zero delay ends it.
    void setDelay(
        int code, ConfigAccess access, std::chrono::milliseconds delay, ConfigSelector selector = {});
    // Nothing ends the edit.
    void setReplyEdit(
        int code, ConfigAccess access, std::optional<ConfigReplyEdit> edit, ConfigSelector selector = {});
    // Ends every failure, delay and edit (the log stays).
    void clear();

    std::optional<int> failure(int code, bool write, ConfigSelector selector = {}) const;
    std::chrono::milliseconds delay(int code, bool write, ConfigSelector selector = {}) const;
    // A recorder's reply text, edited as steered.
    void editRecorderReply(int code, bool write, std::string& text, ConfigSelector selector = {}) const;
    // A camera's answer slots, edited as steered: XML edits change each slot
    // holding an XML reply (cut to its slot), `raw` replaces its slot whole.
    void editCameraAnswer(int code, bool write, std::vector<std::string>& answer) const;

    void log(int code, bool write, int status, std::string input = {});
    const std::vector<ConfigRequest>& requests() const { return m_log; }
    void clearLog() { m_log.clear(); }

private:
    // code, write, selector (kAnyChannel for the whole code)
    using Key = std::tuple<int, bool, int>;
    static constexpr int kAnyChannel = -0x7fffffff;
    template <typename Map, typename Value>
    static void put(
        Map& map, int code, ConfigAccess access, std::optional<Value> value, ConfigSelector selector);
    // The steering of the request: its channel's, else its code's.
    template <typename Map>
    static typename Map::const_iterator find(const Map& map, int code, bool write, ConfigSelector selector);

    std::map<Key, int> m_failures;
    std::map<Key, std::chrono::milliseconds> m_delays;
    std::map<Key, ConfigReplyEdit> m_edits;
    std::vector<ConfigRequest> m_log;
};

} // namespace kov::devsim
