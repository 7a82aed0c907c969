#pragma once

// The library's process-wide state: the table of login and stream handles.
// Handles start at 1 and are never reused; a handle that is unknown or closed
// finds nothing. Thread-safe.

#include "TarvexNetSDK.h"
#include "sdk/src/LoginSession.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kov::sdk {

class SdkRuntime {
public:
    static SdkRuntime& shared();

    TVX_HANDLE nextHandle();
    void addSession(const std::shared_ptr<LoginSession>& session);
    // The session of a login handle of the given family, or null.
    std::shared_ptr<LoginSession> session(TVX_HANDLE handle, bool recorder);
    // Takes the session out of the table; the caller shuts it down.
    std::shared_ptr<LoginSession> takeSession(TVX_HANDLE handle, bool recorder);
    // Ends a session taken out of the table. Inside a callback of the library the
    // session's own threads may still be unwinding, so it is kept until cleanup.
    void endSession(const std::shared_ptr<LoginSession>& session);
    // Logs out every login of one family.
    void cleanup(bool recorder);

private:
    SdkRuntime() = default;

    std::mutex m_mutex;
    // Stream handles share the counter, and stay below 2^31 on the wire.
    TVX_HANDLE m_next = 1;
    std::map<TVX_HANDLE, std::shared_ptr<LoginSession>> m_sessions;
    std::vector<std::shared_ptr<LoginSession>> m_retired;
};

} // namespace kov::sdk
