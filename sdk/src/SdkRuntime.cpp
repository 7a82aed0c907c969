/*
 * Keeps the table that turns login handles into sessions and decides when an ended session may be
 * released. Sessions leave the table first and are shut down afterwards, outside m_mutex. One
 * ended inside a callback waits in m_retired until a later endSession() or cleanup() runs outside
 * callbacks.
 */
#include "sdk/src/SdkRuntime.h"

#include "sdk/src/CallbackGate.h"

namespace kov::sdk {

namespace {
    constexpr TVX_HANDLE kLastHandle = 0x7fffffff;
}

SdkRuntime& SdkRuntime::shared()
{
    // Never destroyed: callbacks may still unwind while the process exits.
    static SdkRuntime* runtime = new SdkRuntime();
    return *runtime;
}

TVX_HANDLE SdkRuntime::nextHandle()
{
    std::lock_guard lock(m_mutex);
    if (m_next > kLastHandle)
        return TVX_INVALID_HANDLE;
    return m_next++;
}

void SdkRuntime::addSession(const std::shared_ptr<LoginSession>& session)
{
    std::lock_guard lock(m_mutex);
    m_sessions[session->handle()] = session;
}

std::shared_ptr<LoginSession> SdkRuntime::session(TVX_HANDLE handle, bool recorder)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(handle);
    // A handle of the other family is treated as unknown, so camera calls cannot reach a recorder
    // login.
    if (it == m_sessions.end() || it->second->isRecorder() != recorder)
        return nullptr;
    return it->second;
}

std::shared_ptr<LoginSession> SdkRuntime::takeSession(TVX_HANDLE handle, bool recorder)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(handle);
    if (it == m_sessions.end() || it->second->isRecorder() != recorder)
        return nullptr;
    // Copied before the erase, which would otherwise drop the table's reference.
    auto session = it->second;
    m_sessions.erase(it);
    return session;
}

void SdkRuntime::endSession(const std::shared_ptr<LoginSession>& session)
{
    session->shutdown();
    if (CallbackGate::insideCallback()) {
        std::lock_guard lock(m_mutex);
        m_retired.push_back(session);
        return;
    }
    // Swapped out under the lock but destroyed after it is released, so session destructors do not
    // run with m_mutex held.
    std::vector<std::shared_ptr<LoginSession>> retired;
    {
        std::lock_guard lock(m_mutex);
        retired.swap(m_retired);
    }
}

void SdkRuntime::cleanup(bool recorder)
{
    std::vector<std::shared_ptr<LoginSession>> ending;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if (it->second->isRecorder() == recorder) {
                ending.push_back(it->second);
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& s : ending)
        endSession(s);
    // Logins ended from callbacks earlier are released now too.
    if (!CallbackGate::insideCallback()) {
        // Declared before the lock, hence destroyed after it.
        std::vector<std::shared_ptr<LoginSession>> retired;
        std::lock_guard lock(m_mutex);
        retired.swap(m_retired);
    }
}

} // namespace kov::sdk
